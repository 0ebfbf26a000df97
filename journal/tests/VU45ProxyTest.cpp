// The certificate in memory: stored and shown forms, blob texts, comments.
#include "journal/VU45Proxy.h"

#include "app/Vocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace journal {
namespace {

// Exercises the certificate in memory, without a database. TVU45Proxy turns entered text into a
// stored value and that into shown text; SetStoredValue feeds it values as a journal holds them,
// bypassing the checks on entry. The blob functions turn curve samples and pressure series into
// text and back, with the general functions in app as the reference for their results.
// TCommentList holds the comments, whose own flags tell what was changed or deleted.
TEST(VU45ProxyTest, FieldSetOrderAndKinds) {
    TVU45Proxy r;
    ASSERT_EQ(r.FieldCount(), 41);
    EXPECT_EQ(r.GetField(0).Name, "MiddleVagon1");
    EXPECT_EQ(r.GetField(5).Name, "MiddleVagon6");
    EXPECT_EQ(r.GetField(21).Name, "DatePresentTrain");
    EXPECT_EQ(r.GetField(21).Kind, fkDate);
    EXPECT_EQ(r.GetField(22).Kind, fkTime);
    EXPECT_EQ(r.GetField(31).Kind, fkPressure);
    EXPECT_EQ(r.GetField(40).Name, "EndInspector");
    EXPECT_EQ(r.GetField(41).Name, "");
    EXPECT_EQ(r.FieldIndex("datepresenttrain"), 21);  // names without regard to case
}

// One entry typed in the given unit, the value it must store and the text shown for it in that
// same unit.
struct FormCase {
    const char* Field;
    int Unit;
    const char* Entered;
    // No value stands for NULL, which is distinct from a stored empty text.
    std::optional<std::string> Stored;
    const char* Shown;
};

TEST(VU45ProxyTest, StoredAndShownForms) {
    // Pressures are stored in unit 0 with one decimal and a comma. In unit 1 the entry "0,52" is
    // multiplied by 10 and stored as "5,2"; in unit 2 "5,25" is only rounded to "5,3". Blank input
    // stores NULL, whereas text that is no number stores an empty string.
    const FormCase cases[] = {
        {"PressureEnd", 0, "", std::nullopt, ""},
        {"PressureEnd", 0, "   ", std::nullopt, ""},
        {"PressureEnd", 0, "0", std::string(""), ""},  // below 0.001: empty text, not NULL
        {"PressureGo", 0, "5,2", std::string("5,2"), "5,2"},
        {"PressureGo", 0, "5.2", std::string("5,2"), "5,2"},
        {"PressureGo", 1, "0,52", std::string("5,2"), "0,52"},
        {"PressureGo", 2, "5,25", std::string("5,3"), "5,3"},
        {"StepOfBreak", 0, "много", std::string(""), ""},
        {"DatePresentTrain", 0, "05.03.2017", std::string("2017-03-05"), "05.03.2017"},
        {"DatePresentTrain", 0, "5.3.2017", std::string("2017-03-05"), "05.03.2017"},
        {"TimeBeginWork", 0, "8:05", std::string("8:05"), "08:05"},
        {"TrainNumber", 0, "Поезд 2001", std::string("Поезд 2001"), "Поезд 2001"},
        {"TrainNumber", 0, " \t", std::nullopt, ""},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " '" + c.Entered + "'");
        TVU45Proxy r;
        // Comes before the entry, because the unit decides how the typed number is converted for
        // storage.
        r.SetUnit(c.Unit);
        ASSERT_TRUE(r.SetFieldText(c.Field, c.Entered));
        const TField f = r.GetField(r.FieldIndex(c.Field));
        EXPECT_EQ(f.Value, c.Stored);
        // Also holds for blank entries, which store NULL.
        EXPECT_TRUE(f.Modified);
        EXPECT_EQ(r.FieldText(c.Field), c.Shown);
    }
}

TEST(VU45ProxyTest, PressureShownInTheRecordsUnit) {
    TVU45Proxy r;
    r.SetFieldText("PressureGo", "5,2");
    // Changing the unit after entry affects only the shown text: the stored 5,2 divided by 10
    // gives 0,52.
    r.SetUnit(1);
    EXPECT_EQ(r.FieldText("PressureGo"), "0,52");
    EXPECT_EQ(r.GetField(30).Unit, 1);
    EXPECT_EQ(r.GetField(7).Unit, 0);  // only pressure fields carry the unit
}

TEST(VU45ProxyTest, RejectedInputChangesNothing) {
    TVU45Proxy r;
    r.SetFieldText("DatePresentTrain", "05.03.2017");
    // Entering the valid date set the mark. It is cleared here so that a mark found later could
    // come only from a rejected entry.
    r.ClearModified();
    // February has no 31st, the year needs four digits, and the stored form with dashes is not
    // accepted as input.
    for (const char* bad : {"31.02.2017", "2017-03-05", "вчера", "05.03.17"})
        EXPECT_FALSE(r.SetFieldText("DatePresentTrain", bad)) << bad;
    EXPECT_EQ(r.FieldText("DatePresentTrain"), "05.03.2017");
    EXPECT_FALSE(r.GetField(21).Modified);
    EXPECT_FALSE(r.SetFieldText("NoSuchField", "1"));
    EXPECT_FALSE(r.SetFieldText(41, "1"));
    EXPECT_EQ(r.FieldText("NoSuchField"), "");
}

TEST(VU45ProxyTest, StoredValuesThatDoNotParseAreShownAsStored) {
    TVU45Proxy r;
    // Stored values are taken without parsing, so an unreadable one stays visible as it is and
    // does not count as an edit.
    r.SetStoredValue("DatePresentTrain", std::string("2017/03/05"));
    r.SetStoredValue("TimeBeginWork", std::string("около восьми"));
    EXPECT_EQ(r.FieldText("DatePresentTrain"), "2017/03/05");
    EXPECT_EQ(r.FieldText("TimeBeginWork"), "около восьми");
    EXPECT_FALSE(r.GetField(21).Modified);
}

TEST(VU45ProxyTest, NumbersFromFields) {
    TVU45Proxy r;
    // Signs around the digits are ignored, as in ">12" and "15'". Both an empty field and one
    // without a number give -1, so the two cannot be told apart by the result.
    const std::pair<const char*, int64_t> cases[] = {{"12", 12}, {">12", 12}, {"15'", 15}, {"x", -1}, {"", -1}};
    for (const auto& [text, value] : cases) {
        r.SetFieldText("AllOs", text);
        EXPECT_EQ(r.FieldInteger("AllOs"), value) << text;
    }
    r.SetFieldText("Bulk", "1234,5");
    EXPECT_DOUBLE_EQ(r.FieldNumber("Bulk"), 1234.5);
    r.SetFieldText("Bulk", "тяжёлый");
    EXPECT_DOUBLE_EQ(r.FieldNumber("Bulk"), -1);
}

TEST(VU45ProxyTest, TestMinutesAcrossMidnight) {
    TVU45Proxy r;
    EXPECT_EQ(r.TestMinutes(), 0);
    r.SetFieldText("DateBeginWork", "05.03.2017");
    r.SetFieldText("TimeBeginWork", "23:50");
    // With the end still missing the result is 0, the same as for an empty record.
    EXPECT_EQ(r.TestMinutes(), 0);
    r.SetFieldText("DateEndWork", "06.03.2017");
    r.SetFieldText("TimeEndWork", "00:10");
    // 10 minutes up to midnight and 10 after it. The dates are needed here, as the times alone
    // would run backwards.
    EXPECT_EQ(r.TestMinutes(), 20);
}

TEST(VU45ProxyTest, ClearEmptiesEverything) {
    TVU45Proxy r(5);
    r.SetFieldText("Way", "1");
    r.AddSample({});
    r.AddTableRow("3,5", "4", "14");
    r.BlockSeries(0)->push_back({});
    r.Comments.Add(std::make_unique<TComment>());
    r.Clear();
    EXPECT_EQ(r.ID, -1);
    EXPECT_EQ(r.FieldText("Way"), "");
    EXPECT_EQ(r.SampleCount(), 0);
    EXPECT_EQ(r.TableRowCount(), 0);
    // Clear empties the series but keeps it reachable, while an index without a series, such as 2
    // below, gives a null pointer.
    EXPECT_TRUE(r.BlockSeries(0)->empty());
    EXPECT_EQ(r.Comments.Count(), 0);
    EXPECT_EQ(r.BlockSeries(2), nullptr);
}

TEST(VU45ProxyTest, TableRowsByPressing) {
    TVU45Proxy r;
    r.AddTableRow("3,5", "4", "14");
    r.AddTableRow("5.5", "12", "66");
    EXPECT_TRUE(r.TableChanged);
    // Rows are found by numeric value, not by text: "5.5" was entered and "5,50" finds it. A key
    // that is no number finds nothing.
    ASSERT_NE(r.FindTableRowByPress("5,50"), nullptr);
    EXPECT_EQ(r.FindTableRowByPress("5,50")->EnterOs, "12");
    EXPECT_EQ(r.FindTableRowByPress("6"), nullptr);
    EXPECT_EQ(r.FindTableRowByPress("пусто"), nullptr);
}

TEST(BlobTextTest, SamplesWrittenWithCommaReadWithEither) {
    const std::vector<TCurveSample> samples = {{3, 1.25, 5.1, 7.9, 0, "label"}, {255, 2, 0, 0, 12.5, ""}};
    const std::string text = SamplesText(samples);
    // Members are separated by "*" and samples by ";", with two decimals for everything but the
    // code. An empty label still leaves its separator, hence the final "*".
    EXPECT_EQ(text, "3*1,25*5,10*7,90*0,00*label;255*2,00*0,00*0,00*12,50*");
    const auto back = ParseSamples("3*1.25*5,10*7.9*0*label;255*2*0*0*12,5*");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Code, 3);
    EXPECT_DOUBLE_EQ(back[0].Time, 1.25);
    EXPECT_DOUBLE_EQ(back[0].PressureNM, 7.9);
    EXPECT_EQ(back[0].Label, "label");
    EXPECT_DOUBLE_EQ(back[1].Flow, 12.5);
}

// The blob texts write numbers without the general formatter; stored
// journals and other readers expect exactly what it writes.
TEST(BlobTextTest, NumbersWrittenExactlyAsTheGeneralFormatterWrites) {
    // Values where rounding to two decimals easily goes astray: halves such as 1.005 and 2.675
    // that binary cannot hold exactly, negative results that round to zero, very large numbers,
    // infinity and NaN.
    std::vector<double> values = {0,      -0.0,    0.005,  -0.005,  0.015,   1.005,    2.675,    -2.675,
                                  0.0049, -0.0049, 99.995, 123.456, -1e-300, 1e12 + .5, 9.99e12, 1.5e13,
                                  -3e15,  1e300,   std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(45);
    std::uniform_real_distribution<double> small(-50, 500);
    for (int i = 0; i < 20000; ++i)
        values.push_back(small(random));
    // The step is 0.005, and i % 3 moves the value down, not at all or up by 1e-12: i = 3 gives
    // just under 0.015, i = 1 exactly 0.005 and i = 5 just over 0.025.
    for (int i = 0; i < 2000; ++i)  // every hundredth and its neighbours near a half
        values.push_back(i / 200.0 + (i % 3 - 1) * 1e-12);
    for (double v : values) {
        // One value is tried in several forms, so both signs and other magnitudes pass through
        // each writer.
        const TCurveSample sample{7, v, -v, v / 3, v * 7, "м"};
        ASSERT_EQ(SamplesText({sample}), app::PointText(7, v, -v, v / 3, v * 7, "м")) << v;
        ASSERT_EQ(SeriesText({{v, -v}}), app::PairText(v, -v)) << v;
    }
}

// The blob reader takes a quick path for what this program writes; every
// member must still read exactly as the general reader reads it.
TEST(BlobTextTest, MembersReadExactlyAsTheGeneralReaderReadsThem) {
    // Mixes plain numbers with forms a quick path could misread: a missing digit on either side of
    // the separator, signs, blanks, exponents, two separators, and more digits than a double or an
    // integer can hold.
    const char* const members[] = {"1,25", "-0,00", "5.", "5,", ",5", ".5", "+1,5", " 2,5", "2,5 ", "1e3", "1,2.3",
                                   "1,2,3", "-", "", "абв", "0007,10", "--1", "-12,5",
                                   "123456789012345678901234567890,5", "1e400", "99999999999999999999,99"};
    for (const char* member : members) {
        SCOPED_TRACE(member);
        const std::string text = std::string(member) + "*" + member;
        const auto series = ParseSeries(text);
        ASSERT_EQ(series.size(), 1u);
        const double expected = app::ParseFloat(member, 0);
        EXPECT_EQ(series[0].Time, expected);
        // Needed besides the comparison above, because -0.0 and 0.0 compare equal.
        EXPECT_EQ(std::signbit(series[0].Time), std::signbit(expected));
        const auto samples = ParseSamples(std::string(member) + "*" + member + "*1*2*3*метка");
        ASSERT_EQ(samples.size(), 1u);
        const auto code = app::TryParseInt(member);
        // An unreadable code becomes -1. An unreadable time also gives -1 in a sample, but 0 in a
        // series.
        EXPECT_EQ(samples[0].Code, code ? int(*code) : -1);
        EXPECT_EQ(samples[0].Time, app::ParseFloat(member, -1));
        EXPECT_EQ(samples[0].Label, "метка");
    }
}

TEST(BlobTextTest, GarbageTakesTheDefaults) {
    // Only the first five separators count, so the label keeps its own asterisks. The empty pieces
    // after the last ";" produce no samples, which leaves two.
    const auto samples = ParseSamples("x*1,0*абв*2*3*метка*с*звёздочкой;7*1;;");
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].Code, -1);
    EXPECT_DOUBLE_EQ(samples[0].Time, 1.0);
    EXPECT_DOUBLE_EQ(samples[0].Pressure, -1);
    EXPECT_EQ(samples[0].Label, "метка*с*звёздочкой");
    EXPECT_EQ(samples[1].Code, 7);
    EXPECT_DOUBLE_EQ(samples[1].Time, 1.0);
    EXPECT_DOUBLE_EQ(samples[1].Pressure, 0);  // missing members keep their defaults
    EXPECT_TRUE(ParseSamples("").empty());

    // In a series an unreadable time becomes 0, and a piece without "*" is taken as a time alone.
    const auto series = ParseSeries("1,5*5,1;плохо*4;2");
    ASSERT_EQ(series.size(), 3u);
    EXPECT_DOUBLE_EQ(series[0].Pressure, 5.1);
    EXPECT_DOUBLE_EQ(series[1].Time, 0);
    EXPECT_DOUBLE_EQ(series[2].Time, 2);
    EXPECT_EQ(SeriesText({{1.5, 5.1}}), "1,50*5,10");
}

TEST(CommentTest, EditingMarksOnlyStoredComments) {
    TCommentList list;
    int notices = 0;
    // Counts the notices, which the checks below follow through adding and editing.
    list.SetHandler([&](TComment&, int) { ++notices; });
    auto fresh = std::make_unique<TComment>();
    EXPECT_LT(fresh->ID, 0);
    EXPECT_FALSE(fresh->DateCreate.empty());
    // The list takes over the object itself, so this pointer stays valid after the move.
    TComment* added = fresh.get();
    list.Add(std::move(fresh));
    EXPECT_EQ(notices, 1);
    added->SetText("новый");
    // A comment with a negative ID is not in the journal yet, so an edit does not mark it as
    // changed. It causes no notice either: the count is still 1 further down.
    EXPECT_FALSE(added->Changed);

    auto stored = std::make_unique<TComment>(int64_t(40));
    stored->Text = "Тормоз";
    TComment* old = stored.get();
    list.Add(std::move(stored));
    // Adding a comment that already has a stored ID gives no notice, unlike adding a new one.
    EXPECT_EQ(notices, 1);
    old->SetText("ТОРМОЗ");  // only the letter case differs
    EXPECT_FALSE(old->Changed);
    EXPECT_EQ(old->Text, "Тормоз");
    old->SetText("Тормоз неисправен");
    EXPECT_TRUE(old->Changed);
    EXPECT_FALSE(old->Deleted);
    EXPECT_FALSE(old->DateModify.empty());
    EXPECT_EQ(notices, 2);
    // Emptying the text of a stored comment marks it deleted, but it stays in the list. JoinTexts
    // leaves it out, so only the new comment remains, with its separator.
    old->SetText("");
    EXPECT_TRUE(old->Deleted);
    EXPECT_EQ(list.JoinTexts(), "новый; ");
    // The -1 passed in is not kept: each new comment takes a lower negative number, so unsaved
    // comments do not share an ID.
    TComment second(-1);
    EXPECT_LT(second.ID, added->ID);  // one counter for the whole run
}

}  // namespace
}  // namespace journal
