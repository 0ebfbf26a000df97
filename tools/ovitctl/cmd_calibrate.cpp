// ovitctl calibrate: the pressure calibration of one channel from the command
// line, the same run the terminal's calibration frame drives. The core is
// started as the program starts it; the channel is polled alone; the run is
// fed by the channel's updates; the fitted curve is printed and, with --save,
// written where the channel reads it at the next start.
#include "Commands.h"
#include "StandSession.h"

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Ini.h"
#include "service/Calibration.h"
#include "stand/Vokt.h"

#include <iostream>

namespace ovitctl {

namespace {

// Starts with all three targets off, so the list replaces the default choice instead of adding to
// it: "load,blow" leaves Braking false.
service::TCalibrationChoice ParseTargets(const std::string& text) {
    service::TCalibrationChoice choice;
    choice.Load = choice.Braking = choice.Blow = false;
    for (const std::string& item : app::Split(text, ',')) {
        if (item == "load") choice.Load = true;
        else if (item == "braking") choice.Braking = true;
        else if (item == "blow") choice.Blow = true;
        else throw EUsage("неизвестная точка в --targets: " + item + " (load, braking, blow)");
    }
    return choice;
}

// Passes the stand's channel updates on to one calibration. Updates arrive for other channels too,
// so both indexes are compared before the run is fed. The stand holds a plain pointer to this
// object, which therefore has to stay in place until it is unsubscribed.
struct TFeeder {
    service::TCalibration* Cal;
    int Controller;
    int Channel;
    static bool Update(void* self, int c, int ch) {
        auto* f = static_cast<TFeeder*>(self);
        if (c == f->Controller && ch == f->Channel) f->Cal->OnChannelUpdate(platform::GetTick64());
        return true;
    }
};

}  // namespace

// The options are parsed before the session is created, so a mistyped target or threshold is
// reported without starting the core.
int CmdCalibrate(const Station& station, const std::vector<std::string>& args) {
    const CommandLine cl(args, {"save"});
    const auto [c, ch] = ParseChannelRef(cl.Word(0, "К:КАН"));
    if (cl.Positional().size() > 1) throw EUsage("лишний параметр: " + cl.Positional()[1]);
    service::TCalibrationChoice choice;
    if (const auto text = cl.Value("targets")) choice = ParseTargets(*text);
    if (const auto text = cl.Value("threshold")) {
        const auto value = app::TryParseInt(*text);
        if (!value || *value < 0 || *value > 100000) throw EUsage("недопустимый порог расхода: " + *text);
        choice.FlowThreshold = int(*value);
    }
    // Declared before the calibration and its feeder, so it is destroyed after them and the
    // channel they refer to outlives both.
    TStandSession session(station);
    stand::TVOKT* stand = &session.Stand();
    stand::TChannel* channel = &session.Channel(c, ch);
    session.RequirePolling("calibrate");

    // Only the calibrated channel is polled, so its updates come often.
    for (int k = 0; k < stand->ControllerCount(); ++k)
        for (int m = 0; m < stand->GetController(k)->ChannelCount(); ++m)
            stand->GetChannel(k, m)->Active = 0;
    channel->Active = 1;

    service::TCalibration cal(*channel);
    TFeeder feeder{&cal, c, ch};
    // Subscribed before Start so that the run misses no update. Each way out below must remove
    // this same function and pointer pair before feeder goes out of scope.
    stand->AddChannelSubscriber(&TFeeder::Update, &feeder);
    cal.Start(choice, platform::GetTick64());
    std::cout << "Калибровка канала " << c << ":" << ch << ", точки:";
    for (double t : cal.Targets()) std::cout << " " << app::FormatFixed(t, 2);
    std::cout << " атм\n" << std::flush;

    // Number of points already printed. printPoints continues from here, so each point appears
    // once however many arrive between two calls.
    int shownPoints = 0;
    const auto printPoints = [&] {
        for (; shownPoints < cal.Points().Count(); ++shownPoints) {
            const curves::TPoint& p = cal.Points().Get(shownPoints);
            std::cout << "Точка " << app::FormatFixed(p.Y, 3) << " атм: датчик " << app::FormatFixed(p.X, 3)
                      << " атм\n" << std::flush;
        }
    };
    while (cal.Running() && session.Run(50)) printPoints();
    // When Ctrl+C makes Run return false, the loop body is skipped; this call prints the points
    // gathered in that last slice.
    printPoints();
    // Still running here means that the wait was interrupted, not that the calibration finished,
    // so it has to be stopped explicitly.
    if (cal.Running()) {
        cal.Stop();
        std::cout << "Калибровка прервана, давление сброшено\n";
        stand->RemoveChannelSubscriber(&TFeeder::Update, &feeder);
        return 1;
    }
    stand->RemoveChannelSubscriber(&TFeeder::Update, &feeder);
    if (!cal.Error().empty()) {
        std::cout << cal.Error() << "\n";
        return 1;
    }
    const curves::TCurveList& curves = channel->PressDevice.Correlator.Curves;
    // Coefficients are stored constant term first: with 0.1 and 1.02, a sensor reading of 5.0
    // corresponds to 0.1 + 1.02 × 5.0 = 5.2. Using at() makes a curve with fewer than two
    // coefficients throw instead of reading past the end.
    const std::vector<double>& k = curves.Get(0).Coeffs;
    std::cout << "Кривая: давление = " << app::FormatFixed(k.at(0), 4) << " + " << app::FormatFixed(k.at(1), 4)
              << " × датчик\n";
    // Leaving without --save counts as success: the calibration itself worked, and the settings
    // file is not written here.
    if (!cl.Has("save")) {
        std::cout << "Не сохранено (--save)\n";
        return 0;
    }
    platform::TIniFile ini(station.ConfigPath);
    if (!cal.Save(ini, c, ch)) {
        std::cout << cal.Error() << "\n";
        return 1;
    }
    std::cout << "Сохранено в " << station.ConfigPath << ", раздел " << service::ChannelSection(c, ch) << "\n";
    return 0;
}

}  // namespace ovitctl
