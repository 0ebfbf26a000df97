#pragma once
// "Пример работы" of the service terminal: starting and ending a mode on any
// channel by hand, the algorithm-driven ones from their files, and what the
// group shows about the chosen channel.
#include <string>
#include <vector>

namespace algo { class TDiagnosticInfo; }
namespace app { class TVoktSettings; }
namespace stand { class TVOKT; }

namespace service {

// The mode list in the order the group offers it.
const std::vector<std::string>& ExampleModes();

struct TExampleChannel {
    std::string Error;  // empty when the channel exists
    int Controller = -1;
    int Channel = -1;
};
// The controller's index and the channel's number from 1, as typed.
TExampleChannel ParseExampleChannel(const stand::TVOKT& stand, const std::string& controller,
                                    const std::string& channel);

// "Начать диагностику": stops the channel's algorithm, then starts `mode`;
// the error text, empty on success. programFolder holds "Rejims".
std::string StartExample(algo::TDiagnosticInfo& diagnostics, const app::TVoktSettings& settings,
                         const std::string& programFolder, const TExampleChannel& which, const std::string& mode);
// "Закончить диагностику"; the error text, empty on success.
std::string EndExample(algo::TDiagnosticInfo& diagnostics, const TExampleChannel& which);
// "Волна FLow": a flow sample of 1 in the channel's history, nothing pruned.
void FlowWave(algo::TDiagnosticInfo& diagnostics, const TExampleChannel& which);
// The mode display: the mode's name, and in the density check ":" seconds.
std::string ExampleModeText(const algo::TDiagnosticInfo& diagnostics, const TExampleChannel& which);

}  // namespace service
