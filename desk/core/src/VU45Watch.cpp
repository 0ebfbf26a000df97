/*
 * Supports the watch over a running brake test: it filters repeated conditions, limits notices,
 * words warnings and works out the target pressure of each mode. TRepeatCount, TWaveButton and
 * TInfoThrottle remember earlier calls, so their results depend on call order. BatteryWarning
 * keeps its memory in a list owned by the caller. The other functions work from their arguments
 * and the shared tables in app. Several of them take a negative number as an unknown value and
 * replace it or answer separately.
 */
#include "deskcore/VU45Watch.h"

#include <cmath>
#include <cstdio>

#include "app/Vocabulary.h"

namespace desk {

const char* const TailNoticeText =
    "Давление в хвосте в пределах нормативного.\r\nМожно начинать следующую диагностическую операцию на пути №";
const char* const IntegrityFailLines[3] = {
    "Проверка целостности тормозной магистрали - ошибка.",
    "    Возможно заужение тормозной магистрали",
    "    либо датчик(и) установлен(ы) не на тот путь.",
};

// True comes on the limit_-th hit in a row and the count then starts again, so with a limit of 3 a
// lasting condition reports on calls 3, 6 and 9. A single miss clears the progress.
bool TRepeatCount::Hit(bool condition) {
    if (!condition) {
        count_ = 0;
        return false;
    }
    if (++count_ < limit_)
        return false;
    count_ = 0;
    return true;
}

bool BlockErrorText(const std::string& note) {
    // The two named notes are ordinary state messages. The match is exact, so a note that differs
    // in one letter counts as an error.
    return !note.empty() && note != "КЛИЕНТ Запущен - True" && note != "Клиент остановлен";
}

TWaveButton::TStep TWaveButton::Update(int64_t waveTime) {
    const int64_t asked = asked_;
    // The request is used up by this call whether it matches or not, so it can reset only the wave
    // it was made for. If a newer wave time has arrived, the request lapses and the new wave stays
    // shown.
    asked_ = -1;
    if (waveTime < 0 || waveTime == asked) {
        const bool reset = waveTime >= 0;
        shown_ = -1;
        return {reset, false, false};
    }
    // Only the first update after a blank state counts as registered: time 500 gives true, then
    // 500 or 700 gives false until a reset or a negative time clears shown_.
    const bool registered = shown_ < 0;
    shown_ = waveTime;
    return {false, true, registered};
}

bool TInfoThrottle::Allow(TInfoCondition condition, int64_t nowMs) {
    if (condition == icOther)
        return true;
    // Each condition has its own clock, so one notice does not hold back another. A refused notice
    // does not move the time, which keeps a constant stream from blocking itself for good.
    const auto it = last_.find(condition);
    if (it != last_.end() && nowMs - it->second < IntervalMs)
        return false;
    last_[condition] = nowMs;
    return true;
}

bool SupplyLow(double feed, double chargeTarget) {
    // The negated comparison makes a NaN pressure count as low. With a target of 5.0, a feed of
    // 5.2 is low and 5.5 is enough.
    return !(feed - chargeTarget > 0.3);
}

std::string SupplyText(double feed, int unit) {
    if (app::IsNoValue(feed))
        return "Нет связи с датчиком НМ.";
    return "Не достаточное пневмопитание! Давление НМ: " + app::PressureText(unit, feed) + " " + app::UnitName(unit);
}

std::string FeelingText(int wagon, int result, bool headSync, bool tailSync) {
    constexpr int computed = 1, downEstimated = 2, upEstimated = 4, noWagons = 32;
    // A computed result takes priority over an estimated one, and both need a positive wagon
    // number. Without one, even a result with these bits set falls through to the text that names
    // no wagon.
    if (wagon > 0 && (result & computed))
        return "Самопроизвольное срабатывание тормоза у вагона №" + std::to_string(wagon);
    if (wagon > 0 && (result & (downEstimated | upEstimated))) {
        std::string text = "Самопроизвольное срабатывание тормоза у вагона №" + std::to_string(wagon) +
                           "\r\nНомера вагона может быть не точным, в виду отсутствия всех данных.";
        text += (result & downEstimated) ? "\r\nНе определена скорость торможения с головы поезда."
                                         : "\r\nНе определена скорость торможения с хвоста поезда.";
        return text;
    }
    std::string text = "Самопроизвольное срабатывание тормоза.\r\nНе удалось вычислить номер вагона.";
    // The reasons below are independent and add up: a result of 32 with both sensors in sync gives
    // the line on missing speeds and the line on missing axles.
    if (!(result & (computed | downEstimated | upEstimated)))
        text += "\r\nНе определены скорости торможения с головы и хвоста поезда.";
    if (!headSync)
        text += "\r\nОтсутствует синхронизация с головным датчиком.";
    if (!tailSync)
        text += "\r\nОтсутствует синхронизация с хвостовым датчиком.";
    if (result & noWagons)
        text += "\r\nНе задано число осей.";
    return text;
}

std::string WaveSpeedText(bool down, double speed, int count) {
    return std::string(down ? "Скорость ТВ от головы к хвосту - " : "Скорость ТВ от хвоста к голове - ") +
           app::FormatFixed(speed, 1) + "  Speed Count - " + std::to_string(count);
}

int SmoothBattery(int shown, int level) {
    if (shown < 0 || level < 0)
        return level;
    // Nine tenths of the old value damp the jitter. A fall is followed at once, so 80 with level
    // 70 gives 79, but a rise shows only when the smoothed step exceeds 5: 40 with level 90 gives
    // 45 and stays 40, while 20 with level 80 gives 26.
    const int smooth = int(std::lround(0.9 * shown + 0.1 * level));
    return smooth < shown || smooth > shown + 5 ? smooth : shown;
}

std::optional<int> BatteryWarning(int level, std::vector<int>& given) {
    if (level < 0)
        return std::nullopt;
    std::optional<int> band;
    // The bands run downwards, so the last match is the tightest: level 9 matches 15 and 10 and
    // warns for 10.
    for (int b : {15, 10, 5})
        if (level <= b)
            band = b;
    if (!band)
        return std::nullopt;
    for (int g : given)
        if (g == *band)
            return std::nullopt;
    // Remembering the band keeps its warning from repeating for as long as the caller keeps the
    // list, even if the level recovers and falls again.
    given.push_back(*band);
    return band;
}

std::string BatteryText(const std::string& blockName, int band) {
    return "Низкий заряд АКБ " + app::Trim(blockName) + ".\r\nОсталось менее " + std::to_string(band) + "%.";
}

int BatteryGlyph(int level) {
    if (level < 0)
        return -1;
    if (level <= 25)
        return 1;
    if (level <= 50)
        return 2;
    if (level <= 75)
        return 3;
    return 4;
}

bool BatteryTextFits(int buttonWidth, int glyphWidth, int textWidth) {
    // Frame and padding on both sides, and the gap between glyph and text.
    constexpr int margins = 12;
    return buttonWidth >= glyphWidth + textWidth + margins;
}

std::string BatteryHint(bool head, int level) {
    std::string hint = head ? "Уровень заряда АКБ\r\n - Головной Датчик" : "Уровень заряда АКБ\r\n - Хвостовой Датчик";
    hint += "\r\n - Заряд: " + (level < 0 ? std::string("N/A") : std::to_string(level) + "%");
    return hint;
}

std::string SignalHint(bool head, int sync, int64_t sinceChartStartMs) {
    std::string hint = head ? "Уровень сигнала\r\n - Головной Датчик" : "Уровень сигнала\r\n - Хвостовой Датчик";
    // A sync value from 0 to 299 counts as present. Otherwise the first 36 seconds of the chart
    // are reported as starting, and only later is the sync called absent.
    if (sync >= 0 && sync < 300)
        return hint + "\r\n  - Синхронизация: Есть";
    if (sinceChartStartMs >= 0 && sinceChartStartMs < 36000)
        return hint + "\r\n  - Синхронизация: Старт";
    return hint + "\r\n  - Синхронизация: Нет";
}

int DeltaSeconds(const std::string& text) {
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        // The whole text must be a number: "5" gives 5, but "5s" falls back to 3. Empty or
        // overflowing text makes stoi throw and ends in the same default.
        return used == text.size() ? v : 3;
    } catch (...) {
        return 3;
    }
}

double BlockSampleMinutes(int64_t readingMs, int64_t chartStartMs, int64_t nowMs, int deltaSeconds) {
    // A reading stamped before the chart start or after now is placed at now. With the start at 0,
    // a reading at 57000 ms and a shift of 3 seconds, the result is 1.0 minute.
    const int64_t at = readingMs >= chartStartMs && readingMs <= nowMs ? readingMs : nowMs;
    return double(at - chartStartMs + int64_t(deltaSeconds) * 1000) / 60000.0;
}

bool TailWatched(int mode) {
    return mode == app::modFastLoad || mode == app::modLoad || mode == app::modFurLough ||
           mode == app::modFastFurLough || mode == app::modArrow;
}

bool TailNoticeDue(const TTailNoticeInput& in) {
    // Both limits are strict, so the notice waits for a third reading and for more than 10 seconds
    // in the mode. This check does not set Given; the caller must do so to keep the notice from
    // repeating.
    return (in.Mode == app::modLoad || in.Mode == app::modFurLough) && in.TailOk && in.SinceModeStartMs > 10000 &&
           in.TailReadings > 2 && in.RadioUse && !in.Given;
}

std::vector<std::pair<int, double>> ModeTargets(double p, double s, const TTargetOffsets& offsets) {
    if (p < 0)
        p = app::ModeTarget(app::modLoad);
    if (s < 0)
        s = 0.6;
    // With p = 5.0 and s = 0.6 the braking target is 4.4. A reduction larger than p would give a
    // negative pressure, so the braking mode's table value is used instead.
    double braking = p - s;
    if (braking < 0)
        braking = app::ModeTarget(app::modBraking);
    return {{app::modLoad, p},
            {app::modBraking, braking},
            {app::modFurLough, p},
            {app::modFastLoad, p + offsets.Charge},
            {app::modFastFurLough, p + offsets.Release},
            {app::modLoadFeeling, p + offsets.Third},
            {app::modFeeling, p},
            {app::modArrow, p}};
}

}  // namespace desk
