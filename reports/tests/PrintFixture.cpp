/*
 * Builds a throwaway station for each print test and offers helpers that act on it. SetUp fills
 * the temporary folder, loads the settings from it, opens the journal and gives the print module
 * callbacks that append to Shown and Errors. Tests change settings through SetPrintKey, pass
 * records through StoreAndLoad and read results with PageText or RunTool.
 */
#include "PrintFixture.h"

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace reports::test {

namespace fs = std::filesystem;

void PrintFixture::SetUp()
{
    const char* source = std::getenv("OVIT_SOURCE_DIR");
    // A fatal assertion in SetUp makes gtest skip the test body, so no test meets a null Journal
    // or Print; TearDown still runs and copes with both.
    ASSERT_NE(source, nullptr) << "OVIT_SOURCE_DIR names the source folder";
    Home = Dir.Path();
    const fs::path station = fs::path(source) / "station";
    fs::copy_file(station / "config.ini", fs::path(Home) / "config.ini");
    fs::copy(station / "Report", fs::path(Home) / "Report");
    fs::copy(station / "Images", fs::path(Home) / "Images");
    platform::SetProgramFolder(Home);
    Settings.Load(Home + "/config.ini");
    Journal = std::make_unique<journal::TVoktDataBase>(Settings.JournalDB, Settings, Prompts);
    Journal->PressureUnit = Settings.PressureUnit;
    Journal->OpenJournal();
    ASSERT_TRUE(Journal->IsOpen());
    Print = std::make_unique<TdmPrint>(Settings);
    Print->SetShow([this](std::shared_ptr<const TPreparedDocument> document) { Shown.push_back(document); });
    Print->SetError([this](const std::string& message) { Errors.push_back(message); });
}

void PrintFixture::TearDown()
{
    // Both go before Dir, which as a member outlives TearDown, so the journal is released while
    // its folder still exists.
    Print.reset();
    Journal.reset();
}

std::unique_ptr<journal::TVU45Proxy> PrintFixture::StoreAndLoad(journal::TVU45Proxy& record)
{
    EXPECT_TRUE(Journal->SaveRecord(record, false));
    // The new proxy starts with nothing but the ID, so whatever a test sees in it came back from
    // the journal.
    auto loaded = std::make_unique<journal::TVU45Proxy>(record.ID);
    loaded->SetUnit(Settings.PressureUnit);
    Journal->LoadDetails(*loaded);
    EXPECT_TRUE(loaded->DetailsLoaded);
    return loaded;
}

std::string PrintFixture::PageText(int page) const
{
    // Pages count from 0 here. The marker text makes a search for expected words fail with a
    // readable message instead of reading past the document.
    if (Shown.empty() || page >= Shown.back()->PageCount())
        return "<no such page>";
    std::string text;
    for (const std::string& line : Shown.back()->Texts(page))
        text += line + "\n";
    return text;
}

void PrintFixture::SetPrintKey(const std::string& key, const std::string& value)
{
    // Binary mode keeps the CR LF line ends; the conversion lets the pattern work on UTF-8 while
    // the file stays in code page 1251.
    std::ifstream in(Home + "/config.ini", std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    in.close();
    std::string text = platform::Cp1251ToUtf8(whole.str());
    // Group 1 puts back the newline before the key, and the value stops before the CR. The new
    // value goes into a replacement format, where a backslash is plain but a dollar sign is
    // special.
    const std::regex line("(^|\n)" + key + "=[^\r\n]*");
    if (std::regex_search(text, line))
        text = std::regex_replace(text, line, "$1" + key + "=" + value);
    else
        text = std::regex_replace(text, std::regex("\\[Print\\]"), "[Print]\r\n" + key + "=" + value);
    std::ofstream(Home + "/config.ini", std::ios::binary | std::ios::trunc) << platform::Utf8ToCp1251(text);
    Settings.Load(Home + "/config.ini");
}

std::string RunTool(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    // The limit is 60 seconds. A tool that can't start, hangs or exits with an error yields a
    // marker, not an exception.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "<" + program + " failed>";
    return process.readAllStandardOutput().toStdString();
}

}  // namespace reports::test
