/*
 * Starts and stops a mode by hand on one channel and words the mode it is in. A table ties each
 * offered name to a mode code and to the way it is started: directly through SetMode, or by
 * loading and starting an algorithm file. The channel typed by the user is parsed once, and the
 * result is passed to the other calls.
 */
#include "service/TerminalExample.h"

#include "algo/Diagnostic.h"
#include "app/Vocabulary.h"
#include "stand/Vokt.h"

namespace service {

namespace {

struct TExampleMode {
    const char* Name;
    int Mode;
    bool FromFile;
};

const TExampleMode kModes[] = {
    {"Отпуск", app::modFurLough, false},        {"Торможение", app::modBraking, false},
    {"Плотность", app::modDensity, false},      {"Зам. Отпуск", app::modSlowBraking, true},
    {"Целостность", app::modIntegrality, true}, {"Чувств. тормоз", app::modFeeling, true},
};

}  // namespace

// Built from the table on first use and kept, so the returned reference stays valid and the names
// match those StartExample compares.
const std::vector<std::string>& ExampleModes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const TExampleMode& m : kModes) out.push_back(m.Name);
        return out;
    }();
    return names;
}

TExampleChannel ParseExampleChannel(const stand::TVOKT& stand, const std::string& controller,
                                    const std::string& channel) {
    const std::optional<long long> c = app::TryParseInt(controller);
    const std::optional<long long> k = app::TryParseInt(channel);
    // The channel is typed from 1 but kept from 0: "0" and "1" give controller 0, channel 0.
    if (!c || !k || *c < 0 || *c >= stand.ControllerCount() || *k < 1 || !stand.GetChannel(int(*c), int(*k - 1)))
        return {"ВВедите данные.\n\rКонтроллер и канал."};
    return {{}, int(*c), int(*k - 1)};
}

std::string StartExample(algo::TDiagnosticInfo& diagnostics, const app::TVoktSettings& settings,
                         const std::string& programFolder, const TExampleChannel& which, const std::string& mode) {
    algo::TChannelDiagnostic* d = diagnostics.FindChannel(which.Controller, which.Channel);
    if (!which.Error.empty() || !d) return "ВВедите данные.\n\rКонтроллер и канал.";
    // Happens before the name is matched, so an unknown mode or a file that fails to load still
    // leaves the previous algorithm stopped.
    d->Algoritm.State = algo::asStopped;
    for (const TExampleMode& m : kModes) {
        if (mode != m.Name) continue;
        if (!m.FromFile) {
            diagnostics.SetMode(m.Mode, which.Controller, which.Channel, true, false);
            return {};
        }
        const std::string path = algo::AlgorithmFilePath(programFolder, m.Mode, false);
        // Start runs only after a successful load; a failure of either gives the same text.
        if (!d->Algoritm.LoadFromFile(path, settings) || !d->Algoritm.Start()) return "Не удалось загрузить скрипт";
        return {};
    }
    return "Выберите режим";
}

std::string EndExample(algo::TDiagnosticInfo& diagnostics, const TExampleChannel& which) {
    // A failed parse skips the lookup and ends in the same error as an unknown channel.
    algo::TChannelDiagnostic* d = which.Error.empty() ? diagnostics.FindChannel(which.Controller, which.Channel) : nullptr;
    if (!d) return "ВВедите данные";
    d->Algoritm.State = algo::asStopped;
    return {};
}

// Does nothing when the channel is not found.
void FlowWave(algo::TDiagnosticInfo& diagnostics, const TExampleChannel& which) {
    if (algo::TChannelDiagnostic* d = diagnostics.FindChannel(which.Controller, which.Channel))
        d->FlowHistory.AddSample(0, 1.0);
}

std::string ExampleModeText(const algo::TDiagnosticInfo& diagnostics, const TExampleChannel& which) {
    const algo::TChannelDiagnostic* d = diagnostics.FindChannel(which.Controller, which.Channel);
    if (!d) return {};
    // The "no mode" byte is mapped to -1 before the name is looked up. In the density check with
    // 42 seconds, ":42" follows the name.
    const int mode = d->Mode == algo::ModeNoneByte ? -1 : int(d->Mode);
    std::string text = app::ModeName(mode);
    if (mode == app::modDensity) text += ":" + std::to_string(d->DensityBuff.Seconds);
    return text;
}

}  // namespace service
