// ovitctl selfcheck: the stand self-check of one channel from the command
// line. The channel becomes the stand's only active channel, is driven
// through trial, charging, a braking step and release, and the engineer is
// told when to read the pipe with an outside gauge; the link test measures
// the loss of the channel's exchanges. Pressures are МПа as on the window.
#include "Commands.h"
#include "StandSession.h"

#include "app/Vocabulary.h"
#include "service/SelfCheck.h"
#include "stand/Channel.h"
#include "stand/Vokt.h"

#include <iostream>

namespace ovitctl {

namespace {

// Plays a list of self-check actions on one channel, then, if asked, measures its link loss. Every
// option is parsed and range-checked before TStandSession is made, so a bad one ends the command
// early. TSelfCheck turns the two pressure texts into the charging and braking pressures;
// CheckPlan makes each action's steps from them, and session.Run waits between set-points. The
// link test comes after the actions wherever the word stood in the list.
struct TActionName {
    const char* Key;
    service::TCheckAction Action;
    const char* Caption;
};

constexpr TActionName ActionNames[] = {
    {"testing", service::TCheckAction::Testing, "Опробование"},
    {"load", service::TCheckAction::Load, "Зарядка"},
    {"break", service::TCheckAction::Break, "Торможение"},
    {"release", service::TCheckAction::FurLought, "Отпуск"},
};

}  // namespace

int CmdSelfcheck(const Station& station, const std::vector<std::string>& args) {
    const CommandLine cl(args, {});
    const auto [c, ch] = ParseChannelRef(cl.Word(0, "К:КАН"));
    if (cl.Positional().size() > 1) throw EUsage("лишний параметр: " + cl.Positional()[1]);
    const std::string charge = cl.Value("charge").value_or("0,5");
    const std::string step = cl.Value("step").value_or("0,06");
    // Each text is checked on its own, 0 and 1 included, and then goes on to check.Start as typed,
    // not as the parsed number.
    for (const std::string& text : {charge, step}) {
        const auto value = app::TryParseFloat(text);
        if (!value || *value < 0 || *value > 1.0) throw EUsage("давление в МПа от 0 до 1: " + text);
    }
    // Pointers into the static table, kept in the order typed. A repeated word stays in the list
    // and its action runs again: "load,release,load" gives three entries.
    std::vector<const TActionName*> actions;
    bool link = false;
    for (const std::string& item : app::Split(cl.Value("actions").value_or("testing,load,break,release"), ',')) {
        if (item == "link") {
            link = true;
            continue;
        }
        const TActionName* found = nullptr;
        for (const TActionName& a : ActionNames)
            if (item == a.Key) found = &a;
        if (!found) throw EUsage("неизвестное действие: " + item + " (testing, load, break, release, link)");
        actions.push_back(found);
    }
    // Milliseconds: --link-seconds 90 gives 90000, and 60 s is the default. The option is checked
    // even when link is not among the actions.
    int linkMs = 60000;
    if (const auto text = cl.Value("link-seconds")) {
        const auto value = app::TryParseInt(*text);
        if (!value || *value < 1 || *value > 600) throw EUsage("недопустимое время теста связи: " + *text);
        linkMs = int(*value) * 1000;
    }

    TStandSession session(station);
    stand::TChannel& channel = session.Channel(c, ch);
    session.RequirePolling("selfcheck");
    service::TSelfCheck check(session.Stand(), {});
    // A non-empty text is a refusal; the command prints it and ends with 1 before setting any
    // step's pressure.
    if (const std::string refused = check.Start({c, ch}, charge, step); !refused.empty()) {
        std::cout << refused << "\n";
        return 1;
    }
    std::cout << "Проверка канала " << c << ":" << ch << ": зарядное " << app::FormatFixed(check.ChargePressure(), 2)
              << " МПа, после торможения " << app::FormatFixed(check.BrakePressure(), 2) << " МПа\n" << std::flush;
    for (const TActionName* a : actions) {
        const service::TCheckPlan plan = service::CheckPlan(a->Action, check.ChargePressure(), check.BrakePressure());
        std::cout << a->Caption << "\n";
        for (const service::TCheckStep& s : plan.Steps) {
            check.SetPressure(s.PressureMpa);
            std::cout << "  уставка " << app::FormatFixed(s.PressureMpa, 2) << " МПа, ожидание "
                      << app::FormatFixed(s.WaitMs / 1000.0, 1) << " с\n" << std::flush;
            // False from Run ends the whole command, so neither the remaining steps nor the later
            // actions are done.
            if (!session.Run(s.WaitMs)) return 1;
        }
        // Printed only after the last step's wait, so the stand sensor's reading beside the
        // message is taken at the end of the action.
        if (!plan.Message.empty())
            std::cout << plan.Message << " (датчик стенда: "
                      << app::FormatFixed(app::ToDisplayUnit(1, channel.PressDevice.Filtered()), 3) << " МПа)\n" << std::flush;
    }
    if (!link) return 0;
    std::optional<double> percent;
    // The arguments go channel first, then controller, the reverse of session.Channel(c, ch)
    // above. The callback fills percent, and the loop below runs the session in 50 ms slices until
    // it does.
    session.Stand().LinkTest.StartTest(ch, c, [&](int, int, double p) { percent = p; }, linkMs);
    std::cout << "Передача данных: " << linkMs / 1000 << " с\n" << std::flush;
    while (!percent)
        if (!session.Run(50)) return 1;
    std::cout << service::LossText(*percent) << "\n";
    return 0;
}

}  // namespace ovitctl
