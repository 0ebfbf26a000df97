// ovitctl service: the service terminal's controller commands from the
// command line, with the terminal's own log texts.
//   service C vex ПОРОГ      the VEX threshold (atm) of controller C
//   service C flowmeters     which channels have a bound flowmeter
//   service C bind КАН       bind the five flowmeters to channel КАН (1 … 5)
#include "Commands.h"
#include "StandSession.h"

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "service/TerminalCommands.h"
#include "stand/Controller.h"
#include "stand/Vokt.h"

#include <iostream>

namespace ovitctl {

namespace {

// Waits for the queued command's outcome while the polling thread runs.
std::optional<service::TCommandOutcome> Await(const TStandSession& session, service::TCommandWait& wait) {
    // Poll comes before the wait, so an outcome that is already there is returned at once. An
    // empty result means only that Run returned false; a controller that gave no answer still
    // yields an outcome, with Answered unset.
    for (;;) {
        if (auto outcome = wait.Poll(platform::GetTick64())) return outcome;
        if (!session.Run(20)) return std::nullopt;
    }
}

}  // namespace

// The optionals choose the path: threshold filled for vex, bindChannel for bind, neither for
// flowmeters. Words are parsed before the session opens; whether the controller and channel exist
// is checked after it. Exit code 0 needs an answer with a Result of 0 or more, or for bind a log
// that ends in the success line.
int CmdService(const Station& station, const std::vector<std::string>& args) {
    const CommandLine cl(args, {});
    const auto index = app::TryParseInt(cl.Word(0, "К"));
    if (!index || *index < 0 || *index > 255) throw EUsage("недопустимый номер контроллера: " + cl.Word(0, "К"));
    const std::string& verb = cl.Word(1, "vex|flowmeters|bind");
    std::optional<double> threshold;
    std::optional<long long> bindChannel;
    if (verb == "vex") {
        threshold = service::ParseThreshold(cl.Word(2, "ПОРОГ"));
        // An unreadable threshold gets this short text and code 2 directly; throwing EUsage would
        // make main print the usage line as well.
        if (!threshold) {
            std::cout << "Нет Данных\n";
            return 2;
        }
    } else if (verb == "bind") {
        bindChannel = app::TryParseInt(cl.Word(2, "КАН"));
        if (!bindChannel || *bindChannel < 1 || *bindChannel > 5)
            throw EUsage("номер канала для расходомеров 1 … 5: " + cl.Word(2, "КАН"));
    } else if (verb != "flowmeters") {
        throw EUsage("неизвестная команда: " + verb + " (vex, flowmeters, bind)");
    }

    TStandSession session(station);
    stand::TController* controller = session.Stand().GetController(int(*index));
    if (!controller || controller->ChannelCount() == 0)
        throw EUsage("нет контроллера " + std::to_string(*index));
    session.RequirePolling("service");

    service::TCommandWait wait;
    if (threshold) {
        // Channel 0 is there to dereference because a controller without channels was refused
        // above.
        const stand::TChannel& regulator = *controller->GetChannel(0);
        wait.Queue(*controller, service::cmdVexThreshold, service::VexThresholdData(regulator, *threshold),
                   platform::GetTick64(), service::ShortWaitMs);
        const auto outcome = Await(session, wait);
        if (!outcome) return 1;
        std::cout << service::VexThresholdText(*threshold, *outcome) << "\n";
        return outcome->Answered && outcome->Result >= 0 ? 0 : 1;
    }
    if (!bindChannel) {
        wait.Queue(*controller, service::cmdReadFlowmeters, {}, platform::GetTick64(), service::ShortWaitMs);
        const auto outcome = Await(session, wait);
        if (!outcome) return 1;
        for (const std::string& line : service::FlowmeterLines(*outcome)) std::cout << line << "\n";
        return outcome->Answered && outcome->Result >= 0 ? 0 : 1;
    }
    const int k = int(*bindChannel);
    if (k > controller->ChannelCount()) throw EUsage("нет канала " + std::to_string(k) + " у контроллера");
    // Channels are typed from 1 and stored from 0: for "bind 3" the binding gets GetChannel(2)
    // together with the number 3.
    service::TFlowmeterBinding binding(*controller, *controller->GetChannel(k - 1), k);
    std::vector<std::string> log;
    binding.Start(platform::GetTick64());
    // Poll returns true while the binding has more to do. Its lines gather in log and are printed
    // only once it ends, so a stop by Run prints none of them.
    while (binding.Poll(platform::GetTick64(), log))
        if (!session.Run(20)) return 1;
    for (const std::string& line : log) std::cout << line << "\n";
    // Success is known only by the last log line, so this word must stay equal to the one the
    // binding writes. An empty log counts as failure.
    return !log.empty() && log.back() == "Привязан" ? 0 : 1;
}

}  // namespace ovitctl
