/*
 * Runs the print module from a stored record, or a login list, to a finished document and checks
 * what comes out. A test first sets its print keys, then stores a record and prints it; the result
 * is examined as PDF text, as the items placed on a page, or as a rendered image. Shown and Errors
 * grow through a whole test unless it clears them, so their sizes also tell whether a call printed
 * or complained more than expected. The PDF checks need the pdftotext program to be found by name.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <random>

#include "../src/PrintChart.h"
#include "DemoRecord.h"
#include "PrintFixture.h"
#include "journal/SQLiteDatabase.h"
#include "reports/Render.h"

using namespace reports;
using namespace reports::test;

namespace {

class PrintModule : public PrintFixture {
protected:
    // The record is built against the current pressure list, so a key that matters to it has to be
    // set first. The caller gets the copy read from the journal, not the one built here.
    std::unique_ptr<journal::TVU45Proxy> Stored(double minutes, int comments)
    {
        auto record = DemoRecord(minutes, comments, Settings.PressAxis);
        return StoreAndLoad(*record);
    }

    // Pages count from 1 here, as pdftotext counts them, and 0 means the whole document; PageText
    // counts from 0.
    std::string PdfText(int page = 0)
    {
        EXPECT_FALSE(Shown.empty());
        // EXPECT_FALSE records the failure but doesn't leave the function, so this return is what
        // keeps back() off an empty vector.
        if (Shown.empty())
            return {};
        const std::string pdf = Dir.File("report.pdf");
        std::string error;
        EXPECT_TRUE(WritePdf(*Shown.back(), pdf, error)) << error;
        // This option keeps the words of one printed line together, so fragments such as a value
        // with its unit can be found; the final dash sends the text to standard output.
        std::vector<std::string> arguments{"-layout"};
        if (page > 0)
            arguments.insert(arguments.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
        arguments.insert(arguments.end(), {pdf, "-"});
        return RunTool("pdftotext", arguments);
    }
};

TEST_F(PrintModule, FullReportWithCommentsReadsBackFromPdf)
{
    // The demo station: comments on the certificate, one strip, six pressures.
    const auto record = Stored(90, 3);
    ASSERT_TRUE(Print->PrintRecord(record.get(), pkFull));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0]->PageCount(), 1);
    const std::string text = PdfText();
    // Each fragment is looked for on its own, so the template may move its memos without breaking
    // the test.
    for (const char* expected :
         {"СПРАВКА", "2417", "2ТЭ116 №1234", "5200", "2 мин 05 сек", "Замечание 1: утечка у вагона 5500",
          "Замечание 3", "K - 45%", "ДПВ - 0,48 МПа", "0,52 / 0,15", "Плотность ВОКТ", " 120/95 сек", "ТЦПВТР - 60/70 мм",
          "Встр 5512", "5530", "Петров", "Сидоров", "Иванова А.П.", "режимы тормозов", "Всего", "196,0"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(text.find("Стр. 1 из 1"), std::string::npos) << "one page: no page counter";
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PrintModule, ChartPagesAndTheCommentsPage)
{
    // Both keys must be in place before PrintRecord, which plans the pages from the settings.
    SetPrintKey("TimeDelimeter", "10");
    SetPrintKey("PrintCommentsNewPage", "1");
    const auto record = Stored(90, 2);
    ASSERT_TRUE(Print->PrintRecord(record.get(), pkFull));
    ASSERT_EQ(Shown.size(), 1u);
    // (90 - 10) / 30 + 2 = 4 chart pages, then the comments page.
    ASSERT_EQ(Shown[0]->PageCount(), 5);
    EXPECT_NE(PageText(0).find("Стр. 1 из 5"), std::string::npos) << PageText(0);
    EXPECT_EQ(PageText(0).find("Замечание 1"), std::string::npos) << "comments go to their own page";
    EXPECT_NE(PageText(2).find("Стр. 3 из 5"), std::string::npos) << PageText(2);
    EXPECT_NE(PageText(4).find("Замечание 2"), std::string::npos) << PageText(4);

    // Continuation pages show the strips that have points, each in its view.
    auto pictures = [this](int page) {
        // Adds one for each picture item that really carries an image; an item without one isn't
        // counted.
        int count = 0;
        for (const TPlaced& item : Shown[0]->Pages()[std::size_t(page)].Items)
            count += item.Object.Kind == TObjectKind::Picture && item.Picture != nullptr;
        return count;
    };
    // The first page has a single strip, minutes 0 to 10, and each later chart page has room for
    // three. The page index counts from 0, so pictures(1) covers minutes 10 to 40.
    EXPECT_EQ(pictures(0), 1);
    EXPECT_EQ(pictures(1), 3);
    EXPECT_EQ(pictures(3), 3);  // minutes 70-80, 80-90 and the last sample, at 90
    EXPECT_EQ(pictures(4), 0);
}

TEST_F(PrintModule, RecordWithoutSamplesPrintsOnePageWithoutChartOrCounter)
{
    // Strips of 10 minutes would spread a 90-minute test over four pages; without samples the same
    // setting must still give one.
    SetPrintKey("TimeDelimeter", "10");
    auto record = DemoRecord(90, 0, Settings.PressAxis);
    // The samples and both block series are emptied, so no curve is left that could call for a
    // strip.
    record->Samples().clear();
    record->BlockSeries(0)->clear();
    record->BlockSeries(1)->clear();
    const auto loaded = StoreAndLoad(*record);
    ASSERT_TRUE(Print->PrintRecord(loaded.get(), pkFull));
    ASSERT_EQ(Shown.at(0)->PageCount(), 1);
    // Looks at the placed items rather than the text: the picture and the memo must be absent from
    // the page, not merely blank.
    for (const TPlaced& item : Shown[0]->Pages()[0].Items) {
        EXPECT_NE(item.Object.Kind, TObjectKind::Picture);
        EXPECT_NE(item.Object.Name, "Memo161");
    }
}

TEST_F(PrintModule, MissingOrForeignTemplateStopsWithTheErrorBox)
{
    const auto record = Stored(5, 0);
    // Says is a fragment of the expected message. The setting is written with a backslash, while
    // the message shows the path with a forward slash.
    struct TCase {
        const char* Label;
        const char* Key;
        const char* Value;
        const char* Says;
    } const cases[] = {
        {"empty setting", "FullReportAndCommentsPath", "", "Не найден файл отчета!\r\nИмя Файла: "},
        {"absent file", "FullReportAndCommentsPath", "Report\\absent.fr3", "Report/absent.fr3\r\nПроверьте настройки программы."},
        {"another engine's file", "FullReportAndCommentsPath", "Report\\old.fr3", "строка 2"},
        {"a zero-byte file", "FullReportAndCommentsPath", "Report\\zero.xml", "файл пуст"},
        {"binary garbage", "FullReportAndCommentsPath", "Report\\garbage.xml", "не шаблон отчета"},
    };
    // The foreign root element stands on the second line, which is the line number the message has
    // to give.
    Dir.Write("Report/old.fr3", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.9.72\">\n</TfrxReport>\n");
    Dir.Write("Report/zero.xml", "");
    // The length is passed because the first byte is zero and would otherwise end the string at
    // once: 5 raw bytes and 7 letters make 12.
    Dir.Write("Report/garbage.xml", std::string("\x00\x01\xfe\xff\x80garbage", 12));
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Label);
        SetPrintKey(item.Key, item.Value);
        // Errors is emptied for each case so that exactly one message can be demanded. Shown is
        // not, so it must stay empty through all the cases.
        Errors.clear();
        EXPECT_FALSE(Print->PrintRecord(record.get(), pkFull));
        EXPECT_TRUE(Shown.empty()) << "never half-printed";
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_NE(Errors[0].find(item.Says), std::string::npos) << Errors[0];
    }
    // Reads the message left by the last case, the loop having cleared the earlier ones.
    EXPECT_NE(Errors[0].find(Home), std::string::npos) << "names the station's folder";
}

TEST_F(PrintModule, BrokenContinuationTemplateEndsTheChartPagesThere)
{
    // With strips of 10 minutes this 90-minute record would need four pages, three of them from
    // the continuation template that is missing here.
    SetPrintKey("TimeDelimeter", "10");
    SetPrintKey("GraphReportPath", "Report\\absent.xml");
    const auto record = Stored(90, 0);
    // The call still succeeds and shows the first page. One message is expected in all, not one
    // for each page that couldn't be made.
    ASSERT_TRUE(Print->PrintRecord(record.get(), pkFull));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0]->PageCount(), 1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("absent.xml"), std::string::npos);
}

TEST_F(PrintModule, FrontBackAndNothingWithoutPrintSettings)
{
    const auto record = Stored(5, 0);
    ASSERT_TRUE(Print->PrintRecord(record.get(), pkFront));
    std::string text = PdfText();
    for (const char* expected : {"СПРАВКА", "Форма ВУ-45", "2417", "Тормозное нажа-", "Всего", "ТЦПВТР - 60/70 мм", "Петров"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    ASSERT_TRUE(Print->PrintRecord(nullptr, pkBack));  // the back needs no record
    text = PdfText();
    EXPECT_NE(text.find("Станция"), std::string::npos) << text;
    // An unknown kind is refused quietly: the counts at the end still allow just the two documents
    // above and no error.
    EXPECT_FALSE(Print->PrintRecord(record.get(), 7));

    // The print module was built before this change, so the test also relies on it looking at the
    // live settings at print time.
    Settings.PrintSetting.reset();
    EXPECT_FALSE(Print->PrintRecord(record.get(), pkFull));
    EXPECT_EQ(Shown.size(), 2u);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PrintModule, StripIsTurnedSoTimeRunsUpThePage)
{
    // High pressure for the first half of the test, low after it: the start
    // of the test is where the pressure area reaches furthest.
    auto record = DemoRecord(20, 0, Settings.PressAxis);
    for (journal::TCurveSample& sample : record->Samples()) {
        // The record lasts 20 minutes, so the drop from 6.5 to 1.0 comes halfway along the strip.
        sample.Pressure = sample.Time < 10 ? 6.5 : 1.0;
        sample.Code = 1;
    }
    const auto loaded = StoreAndLoad(*record);
    ASSERT_TRUE(Print->PrintRecord(loaded.get(), pkFull));
    const QImage page = RenderPageImage(*Shown.at(0), 0, 100);
    // Stays empty when no item has the wanted name, and the assertion after the loop then stops
    // the test.
    QRectF box;
    for (const TPlaced& item : Shown[0]->Pages()[0].Items)
        if (item.Object.Name == "Picture1")
            box = QRectF(item.Object.X, item.Object.Y, item.Object.W, item.Object.H);
    ASSERT_FALSE(box.isEmpty());
    // Turns the item's millimetres into pixels of the 100 dpi image: 25.4 mm become 100 pixels,
    // 50.8 mm become 200.
    const double k = 100 / 25.4;
    // Moves each side in by 3 pixels, hence the 6 off the width and height, to keep the item's
    // edge and rounding errors out of the counts.
    const QRect area(qRound(box.x() * k) + 3, qRound(box.y() * k) + 3, qRound(box.width() * k) - 6,
                     qRound(box.height() * k) - 6);
    // Counts pixels in a rectangle whose bottom and right are exclusive.
    auto coloured = [&page](int top, int bottom, int left, int right) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const QColor c = page.pixelColor(x, y);
                // The spread between the strongest and weakest channel tells colour from grey:
                // black, white and any grey give 0, pure red gives 255, so text and grey lines
                // don't count.
                count += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 90;
            }
        return count;
    };
    // Image rows grow downwards, so the lower third has the larger y values. It holds the early
    // minutes at 6.5, the upper third the late ones at 1.0.
    const int third = area.height() / 3;
    const int lower = coloured(area.bottom() - third, area.bottom(), area.left(), area.right());
    const int upper = coloured(area.top(), area.top() + third, area.left(), area.right());
    EXPECT_GT(lower, upper * 2) << "the test's start is at the bottom: " << lower << " vs " << upper;
    // The chart's top (high pressure) faces the page's left edge.
    const int half = area.width() / 2;
    // Splits only the lower third, where the pressure is high. The chart's bottom lies along the
    // right edge, so the right half must be coloured whatever the height of the curve.
    const int left = coloured(area.bottom() - third, area.bottom(), area.left(), area.left() + half);
    const int right = coloured(area.bottom() - third, area.bottom(), area.left() + half, area.right());
    EXPECT_GT(left + right, 0);
    EXPECT_GT(right, 0) << "the pressure area grows from the chart's bottom, on the right";
}

TEST_F(PrintModule, BadRecordsPrintWithoutHarm)
{
    SetPrintKey("TimeDelimeter", "10");
    // Fields of 10 000 characters stay inside their memos, on one page.
    auto record = DemoRecord(30, 1, Settings.PressAxis);
    record->SetFieldText("TrainNumber", std::string(10000, '7'));
    std::string words;
    // size() counts UTF-8 bytes: a word of 8 letters and a space takes 17, so the loop ends after
    // 589 words, at 10013 bytes. Unlike the digits above, this text offers places to wrap.
    while (words.size() < 10000)
        words += "Жжжжжжжж ";
    record->SetFieldText("OperatorName", words);
    record->Comments.Item(0)->Text = std::string(10000, 'x');
    const auto longFields = StoreAndLoad(*record);
    ASSERT_TRUE(Print->PrintRecord(longFields.get(), pkFull));
    // 30 minutes in strips of 10 give (30 - 10) / 30 + 2 = 2 pages in whole numbers, so the long
    // texts have added none.
    EXPECT_EQ(Shown.back()->PageCount(), 2);
    const std::string firstPage = PdfText(1);
    EXPECT_NE(firstPage.find("Поезд №"), std::string::npos);
    EXPECT_LT(std::count(firstPage.begin(), firstPage.end(), '7'), 2000) << "cut at its memo's last line";

    // Samples out of time order: every sample still lands in one strip.
    auto shuffled = DemoRecord(90, 0, Settings.PressAxis);
    // The fixed seed repeats the same order on every run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(12);
    std::shuffle(shuffled->Samples().begin(), shuffled->Samples().end(), random);
    const auto loaded = StoreAndLoad(*shuffled);
    TPrintChart chart(*loaded, Settings, {});
    const TPagePlan plan = PlanPages(10, true, chart.LastMinute(), false);
    EXPECT_EQ(plan.PageCount, 4);
    // Sums the lengths of the half-open sample ranges: a sample left out makes the total too
    // small, one drawn twice makes it too large.
    std::size_t drawn = 0;
    for (const TStrip& strip : chart.Plan(plan))
        drawn += strip.SampleEnd - strip.SampleBegin;
    EXPECT_EQ(drawn, loaded->Samples().size());
    ASSERT_TRUE(Print->PrintRecord(loaded.get(), pkFull));
    EXPECT_EQ(Shown.back()->PageCount(), 4);

    // A damaged sample blob in the journal: the record prints, chart or not.
    const auto damaged = Stored(30, 0);
    // Writes past SaveRecord straight into the row, since the normal way of saving wouldn't store
    // such bytes.
    Journal->Main()->Execute("UPDATE VU45 SET Data = X'00FF3B3B2C2C41' WHERE ID = " + std::to_string(damaged->ID));
    // A fresh proxy is needed, because the one above was loaded before the row changed.
    journal::TVU45Proxy reread(damaged->ID);
    Journal->LoadDetails(reread);
    ASSERT_TRUE(Print->PrintRecord(&reread, pkFull));
    EXPECT_NE(PdfText().find("2417"), std::string::npos);
    // Errors is never cleared in this test, so this covers all three prints.
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PrintModule, TemplateWithUnknownDatasetOrFieldPrintsEmpty)
{
    // The first memo names a missing field of a known dataset, the second a missing dataset, the
    // third a valid field for comparison. The band below is tied to the missing dataset.
    Dir.Write("Report/odd.xml", R"(<ovitreport version="1"><page>
      <band type="title" height="20">
        <memo width="100" height="5">A[frxUserDataSet1."NoSuchField"]B</memo>
        <memo y="5" width="100" height="5">C[frxNobody."TrainNumber"]D</memo>
        <memo y="10" width="100" height="5">[frxUserDataSet1."TrainNumber"]</memo>
      </band>
      <band type="masterdata" dataset="frxNobody" height="5"><memo width="10" height="5">row</memo></band>
    </page></ovitreport>)");
    SetPrintKey("VU45FrontPath", "Report\\odd.xml");
    const auto record = Stored(5, 0);
    ASSERT_TRUE(Print->PrintRecord(record.get(), pkFront));
    // The whole text is compared, so it also proves that the unknown names leave no gap or bracket
    // and that the data band prints no row.
    EXPECT_EQ(PageText(0), "AB\nCD\n2417\n");
}

}  // namespace

namespace {

TEST_F(PrintModule, LoginLogListsEveryLoginUnderItsPeriod)
{
    journal::TMonitorList list;
    list.FirstDay = "01.12.2026";
    list.LastDay = "16.12.2026";
    // The days run from 10 to 15, all inside the period. The last entry has no logout time, as for
    // a user still at work.
    for (int i = 0; i < 60; ++i) {  // more than a page
        auto login = std::make_unique<journal::TUserMonitor>();
        login->User->Surname = "Кузнецова";
        login->User->Name = "Мария";
        login->LogIn = "2026-12-" + std::to_string(10 + i % 6) + " 08:00:00";
        login->LogOut = i == 59 ? std::string() : "2026-12-" + std::to_string(10 + i % 6) + " 09:35:00";
        list.Add(std::move(login));
    }
    ASSERT_TRUE(Print->PrintLogins(list));
    ASSERT_EQ(Shown.size(), 1u);
    ASSERT_EQ(Shown[0]->PageCount(), 2);
    // The expected texts come from the list's own items, so the test checks that they reach the
    // page without fixing their format here.
    const std::string first = PageText(0);
    EXPECT_NE(first.find("за период с 01.12.2026 по 16.12.2026"), std::string::npos) << first;
    EXPECT_NE(first.find(list.Item(0)->User->ShortName()), std::string::npos) << first;
    EXPECT_NE(first.find(list.Item(0)->LogInText()), std::string::npos) << first;
    EXPECT_NE(first.find(list.Item(0)->WorkTime()), std::string::npos) << first;
    EXPECT_NE(first.find("Стр. 1 из 2"), std::string::npos);
    const std::string second = PageText(1);
    EXPECT_NE(second.find("Пользователь"), std::string::npos) << "column heads on every page";
    EXPECT_EQ(second.find("за период"), std::string::npos) << "the heading only once";
}

}  // namespace
