/*
 * Gives each test a throwaway station folder, builds journals inside it, and reaches their files
 * directly. SetUp creates the folder, points OVIT_HOME at it and writes a first config.ini;
 * TearDown undoes this. Configure rewrites that file and reloads Settings, which the journals from
 * MakeJournal share with the test along with Prompts, so a test can look there for what opening
 * changed or asked. The free functions work beside the journal object: they fill a certificate,
 * read and write raw bytes, or run SQL on a connection of their own.
 */
#include "JournalTestSupport.h"

#include "journal/SQLiteDatabase.h"

#include "platform/Encoding.h"
#include "platform/FileCopy.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace journal::test {

void JournalFixture::SetUp() {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and Home can be taken
    // only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovit-journal-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Home = pattern;
    setenv("OVIT_HOME", Home.c_str(), 1);
    Configure("");
}

void JournalFixture::TearDown() {
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(Home, ignored);
    unsetenv("OVIT_HOME");
}

// The whole file is replaced, so a line left out is gone: Configure("BackUp=1\r\n") drops an
// earlier CryptDB=1.
void JournalFixture::Configure(const std::string& voktLines) {
    // config.ini is Windows-1251 on disk, as at every station.
    WriteWholeFile(Home + "/config.ini", platform::Utf8ToCp1251("[VOKT]\r\n" + voktLines));
    Settings.Load(Home + "/config.ini");
}

std::string JournalFixture::ConfigText() const {
    return ReadWholeFile(Home + "/config.ini");
}

std::string JournalFixture::BaseLog() const {
    return ReadWholeFile(Home + "/LOG/Bdlog.txt");
}

std::unique_ptr<TVoktDataBase> JournalFixture::MakeJournal(const std::string& name) {
    auto db = std::make_unique<TVoktDataBase>(name, Settings, Prompts);
    db->PasswordCost = MinimumCost();
    return db;
}

std::unique_ptr<TVoktDataBase> JournalFixture::OpenJournal() {
    auto db = MakeJournal();
    db->OpenJournal();
    return db;
}

void JournalFixture::StartMirror(std::unique_ptr<TVoktDataBase>& db) {
    // The journal is closed before its file is copied byte by byte, so no open connection can
    // change it during the copy.
    db.reset();
    std::filesystem::create_directories(Home + "/Backup");
    ASSERT_EQ(platform::CopyFileChunked(JournalPath(), MirrorPath()), 0);
    Configure("BackUp=1\r\n");
    db = OpenJournal();
    ASSERT_TRUE(db->MirrorActive());
}

std::unique_ptr<TVU45Proxy> FullRecord(const std::string& shownDate, int samples, int tableRows, int comments) {
    auto r = std::make_unique<TVU45Proxy>();
    // Distinct texts v0, v1 and so on make swapped columns visible; the dates, times and pressures
    // below then replace some of them.
    for (int i = 0; i < VU45FieldCount; ++i)
        r->SetFieldText(i, "v" + std::to_string(i));
    r->SetFieldText("DatePresentTrain", shownDate);
    r->SetFieldText("DateBeginWork", shownDate);
    r->SetFieldText("DateEndWork", shownDate);
    r->SetFieldText("TimePresentTrain", "08:00");
    r->SetFieldText("TimeBeginWork", "08:10");
    r->SetFieldText("TimeEndWork", "09:40");
    r->SetFieldText("PressureGo", "5,2");
    r->SetFieldText("PressureEnd", "4,8");
    r->SetFieldText("StepOfBreak", "0,6");
    for (int i = 0; i < samples; ++i)
        r->AddSample({i % 16, i / 60.0, 5.0 + i * 0.01, 7.9, double(i % 40), i % 7 == 0 ? "метка" : ""});
    // Integer division: 20 samples give two points in each series, and fewer than 10 give none.
    for (int i = 0; i < samples / 10; ++i) {
        r->BlockSeries(0)->push_back({i / 6.0, 5.1});
        r->BlockSeries(1)->push_back({i / 6.0, 4.9});
    }
    for (int i = 0; i < tableRows; ++i)
        r->AddTableRow(std::to_string(3 + i) + ",5", std::to_string(10 + i), std::to_string(35 + i));
    for (int i = 0; i < comments; ++i) {
        auto c = std::make_unique<TComment>();
        c->Text = "Замечание " + std::to_string(i + 1);
        r->Comments.Add(std::move(c));
    }
    r->ClearModified();
    return r;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // A missing file and an empty one both give "", so a test that must tell them apart has to
    // check that the file exists.
    ss << in.rdbuf();
    return ss.str();
}

void WriteWholeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string QueryValue(const std::string& path, const std::string& sql, const std::string& key) {
    TSQLiteDatabase db;
    db.Open(path, false);
    // SQLCipher needs the key before the first statement that reads the file.
    if (!key.empty())
        db.Key(key);
    auto rows = db.Query(sql);
    return rows->First() ? rows->AsText(0) : std::string();
}

void ExecuteOn(const std::string& path, const std::string& sql, const std::string& key) {
    TSQLiteDatabase db;
    db.Open(path, true);
    if (!key.empty())
        db.Key(key);
    db.Execute(sql);
}

std::string RecordsDigest(TSQLiteDatabase& db) {
    std::string digest;
    for (const char* table : {"VU45", "VU45PressTable", "Comments"}) {
        // Sorting by the first column keeps the digest independent of the order in which SQLite
        // returns rows.
        auto rows = db.Query(std::string("SELECT * FROM ") + table + " ORDER BY 1");
        digest += table;
        for (bool more = rows->First(); more; more = rows->Next()) {
            digest += "\n";
            for (int c = 0; c < rows->ColumnCount(); ++c)
                digest += (rows->IsNull(c) ? std::string("<null>") : rows->AsText(c)) + "|";
        }
        digest += "\n";
    }
    return digest;
}

}  // namespace journal::test
