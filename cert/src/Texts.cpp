/*
 * Builds the display and print texts of a certificate from record values. PrintOtherText chooses a
 * text by row number and uses StrokesPrintText for the stroke row. Most missing values give a
 * template with blank space in place of the number, so the printed line can still be filled in by
 * hand. FaultVerdict splits the findings into items and passes only when none remain.
 */
#include "cert/Texts.h"

#include "app/Vocabulary.h"
#include "journal/VU45Proxy.h"

#include <cstdio>

namespace cert {

std::string TimeZOText(long long milliseconds) {
    if (milliseconds < 0)
        return "0 мин 00 сек";
    const long long minutes = milliseconds / 60000;
    // Seconds are what remains after whole minutes, and milliseconds are cut off: 125900 gives 2
    // minutes and 125 - 120 = 5 seconds, shown as "2 мин 05 сек".
    const long long seconds = milliseconds / 1000 - minutes * 60;
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%lld мин %.2lld сек", minutes, seconds);
    return buf;
}

std::string TimeZOText(std::string_view milliseconds) {
    const auto value = app::TryParseInt(milliseconds);
    // Text that is not a number is passed on as -1 and so shows as zero time.
    return TimeZOText(value ? *value : -1);
}

// Two values change the label as well as the number. With one value it does not matter which field
// holds it.
std::string StrokesPrintText(std::string_view first, std::string_view second) {
    if (!first.empty() && !second.empty())
        return "ТЦПВТР - " + std::string(first) + "/" + std::string(second) + " мм";
    // One of the two is empty here, so joining them gives the single value without a separator.
    if (!first.empty() || !second.empty())
        return "ТЦПВ - " + std::string(first) + std::string(second) + " мм";
    return "ТЦПВ -   мм";
}

// Follows the same choice of label as the print text, but keeps label and value apart and leaves
// the value empty when both are missing.
TStrokesShown StrokesShown(std::string_view first, std::string_view second) {
    if (!first.empty() && !second.empty())
        return {"ТЦПВТР:", std::string(first) + " / " + std::string(second)};
    return {"ТЦПВ:", std::string(first) + std::string(second)};
}

TFaultVerdict FaultVerdict(std::string_view aching) {
    TFaultVerdict verdict;
    // An empty text skips the split, so the check of the last item below works on a list that has
    // one.
    if (!aching.empty()) {
        verdict.Items = app::Split(aching, ';');
        // Every finding ends with ";", which leaves an empty last piece; a
        // last finding written without it is still a finding.
        if (verdict.Items.back().empty())
            verdict.Items.pop_back();
    }
    verdict.Passed = verdict.Items.empty();
    verdict.Hint = verdict.Passed ? "Неисправностей не выявлено" : "Выявлены неисправности";
    return verdict;
}

std::string PrintOtherText(const journal::TVU45Proxy& record, int row) {
    // Returns a copy of the field text, so the result does not depend on the name passed in.
    auto field = [&record](const char* name) { return record.FieldText(name); };
    // The template for an empty value is given separately because its spacing differs from simply
    // joining the two parts.
    auto filled = [](const std::string& value, const std::string& before, const std::string& after,
                     const char* empty) { return value.empty() ? std::string(empty) : before + value + after; };
    switch (row) {
    case 0:
        return filled(field("Composit"), "K - ", "%", "K -    %");
    case 6:
        return filled(field("PressureEnd"), "ДПВ - ", " МПа", "ДПВ -    МПа");
    case 9:
        return filled(field("TimeLeft"), "ВО2ХВ - ", " сек", "ВО2ХВ -   сек");
    case 11:
        return "Плотность ВОКТ";
    case 12: {
        const std::string go = field("DensityGo");
        const std::string brake = field("DensityBrake");
        // With one value present the slash stays, so the reader can tell which of the two is
        // missing.
        if (go.empty() && brake.empty())
            return {};
        return " " + go + "/" + brake + " сек";
    }
    case 13:
        return "ХВ осмоторщик";
    case 14:
        return field("EndInspector");
    case 17:
        return StrokesPrintText(field("ExitShtok"), field("ExitShtok2"));
    case 18:
        return filled(field("MiddleVagon1"), "Встр ", "", "Встр");
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        // Rows 19 to 23 continue with the second to sixth wagon: row 19 gives MiddleVagon2, row 23
        // gives MiddleVagon6.
        return field(("MiddleVagon" + std::to_string(row - 17)).c_str());
    // Other rows have no text of their own here and return an empty string.
    default:
        return {};
    }
}

}  // namespace cert
