/*
 * Checks the calculations behind the printed forms in memory, without a journal, templates or
 * pages. The first tests cover how a test's minutes are divided into pages and strips; the others
 * ask for values by field or column name, as a template would. In those lookups an unknown name, a
 * missing value or a row out of range has to give a text, often an empty one, and never a failure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "journal/Users.h"
#include "journal/VU45Proxy.h"
#include "reports/PrintValues.h"

using namespace reports;

namespace {

TEST(PagePlan, FollowsTheStripLength)
{
    // With a strip length in force, page 1 takes one strip and later pages three: for a last
    // minute of 80 in tens, (80 - 10) / 30 + 2 = 4 in whole numbers, and for 180 it is 5 + 2 = 7.
    // A length of 0 or -1, or one beyond the test, gives a single strip of the rounded last minute
    // plus 1: 79.4 gives 80, 80.5 gives 81 and 81.5 gives 83. A comments page adds one.
    struct TCase {
        const char* Label;
        int Delimeter;
        bool Samples;
        double Last;
        bool CommentsPage;
        int Pages;
        double Strip;
    } const cases[] = {
        {"no samples: one page", 10, false, 0, false, 1, 0},
        {"no samples, comments page", 10, false, 0, true, 2, 0},
        {"10 minutes, last at 80", 10, true, 80, false, 4, 10},
        {"10 minutes, last at 80, comments page", 10, true, 80, true, 5, 10},
        {"strip equal to the test", 10, true, 10, false, 2, 10},
        {"-1: one strip, 80 rounds to 80", -1, true, 80, false, 1, 81},
        {"0: one strip", 0, true, 79.4, false, 1, 80},
        {"half rounds to even", 0, true, 80.5, false, 1, 81},
        {"half rounds to even, odd", 0, true, 81.5, false, 1, 83},
        {"beyond the test", 120, true, 90, false, 1, 91},
        {"three hours in tens", 10, true, 180, false, 7, 10},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Label);
        const TPagePlan plan = PlanPages(item.Delimeter, item.Samples, item.Last, item.CommentsPage);
        EXPECT_EQ(plan.PageCount, item.Pages);
        // Exact comparison of doubles is fine here, as the expected lengths are whole numbers.
        EXPECT_EQ(plan.StripLength, item.Strip);
        EXPECT_EQ(plan.HasChart, item.Samples);
    }
}

TEST(PagePlan, StripsTakeTheirMinutesAndStopWhenAllIsDrawn)
{
    // A sample every minute from 0 to 80, head block points every 5.
    std::vector<double> samples, head;
    // One sample a minute from 0 makes a sample's index equal to its minute, so the ranges below
    // can be read as minutes.
    for (int minute = 0; minute <= 80; ++minute)
        samples.push_back(minute);
    for (int minute = 0; minute <= 80; minute += 5)
        head.push_back(minute);
    const TPagePlan plan = PlanPages(10, true, 80, false);
    const std::vector<TStrip> strips = PlanStrips(plan, samples, head, {});

    // First and End form a half-open range, and Limit is exclusive too: the sample at minute 10
    // belongs to the second strip. Index is 0 on page 1 and 1 to 3 on later pages.
    struct TExpected {
        int Page, Index;
        double Limit;
        std::size_t First, End;
    } const expected[] = {
        {1, 0, 10, 0, 10},                                           // page 1: below minute 10
        {2, 1, 20, 10, 20}, {2, 2, 30, 20, 30}, {2, 3, 40, 30, 40},  // page 2
        {3, 1, 50, 40, 50}, {3, 2, 60, 50, 60}, {3, 3, 70, 60, 70},  // page 3
        {4, 1, 80, 70, 80}, {4, 2, 90, 80, 81},                      // page 4: the rest, then stop
    };
    // Fatal, because the loop uses the same index for both lists. Page 4 has room for a third
    // strip, but the sample at 80 is the last, so nine are expected.
    ASSERT_EQ(strips.size(), std::size(expected));
    for (std::size_t i = 0; i < strips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strips[i].Page, expected[i].Page);
        EXPECT_EQ(strips[i].Index, expected[i].Index);
        EXPECT_EQ(strips[i].Limit, expected[i].Limit);
        EXPECT_EQ(strips[i].SampleBegin, expected[i].First);
        EXPECT_EQ(strips[i].SampleEnd, expected[i].End);
    }
    // The head points run out together with the samples: the last strip ends at 17, their full
    // number.
    EXPECT_EQ(strips.back().HeadEnd, head.size());
    EXPECT_EQ(strips[1].HeadBegin, 2u);  // minutes 0 and 5 on page 1

    // No samples means no strips at all, not one empty strip.
    EXPECT_TRUE(PlanStrips(PlanPages(10, false, 0, false), {}, {}, {}).empty());
}

// Makes a record from stored field texts alone. Fields that aren't listed stay unset, which is how
// the tests below get their missing values.
std::unique_ptr<journal::TVU45Proxy> Record(const std::vector<std::pair<std::string, std::string>>& fields)
{
    auto record = std::make_unique<journal::TVU45Proxy>();
    for (const auto& [name, value] : fields)
        record->SetStoredValue(name, value);
    return record;
}

TEST(PrintValues, RecordFieldsAsTheCertificateShowsThem)
{
    auto stored = Record({{"TimeZO", "125000"}, {"TrainNumber", "2417"}, {"Way", "3"}});
    journal::TVU45Proxy& record = *stored;
    auto comment = std::make_unique<journal::TComment>();
    comment->Text = "первый";
    record.Comments.Add(std::move(comment));
    comment = std::make_unique<journal::TComment>();
    comment->Text = "второй";
    record.Comments.Add(std::move(comment));

    // Record is a plain pointer, so the record has to outlive the print object; here stored owns
    // it to the end of the test.
    TRecordPrint print;
    print.Record = &record;
    print.Page = 2;
    print.PageCount = 5;
    // The two flags change only the Comments rows. The comments are joined with a semicolon and a
    // space, and the field is left empty when they get a page of their own.
    struct TCase {
        const char* Field;
        bool Comments, NewPage;
        const char* Expected;
    } const cases[] = {
        {"TimeZO", false, false, "2 мин 05 сек"},
        {"TrainNumber", false, false, "2417"},
        {"Page", false, false, "2"},
        {"PageCount", false, false, "5"},
        {"Comments", true, false, "первый; второй"},
        {"Comments", true, true, ""},   // on their own page instead
        {"Comments", false, false, ""},
        {"NoSuchField", false, false, ""},
        {"EndVagon", false, false, ""},  // NULL in the journal
    };
    // One print object serves every case, so a value must follow the flags as they are at the
    // moment of the call.
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Field);
        print.PrintComments = item.Comments;
        print.PrintCommentsNewPage = item.NewPage;
        EXPECT_EQ(print.RecordValue(item.Field), item.Expected);
    }
}

TEST(PrintValues, TimeZOText)
{
    // A negative count is no time at all (-1 stands for none), never
    // "0 мин -5 сек".
    const std::pair<const char*, const char*> cases[] = {
        {"125000", "2 мин 05 сек"}, {"", "0 мин 00 сек"},         {"abc", "0 мин 00 сек"},
        {"59999", "0 мин 59 сек"},  {"3600000", "60 мин 00 сек"}, {"12.5", "0 мин 00 сек"},
        {"99999999999999999999", "0 мин 00 сек"}, {"-1", "0 мин 00 сек"}, {"-5000", "0 мин 00 сек"},
    };
    for (const auto& [text, expected] : cases) {
        const auto record = Record({{"TimeZO", text}});
        TRecordPrint print;
        print.Record = record.get();
        EXPECT_EQ(print.RecordValue("TimeZO"), expected) << text;
    }
}

TEST(PrintValues, OtherColumnOfThePressureTable)
{
    // The column is addressed by row number, each row having its own fixed content. Most labels
    // stay when the value is missing, with blanks in its place, but a density with neither half
    // prints nothing. One stroke prints alone under the short label, whichever field holds it; two
    // are joined by a slash under the longer one. The middle wagons take rows 18 to 23, and only
    // the first has a label.
    struct TCase {
        const char* Label;
        std::vector<std::pair<std::string, std::string>> Fields;
        int Row;
        const char* Expected;
    } const cases[] = {
        {"composition", {{"Composit", "45"}}, 0, "K - 45%"},
        {"composition empty", {}, 0, "K -    %"},
        {"end pressure", {{"PressureEnd", "0,5"}}, 6, "ДПВ - 0,5 МПа"},
        {"end pressure empty", {}, 6, "ДПВ -    МПа"},
        {"release time", {{"TimeLeft", "31"}}, 9, "ВО2ХВ - 31 сек"},
        {"release time empty", {}, 9, "ВО2ХВ -   сек"},
        {"density heading", {}, 11, "Плотность ВОКТ"},
        {"density", {{"DensityGo", "120"}, {"DensityBrake", "95"}}, 12, " 120/95 сек"},
        {"density half", {{"DensityGo", "120"}}, 12, " 120/ сек"},
        {"density empty", {}, 12, ""},
        {"inspector heading", {}, 13, "ХВ осмоторщик"},
        {"inspector", {{"EndInspector", "Петров"}}, 14, "Петров"},
        {"strokes 60 and empty", {{"ExitShtok", "60"}}, 17, "ТЦПВ - 60 мм"},
        {"strokes empty and 70", {{"ExitShtok2", "70"}}, 17, "ТЦПВ - 70 мм"},
        {"strokes 60 and 70", {{"ExitShtok", "60"}, {"ExitShtok2", "70"}}, 17, "ТЦПВТР - 60/70 мм"},
        {"no strokes", {}, 17, "ТЦПВ -   мм"},
        {"middle wagon", {{"MiddleVagon1", "5512"}}, 18, "Встр 5512"},
        {"middle wagon empty", {}, 18, "Встр"},
        {"middle wagon 2", {{"MiddleVagon2", "77"}}, 19, "77"},
        {"middle wagon 6", {{"MiddleVagon6", "88"}}, 23, "88"},
        {"a row without other data", {{"Composit", "45"}}, 5, ""},
        {"past the column", {{"Composit", "45"}}, 24, ""},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Label);
        // A new record for each case keeps the fields of one from showing up in the next.
        const auto record = Record(item.Fields);
        TRecordPrint print;
        print.Record = record.get();
        EXPECT_EQ(print.TableValue(item.Row, "Other"), item.Expected);
    }
}

TEST(PrintValues, PressureTableRowsAreKeyedOnTheRow)
{
    journal::TVU45Proxy record;
    // The three texts are the pressure, then the values that come back as Os and PressOs.
    record.LoadTableRow({"3,0", "40", "120"});
    record.LoadTableRow({"6,0", "12", "72"});
    record.LoadTableRow({"6,0", "99", "99"});  // a second row of one pressure: the first counts
    TRecordPrint print;
    print.Record = &record;
    // The axis decides which row shows which pressure. 5,0 is listed on purpose without a loaded
    // row.
    print.PressAxis = {"3,0", "5,0", "6,0"};
    record.SetStoredValue("Composit", "45");

    // Only six pressures at the demo station: still 24 rows, so the other
    // data down to the middle wagons has its lines.
    EXPECT_EQ(print.TableRows(), kMinTableRows);
    // Lengthens the list past the minimum, where its own size must count, then the later resize
    // cuts it back to the first three pressures.
    print.PressAxis.resize(30, "7,0");
    EXPECT_EQ(print.TableRows(), 30);
    print.PressAxis.resize(3);

    // Asked in any order, a row answers for its own pressure.
    EXPECT_EQ(print.TableValue(2, "Os"), "12");
    EXPECT_EQ(print.TableValue(0, "PressOs"), "120");
    EXPECT_EQ(print.TableValue(2, "Press"), "6,0");
    EXPECT_EQ(print.TableValue(2, "PressOs"), "72");
    EXPECT_EQ(print.TableValue(1, "Os"), "");       // 5,0 has no row
    EXPECT_EQ(print.TableValue(10, "Press"), "");   // blank rows past the list
    EXPECT_EQ(print.TableValue(10, "Os"), "");
    // The other data goes by the row number alone, so it doesn't depend on the pressure in that
    // row.
    EXPECT_EQ(print.TableValue(0, "Other"), "K - 45%");
    EXPECT_EQ(print.TableValue(0, "Nonsense"), "");
    EXPECT_EQ(print.TableValue(-1, "Press"), "");
}

TEST(PrintValues, LoginLog)
{
    journal::TMonitorList list;
    list.FirstDay = "01.12.2026";
    list.LastDay = "16.12.2026";
    auto login = std::make_unique<journal::TUserMonitor>();
    login->LogIn = "2026-12-16 08:00:00";
    login->LogOut = "2026-12-16 09:35:00";
    list.Add(std::move(login));
    // The period's days are passed on as they were entered; a name that is neither end of the
    // period gives nothing.
    EXPECT_EQ(MonitoringHeaderValue(list, "dBegin"), "01.12.2026");
    EXPECT_EQ(MonitoringHeaderValue(list, "dEnd"), "16.12.2026");
    EXPECT_EQ(MonitoringHeaderValue(list, "dMiddle"), "");
    // Compared with the item's own methods, so the log can't drift from the format used there.
    EXPECT_EQ(MonitoringValue(list, 0, "LogIn"), list.Item(0)->LogInText());
    EXPECT_EQ(MonitoringValue(list, 0, "TimeWork"), list.Item(0)->WorkTime());
    EXPECT_EQ(MonitoringValue(list, 0, "FIO"), list.Item(0)->User->ShortName());
    // The list holds one login, so index 1 is the first one past its end.
    EXPECT_EQ(MonitoringValue(list, 1, "FIO"), "");
    EXPECT_EQ(MonitoringValue(list, 0, "Password"), "");
}

}  // namespace
