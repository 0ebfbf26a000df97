/*
 * Checks the rules that watch a running test from one update to the next: repeated conditions,
 * warning texts, battery and signal, sample times, mode targets and the wave button. The repeat
 * counter, the throttle, the list of given battery warnings and the wave button remember earlier
 * calls, so their checks form a sequence and cannot be reordered. The other rules work from their
 * arguments, and times are passed in as numbers, so nothing here waits for a real clock.
 */
#include <gtest/gtest.h>

#include "app/Vocabulary.h"
#include "deskcore/VU45Watch.h"

using namespace desk;

TEST(VU45Watch, ConditionsReportOnTheTenthUpdateInARow) {
    TRepeatCount count;
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(count.Hit(true));
    EXPECT_TRUE(count.Hit(true));
    // A good update in between starts the count again.
    for (int i = 0; i < 5; ++i)
        count.Hit(true);
    // If this did not wipe the five hits before it, they would count towards the ten and the loop
    // below would meet the report too early.
    count.Hit(false);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(count.Hit(true));
    EXPECT_TRUE(count.Hit(true));
}

TEST(VU45Watch, OnlyFaultsOfTheLinkAreBlockErrors) {
    // The two "Запущен" notes differ only in their last word, so their common beginning cannot
    // decide. The last text ends with the system's own reason after the colon.
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"КЛИЕНТ Запущен - True", false},
        {"Клиент остановлен", false},
        {"КЛИЕНТ Запущен - False", true},
        {"Нет ответа от Радиосервера", true},
        {"Ошибка нет ответа от сервера", true},
        {"Ошибка при привязке отправляющего сокета к адресу: Connection refused", true},
    };
    for (const auto& [note, error] : cases)
        EXPECT_EQ(BlockErrorText(note), error) << note;
}

TEST(VU45Watch, PanelOpensOnceAMinutePerCondition) {
    TInfoThrottle throttle;
    // Each condition has its own minute: icSupply, allowed at 1000, is refused at 60999 and
    // allowed again at 61000, while icChannelError passes in between. icOther is not held back,
    // even 1 ms later.
    EXPECT_TRUE(throttle.Allow(icSupply, 1000));
    EXPECT_FALSE(throttle.Allow(icSupply, 60999));
    EXPECT_TRUE(throttle.Allow(icChannelError, 2000));
    EXPECT_TRUE(throttle.Allow(icSupply, 61000));
    EXPECT_TRUE(throttle.Allow(icOther, 61001));
    EXPECT_TRUE(throttle.Allow(icOther, 61002));
}

TEST(VU45Watch, SupplyMustStayAboveTheChargingTarget) {
    // Being above the target is not enough: 5.3 against 5.0 is still low and 5.4 is not. The
    // no-value reading -10 counts as low too, and SupplyText then names the lost sensor instead of
    // a pressure.
    EXPECT_FALSE(SupplyLow(5.4, 5.0));
    EXPECT_TRUE(SupplyLow(5.3, 5.0));
    EXPECT_TRUE(SupplyLow(-10, 5.0));
    EXPECT_EQ(SupplyText(-10, 0), "Нет связи с датчиком НМ.");
    EXPECT_EQ(SupplyText(5.2, 1), "Не достаточное пневмопитание! Давление НМ: 0,52 МПа");
}

TEST(VU45Watch, SensitiveBrakeTextsTellWhatIsMissing) {
    EXPECT_EQ(FeelingText(12, 1, true, true), "Самопроизвольное срабатывание тормоза у вагона №12");
    // The second argument selects the explanation: 2 speaks of the head of the train, 4 of the
    // tail, and 32 below says that neither speed is known.
    const std::string estimated = FeelingText(12, 2, true, true);
    EXPECT_NE(estimated.find("может быть не точным"), std::string::npos);
    EXPECT_NE(estimated.find("с головы поезда."), std::string::npos);
    EXPECT_NE(FeelingText(12, 4, true, true).find("с хвоста поезда."), std::string::npos);
    const std::string unknown = FeelingText(0, 32, false, true);
    // rfind with position 0 can match only at the very start, so this checks how the text begins.
    EXPECT_EQ(unknown.rfind("Самопроизвольное срабатывание тормоза.\r\nНе удалось вычислить номер вагона.", 0), 0u);
    EXPECT_NE(unknown.find("Не определены скорости торможения с головы и хвоста поезда."), std::string::npos);
    // The third argument is false and the fourth true, so the head sensor is named and the tail
    // sensor is not.
    EXPECT_NE(unknown.find("головным датчиком"), std::string::npos);
    EXPECT_EQ(unknown.find("хвостовым датчиком"), std::string::npos);
    EXPECT_NE(unknown.find("Не задано число осей."), std::string::npos);
}

TEST(VU45Watch, BatteryIsSmoothedAndWarnsOncePerBand) {
    // The results fit nine parts of the shown value to one part of the new. (9*80 + 70) / 10 = 79
    // is taken; (9*80 + 90) / 10 = 81 is only 1 higher, so 80 stays; (9*50 + 120) / 10 = 57 is 7
    // higher and is taken.
    struct Case { int shown, level, result; } cases[] = {
        {-1, 80, 80},  // the first value as it comes
        {80, 70, 79},  // lower: taken
        {80, 90, 80},  // higher by 1: kept
        {50, 120, 57}, // higher by more than 5: taken
        {80, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmoothBattery(c.shown, c.level), c.result) << c.shown << " " << c.level;
    // Carries the bands already warned about from call to call. 14 warns for 15, 13 stays silent
    // because that band was given, and 4 opens the next band, 5.
    std::vector<int> given;
    EXPECT_EQ(BatteryWarning(20, given), std::nullopt);
    EXPECT_EQ(BatteryWarning(14, given), 15);
    EXPECT_EQ(BatteryWarning(13, given), std::nullopt);
    EXPECT_EQ(BatteryWarning(4, given), 5);
    EXPECT_EQ(BatteryText("Хвостовой датчик", 5), "Низкий заряд АКБ Хвостовой датчик.\r\nОсталось менее 5%.");
    // A level of -1 stays -1 and does not become a picture number.
    EXPECT_EQ(BatteryGlyph(-1), -1);
    EXPECT_EQ(BatteryGlyph(25), 1);
    EXPECT_EQ(BatteryGlyph(76), 4);
}

TEST(VU45Watch, BatteryLevelGoesBesideTheGlyphOnlyWhenThereIsRoom) {
    struct Case {
        int button, glyph, text;
        bool fits;
    };
    // The button needs 12 more than glyph and text together: 36 + 30 + 12 = 78 fits, 77 does not.
    const Case cases[] = {
        {44, 36, 30, false},  // the narrowest button: the glyph alone
        {78, 36, 30, true},   // exactly enough
        {77, 36, 30, false},
        {120, 36, 30, true},
        {0, 36, 0, false},    // not laid out yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatteryTextFits(c.button, c.glyph, c.text), c.fits) << c.button << " " << c.text;
}

TEST(VU45Watch, SignalHintTellsTheSynchronisation) {
    // With 120 the synchronisation is there. With 900 the third argument decides: at 20000 it is
    // still starting, at 40000 it is absent.
    EXPECT_EQ(SignalHint(true, 120, 100000), "Уровень сигнала\r\n - Головной Датчик\r\n  - Синхронизация: Есть");
    EXPECT_EQ(SignalHint(false, 900, 20000), "Уровень сигнала\r\n - Хвостовой Датчик\r\n  - Синхронизация: Старт");
    EXPECT_EQ(SignalHint(false, 900, 40000), "Уровень сигнала\r\n - Хвостовой Датчик\r\n  - Синхронизация: Нет");
}

TEST(VU45Watch, BlockSamplesKeepTheirOwnTimeWhenItIsPlausible) {
    EXPECT_EQ(DeltaSeconds("5"), 5);
    EXPECT_EQ(DeltaSeconds("-2"), -2);
    // Text that is not a number, the empty one included, falls back to 3, while a negative number
    // is kept.
    EXPECT_EQ(DeltaSeconds("x"), 3);
    EXPECT_EQ(DeltaSeconds(""), 3);
    // The arguments are sample time, test start, arrival time and a correction in seconds: (70000
    // - 10000) / 60000 = 1.0.
    EXPECT_DOUBLE_EQ(BlockSampleMinutes(70000, 10000, 130000, 0), 1.0);
    // Before the start or in the future: the time of arrival.
    EXPECT_DOUBLE_EQ(BlockSampleMinutes(5000, 10000, 130000, 0), 2.0);
    // The sample lies after the arrival at 130000, so arrival counts, and the 60 s are added to
    // it: (130000 - 10000 + 60000) / 60000 = 3.0.
    EXPECT_DOUBLE_EQ(BlockSampleMinutes(200000, 10000, 130000, 60), 3.0);
}

TEST(VU45Watch, TailNoticeNeedsASettledTailInChargeOrRelease) {
    TTailNoticeInput in;
    in.Mode = app::modLoad;
    in.TailOk = true;
    in.SinceModeStartMs = 10001;
    in.TailReadings = 3;
    in.RadioUse = true;
    EXPECT_TRUE(TailNoticeDue(in));
    // Each copy spoils one field of an input that is due. The time must be beyond 10000 ms, so
    // exactly 10000 is too early, and two readings are one too few.
    TTailNoticeInput early = in;
    early.SinceModeStartMs = 10000;
    TTailNoticeInput braking = in;
    braking.Mode = app::modBraking;
    TTailNoticeInput given = in;
    given.Given = true;
    TTailNoticeInput few = in;
    few.TailReadings = 2;
    for (const TTailNoticeInput& c : {early, braking, given, few})
        EXPECT_FALSE(TailNoticeDue(c));
    EXPECT_TRUE(TailWatched(app::modFastFurLough));
    EXPECT_FALSE(TailWatched(app::modBraking));
}

TEST(VU45Watch, TargetsFollowTheChargingPressureAndBrakeStep) {
    const auto targets = ModeTargets(5.2, 0.5, {0.8, 0.3, 0.4});
    auto at = [&](int mode) {
        for (const auto& [m, t] : targets)
            if (m == mode)
                return t;
        // No expected target equals this value, so a mode absent from the list fails its check.
        return -100.0;
    };
    EXPECT_DOUBLE_EQ(at(app::modLoad), 5.2);
    // The step is taken off the charge, 5.2 - 0.5 = 4.7, and the three additions go on top of it:
    // 6.0, 5.5 and 5.6.
    EXPECT_DOUBLE_EQ(at(app::modBraking), 4.7);
    EXPECT_DOUBLE_EQ(at(app::modFastLoad), 6.0);
    EXPECT_DOUBLE_EQ(at(app::modFastFurLough), 5.5);
    EXPECT_DOUBLE_EQ(at(app::modLoadFeeling), 5.6);
    EXPECT_DOUBLE_EQ(at(app::modArrow), 5.2);
    // Nothing chosen: the table's charge and a 0.6 step.
    const auto fallback = ModeTargets(-1, -1, {});
    // These two are read by position, so the list must begin with the charge, followed by the
    // target lowered by the step.
    EXPECT_DOUBLE_EQ(fallback[0].second, app::ModeTarget(app::modLoad));
    EXPECT_DOUBLE_EQ(fallback[1].second, app::ModeTarget(app::modLoad) - 0.6);
}

// Steps of a block's wave button: the wave time at each update (or a press,
// kPress) and what the form must do then.
TEST(VU45Watch, WaveButtonForgetsOnlyTheWaveItShows) {
    // Must differ from -1, which means no wave, and from every wave time in the table.
    constexpr int64_t kPress = -100;
    struct TCase {
        const char* what;
        std::vector<int64_t> steps;
        bool reset, shown, registered;  // after the last step
    };
    // Reset comes only if the update after a press brings the wave that was shown: 5000, press,
    // 5000 resets, while 5000, press, 6000 does not. Registered marks the change from hidden to
    // shown, so it is false for that 6000 but true for a 7000 that follows -1.
    const TCase cases[] = {
        {"a new wave shows and is told", {-1, 5000}, false, true, true},
        {"the same wave is told once", {5000, 5000}, false, true, false},
        {"a newer wave while shown is not told again", {5000, 6000}, false, true, false},
        {"no wave hides the button", {5000, -1}, false, false, false},
        {"a press forgets the shown wave and hides", {5000, kPress, 5000}, true, false, false},
        {"the forgotten wave does not come back", {5000, kPress, 5000, -1}, false, false, false},
        {"a press after the wave went spares the next", {5000, -1, kPress, 7000}, false, true, true},
        {"a press for an older wave spares the newer", {5000, kPress, 6000}, false, true, false},
        {"a press is spent on one update", {5000, kPress, -1, 7000}, false, true, true},
        {"a press with nothing shown does nothing", {kPress, 7000}, false, true, true},
    };
    for (const TCase& c : cases) {
        TWaveButton button;
        TWaveButton::TStep step;
        for (int64_t s : c.steps) {
            if (s == kPress)
                button.Press();
            else
                step = button.Update(s);
        }
        EXPECT_EQ(step.Reset, c.reset) << c.what;
        EXPECT_EQ(step.Shown, c.shown) << c.what;
        EXPECT_EQ(step.Registered, c.registered) << c.what;
    }
    // A cleared button (the form's indicators reset) tells the wave again.
    TWaveButton button;
    button.Update(5000);
    button.Clear();
    EXPECT_TRUE(button.Update(5000).Registered);
}
