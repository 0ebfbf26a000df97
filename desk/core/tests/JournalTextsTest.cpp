// What the journal page shows of a stored certificate.
#include "deskcore/JournalTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(JournalTextsTest, EndValveSearchTime) {
    const struct {
        long long ms;
        const char* shown;
    } cases[] = {
        {-1, " 0 мин 00 сек"},     // not searched
        {0, " 0 мин 00 сек"},
        {125000, " 2 мин 05 сек"},  // seconds keep two digits
        {59999, " 0 мин 59 сек"},  // parts of a second are dropped, not rounded
        {3600000, " 60 мин 00 сек"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desk::TimeFindZOText(c.ms), c.shown) << c.ms;
}

TEST(JournalTextsTest, RodOutletNamesBothValuesOnlyWhenBothAreGiven) {
    const struct {
        const char* first;
        const char* second;
        const char* label;
        const char* text;
    } cases[] = {
        {"120", "95", "ТЦПВТР:", " 120 / 95"},
        {"120", "", "ТЦПВ:", " 120"},
        {"", "95", "ТЦПВ:", " 95"},
        {"", "", "ТЦПВ:", " "},
    };
    for (const auto& c : cases) {
        const desk::TExitShtockText shown = desk::ExitShtockText(c.first, c.second);
        EXPECT_EQ(shown.Label, c.label) << c.first << "|" << c.second;
        EXPECT_EQ(shown.Text, c.text) << c.first << "|" << c.second;
    }
}

TEST(JournalTextsTest, FaultsSplitAtSemicolonsOnly) {
    using List = std::vector<std::string>;
    const struct {
        const char* aching;
        List faults;
    } cases[] = {
        {"", {}},
        {"Утечка в ТМ;Заужение ТМ;", {"Утечка в ТМ", "Заужение ТМ"}},
        {"Утечка, сильная;", {"Утечка, сильная"}},  // a comma is part of the text
        {"без точки с запятой", {}},                 // the part after the last ';' is not a fault
        {";;", {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desk::SplitAching(c.aching), c.faults) << c.aching;
}

TEST(JournalTextsTest, ListColumns) {
    EXPECT_EQ(desk::EndColumnText("14:30", 25), "14:30 (25 мин)");
    EXPECT_EQ(desk::SmenaColumnText("2", "Иванов"), "2 Иванов");
}

}  // namespace
