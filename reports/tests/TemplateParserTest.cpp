/*
 * Checks that template XML becomes the right pages, bands and objects, and that broken input is
 * refused with a usable message. One well-formed sample is parsed and read back field by field; a
 * table of bad texts is then run through ParseTemplate, comparing the file, line and message
 * carried by TTemplateError; the last test does the same for files on disk. Line numbers are part
 * of what is tested, so moving a line break in a sample changes the expected values.
 */
#include <gtest/gtest.h>

#include <string>

#include "testutil/TempDir.h"
#include "reports/Template.h"

using namespace reports;

namespace {

const char* const kGood = R"(<?xml version="1.0" encoding="UTF-8"?>
<ovitreport version="1">
  <!-- a certificate page -->
  <page width="210" height="297" margin-left="12" margin-top="8">
    <band type="title" height="20">
      <memo name="Head" x="0" y="0" width="150" height="8" size="14" bold="1" align="center" valign="center"
            frame="lb" frame-width="0.5" fill="#ffff00" color="#102030">СПРАВКА [Page]</memo>
      <rect x="1" y="9" width="4" height="4" fill="#ff0000"/>
      <line x1="0" y1="19" x2="190" y2="19" width="0.3"/>
    </band>
    <band type="masterdata" dataset="frxUserTable" height="6">
      <memo x="0" y="0" width="40" height="6" frame="all" wrap="0" rotation="90">[frxUserTable."Press"]</memo>
      <picture name="Picture1" x="40" y="0" width="20" height="6" visible="0"/>
    </band>
    <band type="pagefooter" height="5"/>
  </page>
  <page><band type="summary" height="1"/></page>
</ovitreport>
)";

TEST(TemplateParser, ReadsPagesBandsAndObjects)
{
    const TTemplate parsed = ParseTemplate(kGood, "good.xml");
    ASSERT_EQ(parsed.Pages.size(), 2u);
    const TPage& page = parsed.Pages[0];
    EXPECT_EQ(page.MarginLeft, 12);
    EXPECT_EQ(page.MarginTop, 8);
    EXPECT_EQ(page.MarginRight, 10);  // not given: the default
    ASSERT_EQ(page.Bands.size(), 3u);
    EXPECT_EQ(page.Bands[1].Kind, TBandKind::MasterData);
    EXPECT_EQ(page.Bands[1].Dataset, "frxUserTable");

    const TObject& head = page.Bands[0].Objects[0];
    EXPECT_EQ(head.Name, "Head");
    EXPECT_EQ(head.Text, "СПРАВКА [Page]");
    EXPECT_EQ(head.Font.Size, 14);
    EXPECT_TRUE(head.Font.Bold);
    EXPECT_EQ(head.HAlign, THAlign::Center);
    EXPECT_EQ(head.VAlign, TVAlign::Center);
    // Each letter sets one bit: "lb" is left plus bottom.
    EXPECT_EQ(head.Frame, unsigned(kFrameLeft | kFrameBottom));
    // The six digits gain an opaque alpha byte in front: #ffff00 becomes 0xFFFFFF00.
    EXPECT_EQ(head.Fill, 0xFFFFFF00u);
    EXPECT_EQ(head.TextColor, 0xFF102030u);
    EXPECT_EQ(head.SourceLine, 7);  // where its opening tag ends

    const TObject& square = page.Bands[0].Objects[1];
    EXPECT_EQ(square.Kind, TObjectKind::Rect);
    EXPECT_EQ(square.Frame, unsigned(kFrameAll));  // a box is framed unless told
    const TObject& line = page.Bands[0].Objects[2];
    EXPECT_EQ(line.Kind, TObjectKind::Line);
    // The size matches the end points, 190 - 0 across and 19 - 19 down; the width attribute, 0.3,
    // does not end up in W.
    EXPECT_EQ(line.W, 190);
    EXPECT_EQ(line.H, 0);

    const TObject& cell = page.Bands[1].Objects[0];
    EXPECT_EQ(cell.Rotation, 90);
    EXPECT_FALSE(cell.Wrap);
    EXPECT_EQ(cell.Frame, unsigned(kFrameAll));
    EXPECT_FALSE(page.Bands[1].Objects[1].Visible);
}

// Line is 0 where no line can be named, as for an empty file. Says is a fragment to find in the
// message; an empty one is found in any text, so such a case tests just file and line. Text is a
// std::string because one sample holds NUL bytes and is built with an explicit length.
struct TBadCase {
    const char* Label;
    std::string Text;
    int Line;
    const char* Says;
};

std::string Wrap(const std::string& body)
{
    return "<ovitreport version=\"1\">\n<page>\n" + body + "\n</page>\n</ovitreport>\n";
}

TEST(TemplateParser, RefusesBadTemplatesNamingFileAndLine)
{
    const TBadCase cases[] = {
        {"empty file", "", 0, "файл пуст"},
        {"blank file", "\n\n  \n", 1, "файл пуст"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), 1, "не шаблон отчета"},
        {"another engine's template",
         "<?xml version=\"1.0\"?>\n<TfrxReport Version=\"4.9\">\n<TfrxReportPage/></TfrxReport>", 2, "<TfrxReport>"},
        {"other XML", "<html><body/></html>", 1, "ожидается <ovitreport>"},
        {"unknown version", "<ovitreport version=\"2\"><page/></ovitreport>", 1, "версия"},
        {"no pages", "<ovitreport version=\"1\">\n</ovitreport>", 2, "нет ни одной страницы"},
        {"unclosed memo", Wrap("<band type=\"title\" height=\"5\">\n<memo>text\n</band>"), 5, "нарушена разметка"},
        {"cut short", "<ovitreport version=\"1\">\n<page>\n<band type=\"title\"", 3, ""},
        {"unknown band type", Wrap("<band type=\"detail\" height=\"5\"/>"), 3, "неизвестный тип полосы"},
        {"master data without dataset", Wrap("<band type=\"masterdata\" height=\"5\"/>"), 3, "набор данных"},
        {"unknown element", Wrap("<band type=\"title\">\n<image/>\n</band>"), 4, "<image>"},
        {"unknown attribute", Wrap("<band type=\"title\">\n<memo heigth=\"5\"/>\n</band>"), 4, "heigth"},
        {"word for a number", Wrap("<band type=\"title\" height=\"ten\"/>"), 3, "height"},
        {"negative size", Wrap("<band type=\"title\">\n<memo width=\"-5\"/>\n</band>"), 4, "width"},
        {"infinite size", Wrap("<band type=\"title\">\n<memo width=\"inf\"/>\n</band>"), 4, "width"},
        {"bad colour", Wrap("<band type=\"title\">\n<rect fill=\"red\"/>\n</band>"), 4, "#RRGGBB"},
        {"rotation 45", Wrap("<band type=\"title\">\n<memo rotation=\"45\"/>\n</band>"), 4, "rotation"},
        {"bad frame", Wrap("<band type=\"title\">\n<memo frame=\"lx\"/>\n</band>"), 4, "frame"},
        {"element in memo", Wrap("<band type=\"title\">\n<memo>a<b>c</b></memo>\n</band>"), 4, "только текст"},
        {"text in a band", Wrap("<band type=\"title\">\nstray words\n</band>"), 5, "лишний текст"},
        {"margins eat the page", "<ovitreport version=\"1\"><page width=\"100\" margin-left=\"60\" margin-right=\"50\"/></ovitreport>",
         1, "поля"},
        {"garbage after the root", "<ovitreport version=\"1\"><page/></ovitreport>\n<x", 2, ""},
    };
    for (const TBadCase& bad : cases) {
        SCOPED_TRACE(bad.Label);
        try {
            ParseTemplate(bad.Text, "Report/bad.xml");
            // Reached when nothing was thrown. This failure does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const TTemplateError& error) {
            EXPECT_EQ(error.File(), "Report/bad.xml");
            EXPECT_EQ(error.Line(), bad.Line) << error.what();
            EXPECT_NE(std::string(error.what()).find(bad.Says), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("Report/bad.xml"), std::string::npos) << error.what();
        }
    }
}

TEST(TemplateParser, LoadsFilesAndNamesTheMissingOne)
{
    testutil::TempDir dir;
    const std::string good = dir.Write("good.xml", kGood);
    EXPECT_EQ(LoadTemplateFile(good).File, good);

    const std::string missing = dir.File("absent.xml");
    try {
        LoadTemplateFile(missing);
        ADD_FAILURE() << "a missing file loaded";
    } catch (const TTemplateError& error) {
        // A file that cannot be read has no line to point at, so 0 is expected and the path in the
        // message has to identify it.
        EXPECT_EQ(error.Line(), 0);
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
    }
    EXPECT_THROW(LoadTemplateFile(dir.Write("zero.xml", "")), TTemplateError);
    EXPECT_THROW(LoadTemplateFile(dir.Path()), TTemplateError);  // a folder
}

}  // namespace
