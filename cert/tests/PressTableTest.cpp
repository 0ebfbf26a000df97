// The pressure table: typing axle counts, the totals row and the rows that go
// into the certificate.
#include "cert/PressTable.h"

#include "journal/VU45Proxy.h"

#include <gtest/gtest.h>

namespace cert {
namespace {

class PressTableTest : public ::testing::Test {
protected:
    TPressTable table{{"5,5", "6", "7,5", "нет"}};

    void ExpectRow(int row, int count, const std::string& axles, const std::string& pressing) {
        EXPECT_EQ(table.Row(row).Count, count);
        EXPECT_EQ(table.Row(row).Axles, axles);
        EXPECT_EQ(table.Row(row).Pressing, pressing);
    }
};

TEST_F(PressTableTest, RowsFromTheSettings) {
    ASSERT_EQ(table.RowCount(), 4);
    const double perAxle[] = {5.5, 6, 7.5, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(table.Row(i).PressPerAxle, perAxle[i]);
        ExpectRow(i, -1, "", "");
    }
    EXPECT_EQ(table.Row(4).Press, "");  // outside the table
    EXPECT_EQ(table.Row(-1).Count, -1);
}

TEST_F(PressTableTest, TypingAnAxleCount) {
    // Each step is one text the cell editor reports, as it reports every key.
    const struct {
        bool Begin;
        const char* Text;
        bool Changed;
        int Count;
        const char* Axles;
        const char* Pressing;
    } steps[] = {
        {true, "1", true, 1, "1", "5"},  // 5.5 with the fraction dropped
        {false, "12", true, 12, "12", "66"},
        {true, "0", false, 12, "12", "66"},  // not a positive number: the count is put back
        {true, "12x", false, 12, "12", "66"},
        {true, "", false, -1, "", ""},  // clearing the cell removes the count
        {true, "0", false, -1, "", ""},
        {false, "7", true, 7, "7", "38"},
        {true, "", false, -1, "", ""},
        {false, "0", false, 7, "7", "38"},  // the count when the editor opened comes back
        {true, "99999999999", false, 7, "7", "38"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string("'") + s.Text + "'");
        if (s.Begin)
            table.BeginEdit(0);
        EXPECT_EQ(table.SetEditText(0, s.Text), s.Changed);
        ExpectRow(0, s.Count, s.Axles, s.Pressing);
    }
    EXPECT_FALSE(table.SetEditText(4, "12"));
    EXPECT_FALSE(table.SetEditText(-1, "12"));
}

TEST_F(PressTableTest, TotalsDropTheFractionOfEachRow) {
    EXPECT_EQ(table.Totals("", "").AllEnterOs, "");
    EXPECT_EQ(table.Totals("", "").AllPress, "");
    EXPECT_TRUE(table.Totals("", "").AxlesOk);
    EXPECT_TRUE(table.Totals("", "").PressOk);

    table.SetEditText(0, "12");  // 66
    table.SetEditText(2, "3");   // 22.5 -> 22
    table.SetEditText(3, "8");   // an entry that is not a number presses 0
    const struct {
        const char* AllOs;
        const char* ForMultip;
        bool AxlesOk;
        bool PressOk;
    } cases[] = {
        {"23", "88", true, true}, {"22", "88", false, true}, {"", "", false, true},
        {"23", "89", true, false}, {"23", "x", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.AllOs) + " / " + c.ForMultip);
        const TPressTotals t = table.Totals(c.AllOs, c.ForMultip);
        EXPECT_EQ(t.AllEnterOs, "23");
        EXPECT_EQ(t.AllPress, "88");
        EXPECT_EQ(t.AxlesOk, c.AxlesOk);
        EXPECT_EQ(t.PressOk, c.PressOk);
    }
    table.Reset();
    for (int i = 0; i < table.RowCount(); ++i)
        ExpectRow(i, -1, "", "");
}

TEST_F(PressTableTest, StoredRowsShownAndStored) {
    table.Load({{"5,5", "12", "66"}, {"9", "3", "27"}, {"6", "x", "?"}, {"5.5", "1", "5"}, {"5,5", "2", "11"}});
    ExpectRow(0, 2, "2", "11");  // the later of two equal rows is what shows
    ExpectRow(1, -1, "x", "?");
    ExpectRow(2, -1, "", "");
    const auto rows = table.RowsToStore();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].PressOs, "5,5");
    EXPECT_EQ(rows[0].EnterOs, "2");
    EXPECT_EQ(rows[0].PressBlock, "11");
    EXPECT_EQ(rows[1].PressOs, "6");
    EXPECT_EQ(table.Totals("2", "").AllEnterOs, "2");  // "x" gives no count
}

TEST_F(PressTableTest, OnlyTypedRowsAreStored) {
    table.SetEditText(1, "10");
    table.SetEditText(2, "4");
    table.SetEditText(2, "");
    const auto rows = table.RowsToStore();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PressOs, "6");
    EXPECT_EQ(rows[0].EnterOs, "10");
    EXPECT_EQ(rows[0].PressBlock, "60");
}

TEST(PressRowLookupTest, FirstRowWithTheSameText) {
    const std::vector<journal::TVU45TableRow> rows = {{"5,5", "12", "66"}, {"6", "1", "6"}, {"5,5", "2", "11"}};
    ASSERT_NE(FindRowByPressText(rows, "5,5"), nullptr);
    EXPECT_EQ(FindRowByPressText(rows, "5,5")->EnterOs, "12");
    EXPECT_EQ(FindRowByPressText(rows, "6")->PressBlock, "6");
    EXPECT_EQ(FindRowByPressText(rows, "5.5"), nullptr);  // the text, not the number
    EXPECT_EQ(FindRowByPressText(rows, ""), nullptr);
}

}  // namespace
}  // namespace cert
