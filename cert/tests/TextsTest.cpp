// Texts of the journal page and the printed certificate.
#include "cert/Texts.h"

#include "journal/VU45Proxy.h"

#include <gtest/gtest.h>

namespace cert {
namespace {

// Checks the wording built from stored values for display and for the printed certificate. The
// first cases cover single pieces: the release time, the stroke pair and the list of findings. The
// last one asks PrintOtherText for numbered rows of a filled, an empty and a partly filled record,
// where such pieces come together. Spaces inside the expected texts are part of the result,
// because a missing value leaves a gap while its label and unit stay.
TEST(TextsTest, TimeZO) {
    const struct {
        const char* Stored;
        const char* Text;
    } cases[] = {
        {"125000", "2 мин 05 сек"},  {" 125000 ", "2 мин 05 сек"}, {"0", "0 мин 00 сек"},
        {"999", "0 мин 00 сек"},     {"59999", "0 мин 59 сек"},    {"60000", "1 мин 00 сек"},
        {"3600000", "60 мин 00 сек"}, {"-1", "0 мин 00 сек"},      {"-5000", "0 мин 00 сек"},
        {"", "0 мин 00 сек"},        {"долго", "0 мин 00 сек"},    {"125000,5", "0 мин 00 сек"},
        {"99999999999999999999", "0 мин 00 сек"},
        {"9000000000000", "150000000 мин 00 сек"},
    };
    // The value is in milliseconds: 125000 is 125 s, or 2 min 05 s. Part seconds are cut, so 59999
    // shows 59, and minutes do not turn into hours. Negative, unreadable or overflowing input
    // shows zero time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        EXPECT_EQ(TimeZOText(std::string_view(c.Stored)), c.Text);
    }
    // The same wording must come from the overload that takes a number instead of a text.
    EXPECT_EQ(TimeZOText(125000LL), "2 мин 05 сек");
}

TEST(TextsTest, Strokes) {
    const struct {
        const char *First, *Second, *Printed, *Label, *Shown;
    } cases[] = {
        {"60", "70", "ТЦПВТР - 60/70 мм", "ТЦПВТР:", "60 / 70"},
        {"60", "", "ТЦПВ - 60 мм", "ТЦПВ:", "60"},
        {"", "70", "ТЦПВ - 70 мм", "ТЦПВ:", "70"},
        {"", "", "ТЦПВ -   мм", "ТЦПВ:", ""},
    };
    // Two strokes change the label as well as the text. With only one, it does not matter which
    // field holds it: "60" first and "70" second both use the short label.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.First) + "/" + c.Second);
        EXPECT_EQ(StrokesPrintText(c.First, c.Second), c.Printed);
        const TStrokesShown shown = StrokesShown(c.First, c.Second);
        EXPECT_EQ(shown.Label, c.Label);
        EXPECT_EQ(shown.Text, c.Shown);
    }
}

TEST(TextsTest, Faults) {
    const struct {
        const char* Aching;
        std::vector<std::string> Items;
    } cases[] = {
        {"", {}},
        {"ЧТ5;ЧТ12;", {"ЧТ5", "ЧТ12"}},
        {"ЧТ5;ЧТ12", {"ЧТ5", "ЧТ12"}},  // the last finding without its ";" is kept
        {"ЧТ5, ЧТ6;", {"ЧТ5, ЧТ6"}},    // only ";" separates
        {";", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Aching);
        // A ";" ends a finding, so a trailing one adds no empty item. A lone ";" still ends one
        // empty finding, and since Passed depends on the item count, that certificate does not
        // pass.
        const TFaultVerdict v = FaultVerdict(c.Aching);
        EXPECT_EQ(v.Items, c.Items);
        EXPECT_EQ(v.Passed, c.Items.empty());
        EXPECT_EQ(v.Hint, c.Items.empty() ? "Неисправностей не выявлено" : "Выявлены неисправности");
    }
}

TEST(TextsTest, PrintedColumnOfOtherData) {
    journal::TVU45Proxy full;
    full.SetUnit(1);
    const std::pair<const char*, const char*> fields[] = {
        {"Composit", "30"},      {"PressureEnd", "0,45"},   {"TimeLeft", "40"},       {"DensityGo", "35"},
        {"DensityBrake", ">90"}, {"EndInspector", "Петров"}, {"ExitShtok", "60"},     {"ExitShtok2", "70"},
        {"MiddleVagon1", "11111111"}, {"MiddleVagon2", "22222222"}, {"MiddleVagon6", "66666666"},
    };
    // The expected rows rely on these values being in the record, so a refused one stops the case
    // here.
    for (const auto& [name, value] : fields)
        ASSERT_TRUE(full.SetFieldText(name, value));
    journal::TVU45Proxy empty;

    const struct {
        int Row;
        const char* Full;
        const char* Empty;
    } rows[] = {
        {0, "K - 30%", "K -    %"},
        {1, "", ""},
        {6, "ДПВ - 0,45 МПа", "ДПВ -    МПа"},
        {9, "ВО2ХВ - 40 сек", "ВО2ХВ -   сек"},
        {11, "Плотность ВОКТ", "Плотность ВОКТ"},
        {12, " 35/>90 сек", ""},
        {13, "ХВ осмоторщик", "ХВ осмоторщик"},
        {14, "Петров", ""},
        {17, "ТЦПВТР - 60/70 мм", "ТЦПВ -   мм"},
        {18, "Встр 11111111", "Встр"},
        {19, "22222222", ""},
        {20, "", ""},
        {23, "66666666", ""},
        {24, "", ""},
        {-1, "", ""},
    };
    // Rows 18 to 23 hold the six wagon numbers in order, with the label only on the first; the
    // unset third leaves row 20 empty. Row numbers outside the column, such as -1 and 24, give an
    // empty text.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Row);
        EXPECT_EQ(PrintOtherText(full, r.Row), r.Full);
        EXPECT_EQ(PrintOtherText(empty, r.Row), r.Empty);
    }
    journal::TVU45Proxy brakeOnly;
    brakeOnly.SetFieldText("DensityBrake", "40");
    // One density is enough to print the row: the slash and unit stay and the missing first value
    // is left blank. Only when both are missing is row 12 empty.
    EXPECT_EQ(PrintOtherText(brakeOnly, 12), " /40 сек");
}

}  // namespace
}  // namespace cert
