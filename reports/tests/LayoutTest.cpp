/*
 * Tests text expansion and page layout through the prepared document, without drawing a page. The
 * counting dataset builds each ordinary value from field name and row number, so an expected
 * string tells which row landed where. Most layout tests share TableTemplate, whose heights make
 * the page breaks easy to work out by hand. Prepare appends to the document it is given, and some
 * tests rely on this to put several runs into one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "reports/Report.h"

using namespace reports;

namespace {

// A dataset whose value is "<field><row>", counting the calls it gets.
struct TCountingDataset {
    // The Value callback captures this, so the object must stay where it was built; in a copy, the
    // callback would still use the original.
    TDataset Set;
    // Field names in the order they were requested, including those whose value then throws.
    std::vector<std::string> Asked;

    TCountingDataset(const std::string& name, int rows, std::vector<std::string> fields)
    {
        Set.Name = name;
        Set.RowCount = rows;
        Set.Fields = std::move(fields);
        // RecNo is read when the callback runs, so the value follows the row the layout has
        // selected: field "N" at row 23 gives "N23".
        Set.Value = [this](const std::string& field) {
            Asked.push_back(field);
            if (field == "Throws")
                throw std::runtime_error("no value");
            // Looks like expressions and also holds the control character \x1E. The test expects
            // the brackets to survive as plain text and the control character to disappear.
            if (field == "Sneaky")
                return std::string("[Page] [Rec.\"A\"] \x1EP");
            return field + std::to_string(Set.RecNo);
        };
    }
};

// Each case goes through both stages, as in a report: ExpandText handles fields and time, then
// FillPageNumbers puts in page 3 of 7.
TEST(Expressions, ExpandFieldsPagesAndLeaveTheRest)
{
    TCountingDataset rec("Rec", 1, {"A", "B", "Throws", "Sneaky"});
    const std::vector<TDataset*> sets{&rec.Set};
    struct TCase {
        const char* Text;
        const char* Expected;
    } const cases[] = {
        {"plain", "plain"},
        {"[Rec.\"A\"]-[Rec.\"B\"]", "A0-B0"},
        {"x [Rec.\"Unlisted\"] y", "x  y"},   // a field outside the dataset prints empty
        {"[Other.\"A\"]", ""},                 // so does a dataset nobody offered
        {"[Rec.\"Throws\"]", ""},
        {"[Page] of [PageCount]", "3 of 7"},
        {"[Time] [Date]", "12:34:56 16.12.2026"},
        {"[Hour] ч [Minute] м", "12 ч 34 м"},
        {"[Rec.\"Sneaky\"]", "[Page] [Rec.\"A\"] P"},  // a value is never read again as an expression
        {"[not an expression] [Rec.\"A\"]", "[not an expression] A0"},
        {"[[Rec.\"A\"]]", "[A0]"},
        {"unclosed [Rec.\"A\"", "unclosed [Rec.\"A\""},
        {"[]", "[]"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Text);
        EXPECT_EQ(FillPageNumbers(ExpandText(item.Text, sets, "12:34:56", "16.12.2026"), 3, 7), item.Expected);
    }
    // An empty result alone would not prove the point: a field missing from the list must be
    // turned down before the callback is asked.
    for (const std::string& asked : rec.Asked)
        EXPECT_NE(asked, "Unlisted");
}

// The bands are listed out of print order, footer first and title after the page header, so the
// tests show that placement goes by kind and not by position in the template.
TTemplate TableTemplate(double rowHeight)
{
    TTemplate report;
    report.File = "table.xml";
    TPage page;  // A4, 10 mm margins: 277 mm to fill
    auto band = [](TBandKind kind, double height, const std::string& text, const std::string& dataset = {}) {
        TBand band;
        band.Kind = kind;
        band.Height = height;
        band.Dataset = dataset;
        TObject memo;
        memo.W = 100;
        memo.H = height;
        memo.Text = text;
        band.Objects.push_back(memo);
        return band;
    };
    page.Bands.push_back(band(TBandKind::PageFooter, 7, "стр. [Page] из [PageCount]"));
    page.Bands.push_back(band(TBandKind::PageHeader, 10, "шапка"));
    page.Bands.push_back(band(TBandKind::Title, 20, "заголовок"));
    page.Bands.push_back(band(TBandKind::MasterData, rowHeight, "строка [Rows.\"N\"]", "Rows"));
    // No test offers this dataset, so the band must print nothing, not even an empty row.
    page.Bands.push_back(band(TBandKind::MasterData, rowHeight, "нет [Nobody.\"N\"]", "Nobody"));
    page.Bands.push_back(band(TBandKind::Summary, 30, "итог"));
    report.Pages.push_back(page);
    return report;
}

TEST(Layout, RowsFlowOverPagesBetweenHeadersAndFooters)
{
    // 277 mm less 10 header and 7 footer: 260 mm per page. Page 1 also holds
    // the 20 mm title: 24 rows of 10 mm, then 26 a page; 60 rows end on page
    // 3 with 10 rows, and the 30 mm summary still fits there.
    TCountingDataset rows("Rows", 60, {"N"});
    TReport report(TableTemplate(10));
    report.AddDataset(&rows.Set);
    TPreparedDocument document;
    report.Prepare(document);
    ASSERT_EQ(document.PageCount(), 3);

    const std::vector<std::string> first = document.Texts(0);
    EXPECT_EQ(first.front(), "заголовок");
    EXPECT_EQ(first[1], "шапка");
    EXPECT_EQ(first[2], "строка N0");
    // The last item is the footer, so the last row is the one before it. Rows count from 0, which
    // makes the 24th "N23".
    EXPECT_EQ(first[first.size() - 2], "строка N23");
    EXPECT_EQ(first.back(), "стр. 1 из 3");
    const std::vector<std::string> second = document.Texts(1);
    EXPECT_EQ(second[1], "строка N24");
    // The header, 26 rows and the footer.
    EXPECT_EQ(second.size(), 28u);
    const std::vector<std::string> third = document.Texts(2);
    EXPECT_EQ(third[third.size() - 2], "итог");
    EXPECT_EQ(third.back(), "стр. 3 из 3");

    // The footer sits at the bottom margin, the header at the top one.
    EXPECT_DOUBLE_EQ(document.Pages()[0].Items[1].Object.Y, 30);  // the header under the title
    const TPreparedPage& page = document.Pages()[1];
    EXPECT_DOUBLE_EQ(page.Items.front().Object.Y, 10);
    // The footer starts at its own height above the bottom margin: 297 - 10 - 7 = 280.
    EXPECT_DOUBLE_EQ(page.Items.back().Object.Y, 297 - 10 - 7);
    EXPECT_DOUBLE_EQ(page.Items.front().Object.X, 10);
}

// On a fresh page the current height equals the top of the content, so a 400 mm row is placed
// although only 260 mm are free. Whatever follows finds the page used and starts a new one.
TEST(Layout, BandTallerThanAPageStillEnds)
{
    TCountingDataset rows("Rows", 3, {"N"});
    TReport report(TableTemplate(400));
    report.AddDataset(&rows.Set);
    TPreparedDocument document;
    report.Prepare(document);
    EXPECT_EQ(document.PageCount(), 4);  // one row a page, the summary on its own
}

// The first report fills page 1 with 24 rows and puts the other 6 and the summary on page 2; the
// second report adds page 3. Page 1 must still say "из 3", which works because the page total is
// filled in when the text is read, not when the band is placed.
TEST(Layout, PagesNumberAcrossReportsOfOneDocument)
{
    TCountingDataset rows("Rows", 30, {"N"});
    TReport table(TableTemplate(10));
    table.AddDataset(&rows.Set);
    TReport other(TableTemplate(10));  // no datasets: title, summary only
    TPreparedDocument document;
    table.Prepare(document);
    other.Prepare(document);
    ASSERT_EQ(document.PageCount(), 3);
    EXPECT_EQ(document.Texts(0).back(), "стр. 1 из 3");
    EXPECT_EQ(document.Texts(2).back(), "стр. 3 из 3");
    EXPECT_EQ(document.Texts(2)[2], "итог");  // title, header, summary, footer
}

TEST(Layout, ProgramChangesObjectsByName)
{
    TTemplate source;
    TPage page;
    TBand band;
    band.Kind = TBandKind::Title;
    band.Height = 50;
    TObject memo;
    memo.Name = "Memo1";
    memo.Text = "как в шаблоне";
    // Copies the memo's text too, so once shown it prints the same words under another name.
    TObject hidden = memo;
    hidden.Name = "Memo2";
    hidden.Visible = false;
    TObject picture;
    picture.Kind = TObjectKind::Picture;
    picture.Name = "Picture1";
    band.Objects = {memo, hidden, picture};
    page.Bands.push_back(band);
    source.Pages.push_back(page);

    TReport report(source);
    EXPECT_TRUE(report.HasObject("Picture1"));
    EXPECT_FALSE(report.HasObject("Picture9"));
    EXPECT_FALSE(report.HasObject(""));

    TPreparedDocument document;
    report.Prepare(document);
    // The hidden memo is left out altogether, while a picture without a drawing still takes its
    // place with a null Picture.
    ASSERT_EQ(document.Pages()[0].Items.size(), 2u);
    EXPECT_EQ(document.Pages()[0].Items[1].Picture, nullptr);

    report.SetMemoText("Memo1", "от программы [Page]");
    report.SetVisible("Memo2", true);
    int drawn = 0;
    report.SetPicture("Picture1", [&drawn](QPainter&, const QRectF&) { ++drawn; });
    // The same document is used again, so this run adds page 2 and the next adds page 3. Page 1
    // keeps its items, and the changes made by name carry over from run to run.
    report.Prepare(document);
    report.SetVisible("Picture1", false);
    report.Prepare(document);

    ASSERT_EQ(document.PageCount(), 3);
    // Text set by the program is expanded like template text, so [Page] becomes 2 here.
    EXPECT_EQ(document.Texts(1), (std::vector<std::string>{"от программы 2", "как в шаблоне"}));
    ASSERT_EQ(document.Pages()[1].Items.size(), 3u);
    EXPECT_NE(document.Pages()[1].Items[2].Picture, nullptr);
    EXPECT_EQ(document.Pages()[2].Items.size(), 2u);  // the picture view hidden
    EXPECT_EQ(drawn, 0);                               // pictures are drawn only when pages are
}

}  // namespace
