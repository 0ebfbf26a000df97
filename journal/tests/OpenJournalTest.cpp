// The opening sequence: first start, the mirror comparison and restore,
// damaged, truncated and wrongly keyed journals.
#include "JournalTestSupport.h"

#include "journal/SQLiteDatabase.h"

#include "platform/FileCopy.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace journal::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// RestoreFailed is also the beginning of MirrorDamaged, so the tests compare whole messages; a
// substring match would not tell the two apart.
const char* const RestoreFailed = "Не удалось восстановить файл базы данных.";
const char* const MirrorDamaged = "Не удалось восстановить файл базы данных. Поврежден файл восстановления.";
const char* const WrongKey = "Неверный ключ базы данных.";
const char* const ChecksumQuestion = "Контрольная сумма не совпадает. Восстановить резервную копию базы данных?";
const char* const MissingQuestion = "Файл базы данных не найден. Восстановить резервную копию базы данных?";
const char* const IntegrityQuestion =
    "Нарушена целостность файла базы данных. Восстановить резервную копию базы данных?";

// Prepares the files an opening will meet. The helpers leave the journal closed, so a test can
// copy, damage or remove its file before opening it again.
class OpenJournalTest : public JournalFixture {
protected:
    // A journal with one certificate of the given train, closed again.
    void MakeStoredJournal(const std::string& train) {
        // Opens a journal that is already there, so a second call adds to it: after "mirror" and
        // then "second" the file holds two certificates.
        auto db = OpenJournal();
        auto r = FullRecord("05.03.2017");
        r->SetFieldText("TrainNumber", train);
        ASSERT_TRUE(db->SaveRecord(*r, false));
        // Creating the journal may itself report an error, as at a first start. Fresh prompts
        // leave only the messages of the opening under test, and they answer no to questions.
        Prompts = TScriptedPrompts();
    }
    void CopyToMirror() {
        std::filesystem::create_directories(Home + "/Backup");
        ASSERT_EQ(platform::CopyFileChunked(JournalPath(), MirrorPath()), 0);
    }
    std::string Train(TVoktDataBase& db) {
        // Takes the first row in no set order, so the result is definite only for a journal with
        // one certificate.
        auto rows = db.Main()->Query("SELECT TrainNumber FROM VU45");
        return rows->First() ? rows->AsText(0) : std::string();
    }
    // Turns the outcome of an opening into text: the exception's message, or "(opened)", which
    // matches none of the expected messages. A refused opening must also leave neither the journal
    // nor the mirror open.
    std::string OpenFailure() {
        auto db = MakeJournal();
        try {
            db->OpenJournal();
        } catch (const EVoktDataBaseException& e) {
            EXPECT_FALSE(db->IsOpen());
            EXPECT_EQ(db->Mirror(), nullptr);
            return e.what();
        }
        return "(opened)";
    }
};

TEST_F(OpenJournalTest, FirstStartCreatesACompleteJournal) {
    auto db = OpenJournal();
    // With nothing to restore from, the failed restore is reported as an error prompt, yet opening
    // goes on and makes a new journal.
    EXPECT_THAT(Prompts.Errors, ElementsAre(RestoreFailed));
    EXPECT_TRUE(db->IsOpen());
    EXPECT_EQ(db->SchemaVersion(), 7);
    EXPECT_TRUE(std::filesystem::is_directory(Home + "/Backup"));
    EXPECT_EQ(db->Main()->Query("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                "('VU45','VU45PressTable','Settings','Comments','Users','UserMonitoring')")
                  ->AsInteger(0),
              6);
}

TEST_F(OpenJournalTest, CurrentJournalOpensWithoutWriting) {
    MakeStoredJournal("1");
    // Raw bytes are compared, so even a write that leaves the rows as they were, such as repeating
    // a schema step, would be noticed.
    const std::string before = ReadWholeFile(JournalPath());
    auto db = OpenJournal();
    EXPECT_TRUE(Prompts.Errors.empty());
    EXPECT_EQ(ReadWholeFile(JournalPath()), before);
}

TEST_F(OpenJournalTest, MissingMirrorSwitchesBackUpOffAndSavesIt) {
    MakeStoredJournal("1");
    Configure("BackUp=1\r\n");
    auto db = OpenJournal();
    // Both the loaded settings and config.ini must change; otherwise the next start would read
    // BackUp=1 again.
    EXPECT_FALSE(Settings.BackUp);
    EXPECT_THAT(ConfigText(), HasSubstr("BackUp=0"));
    EXPECT_EQ(db->Mirror(), nullptr);
}

TEST_F(OpenJournalTest, EqualMirrorIsOpenedAndReceivesWrites) {
    MakeStoredJournal("1");
    CopyToMirror();
    Configure("BackUp=1\r\n");
    auto db = OpenJournal();
    EXPECT_TRUE(Settings.BackUp);
    ASSERT_TRUE(db->MirrorActive());
    auto r = FullRecord("06.03.2017");
    ASSERT_TRUE(db->SaveRecord(*r, false));
    // One certificate came with the copy and the other was saved through the open journal, which
    // makes two.
    EXPECT_EQ(QueryValue(MirrorPath(), "SELECT COUNT(*) FROM VU45"), "2");
}

TEST_F(OpenJournalTest, DifferentChecksumAnsweredNoKeepsTheJournal) {
    MakeStoredJournal("mirror");
    CopyToMirror();
    // The mirror now holds one certificate and the journal two, so their checksums differ.
    MakeStoredJournal("second");  // the journal moves on without the mirror
    const std::string before = ReadWholeFile(JournalPath());
    Configure("BackUp=1\r\n");
    auto db = OpenJournal();
    EXPECT_THAT(Prompts.Questions, ElementsAre(ChecksumQuestion));
    // Answering no keeps the journal byte for byte but also switches the back-up off, so the
    // differing mirror is not written to.
    EXPECT_FALSE(Settings.BackUp);
    EXPECT_EQ(ReadWholeFile(JournalPath()), before);
}

TEST_F(OpenJournalTest, DifferentChecksumAnsweredYesRestoresTheMirror) {
    MakeStoredJournal("mirror");
    CopyToMirror();
    MakeStoredJournal("second");
    Configure("BackUp=1\r\n");
    Prompts = TScriptedPrompts(true);
    auto db = OpenJournal();
    // The journal had two certificates and the mirror one, so a count of 1 shows that the mirror's
    // contents took its place.
    EXPECT_EQ(db->CountRecords(), 1);
    EXPECT_TRUE(Settings.BackUp);
    EXPECT_TRUE(db->MirrorActive());
    EXPECT_EQ(Prompts.ProgressEnds, 1);
}

TEST_F(OpenJournalTest, MissingJournalIsRestoredFromTheMirror) {
    MakeStoredJournal("из копии");
    CopyToMirror();
    // No BackUp line was configured, yet the restore is still offered: the mirror file is there to
    // be used.
    std::filesystem::remove(JournalPath());
    Prompts = TScriptedPrompts(true);
    auto db = OpenJournal();
    EXPECT_THAT(Prompts.Questions, ElementsAre(MissingQuestion));
    EXPECT_EQ(Train(*db), "из копии");
}

TEST_F(OpenJournalTest, MissingJournalWithRefusedRestoreStartsANewOne) {
    MakeStoredJournal("1");
    CopyToMirror();
    std::filesystem::remove(JournalPath());
    auto db = OpenJournal();
    EXPECT_THAT(Prompts.Errors, ElementsAre(RestoreFailed));
    EXPECT_EQ(db->CountRecords(), 0);
    // Read directly from the file, because the new empty journal must not have overwritten the
    // only remaining copy of the certificate.
    EXPECT_EQ(QueryValue(MirrorPath(), "SELECT COUNT(*) FROM VU45"), "1");  // the mirror is kept
}

// What a first start or a first move cut short between making the file and
// writing its tables leaves: a file that reads and holds nothing.
struct TablelessCase {
    const char* Name;
    bool Header;  // SQLite had written its first page before the cut
};
const TablelessCase TablelessFiles[] = {{"empty file", false}, {"first page only", true}};

void MakeTablelessFile(const std::string& path, const std::string& key, bool header) {
    // Truncates first, so a full journal left by an earlier step becomes an empty file before the
    // header is written.
    WriteWholeFile(path, "");
    // Setting user_version makes SQLite write its first page without creating a table; with a key,
    // that page is encrypted like the rest of a keyed journal.
    if (header)
        ExecuteOn(path, "PRAGMA user_version = 1", key);
}

TEST_F(OpenJournalTest, ATablelessJournalIsTakenForNoJournal) {
    Configure("CryptDB=1\r\nBackUp=1\r\n");
    for (const TablelessCase& c : TablelessFiles) {
        SCOPED_TRACE(c.Name);
        // Each case starts without either file. A mirror left by the previous case would bring up
        // the restore question instead of a new journal.
        for (const auto& path : {JournalPath(), MirrorPath()})
            std::filesystem::remove(path);
        // No mirror: a new journal, as at a first start.
        MakeTablelessFile(JournalPath(), Settings.CryptKey, c.Header);
        Prompts = TScriptedPrompts();
        auto db = OpenJournal();
        EXPECT_THAT(Prompts.Errors, ElementsAre(RestoreFailed));
        ASSERT_TRUE(db->IsOpen());
        EXPECT_EQ(db->SchemaVersion(), 7);
        // A mirror holding a certificate: the question of a missing journal.
        auto r = FullRecord("05.03.2017");
        r->SetFieldText("TrainNumber", "из копии");
        ASSERT_TRUE(db->SaveRecord(*r, false));
        // BackUp=1 made a mirror during the opening above, so the certificate just saved is in
        // both files and can be restored from the mirror.
        ASSERT_TRUE(db->MirrorActive());
        // The connection must be closed before the file is overwritten underneath it.
        db.reset();
        MakeTablelessFile(JournalPath(), Settings.CryptKey, c.Header);
        Prompts = TScriptedPrompts(true);
        db = OpenJournal();
        // The file exists, but without tables it counts as missing, so the question is the one for
        // a missing journal and not the one for broken integrity.
        EXPECT_THAT(Prompts.Questions, ElementsAre(MissingQuestion));
        EXPECT_EQ(Train(*db), "из копии");
    }
}

// Journals that fail their check, with CryptDB on so that the comparison
// with the mirror does not run first.
struct DamageCase {
    const char* Name;
    // Rewrites the closed file at the given path; the tests apply it to the journal and, in one of
    // them, to the mirror as well.
    std::function<void(const std::string& path)> Damage;
    // A whole file that the key does not open: alone (or with a mirror
    // damaged the same way) it is taken for a wrong key, never for damage.
    bool KeyLike;
};

class DamagedJournalTest : public OpenJournalTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedJournalTest, RestoredFromMirrorOnYes) {
    Configure("CryptDB=1\r\n");
    MakeStoredJournal("целый");
    CopyToMirror();
    // The mirror was copied before this, so it stays whole and still opens with the key.
    GetParam().Damage(JournalPath());
    Prompts = TScriptedPrompts(true);
    auto db = OpenJournal();
    // The same question is expected for the key-like cases: the mirror opens with the configured
    // key, so the key is right and the journal must be at fault.
    EXPECT_THAT(Prompts.Questions, ElementsAre(IntegrityQuestion));
    EXPECT_EQ(Train(*db), "целый");
}

TEST_P(DamagedJournalTest, NoAnswerRaisesAndLeavesTheFile) {
    Configure("CryptDB=1\r\n");
    MakeStoredJournal("целый");
    CopyToMirror();
    GetParam().Damage(JournalPath());
    const std::string damaged = ReadWholeFile(JournalPath());
    // The default prompts answer no. Opening then fails instead of starting a new journal over the
    // damaged file.
    EXPECT_EQ(OpenFailure(), RestoreFailed);
    EXPECT_EQ(ReadWholeFile(JournalPath()), damaged);
}

TEST_P(DamagedJournalTest, WithoutMirrorRaisesAndLeavesTheFile) {
    Configure("CryptDB=1\r\n");
    MakeStoredJournal("целый");
    GetParam().Damage(JournalPath());
    const std::string damaged = ReadWholeFile(JournalPath());
    // Without a mirror nothing shows that the key is right, so a whole file that it does not open
    // is reported as a wrong key. Files that are broken themselves still give RestoreFailed.
    EXPECT_EQ(OpenFailure(), GetParam().KeyLike ? WrongKey : RestoreFailed);
    EXPECT_TRUE(Prompts.Questions.empty());
    EXPECT_EQ(ReadWholeFile(JournalPath()), damaged);
}

TEST_P(DamagedJournalTest, DamagedMirrorToo) {
    Configure("CryptDB=1\r\n");
    MakeStoredJournal("целый");
    CopyToMirror();
    GetParam().Damage(JournalPath());
    GetParam().Damage(MirrorPath());
    const std::string journal = ReadWholeFile(JournalPath());
    const std::string mirror = ReadWholeFile(MirrorPath());
    Prompts = TScriptedPrompts(true);
    // For broken files the answer yes leads to a restore attempt, which fails on the damaged
    // mirror.
    if (!GetParam().KeyLike) {
        EXPECT_EQ(OpenFailure(), MirrorDamaged);
        return;
    }
    // Neither file opens with the key, so the key is blamed before any question is asked, and both
    // files must stay byte for byte as they were.
    EXPECT_EQ(OpenFailure(), WrongKey);
    EXPECT_TRUE(Prompts.Questions.empty());
    EXPECT_EQ(ReadWholeFile(JournalPath()), journal);
    EXPECT_EQ(ReadWholeFile(MirrorPath()), mirror);
}

// The first three cases break the file itself: foreign bytes, a cut after 1500 bytes, a zeroed
// beginning. The last two put a whole database in its place that the configured key does not open,
// hence KeyLike.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedJournalTest,
    ::testing::Values(
        DamageCase{"NotADatabase", [](const std::string& p) { WriteWholeFile(p, std::string(8192, 'x')); }, false},
        DamageCase{"Truncated",
                   [](const std::string& p) { WriteWholeFile(p, ReadWholeFile(p).substr(0, 1500)); }, false},
        DamageCase{"FirstPageZeroed",
                   [](const std::string& p) {
                       std::string bytes = ReadWholeFile(p);
                       // The zeroed range covers the first 16 bytes, where SQLCipher keeps the
                       // salt it derives the key with, so the right key no longer opens the file.
                       std::fill_n(bytes.begin(), 1024, '\0');
                       WriteWholeFile(p, bytes);
                   },
                   false},
        DamageCase{"OtherKey",
                   [](const std::string& p) {
                       // The old file has to go first; otherwise the statement would run against
                       // the existing journal with a key that does not fit it.
                       std::filesystem::remove(p);
                       ExecuteOn(p, "CREATE TABLE x (a)", "другой ключ");
                   },
                   true},
        DamageCase{"Unencrypted",
                   [](const std::string& p) {
                       std::filesystem::remove(p);
                       ExecuteOn(p, "CREATE TABLE x (a)");
                   },
                   true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A key that fits neither file is reported as such: no restore question,
// neither file touched, whatever the path that meets it first.
struct KeyCase {
    const char* Name;
    const char* Written;   // config.ini lines the files were written with
    const char* Opened;    // config.ini lines they are opened with
    bool Mirror;           // a mirror written with the same key
    bool JournalMissing;   // only the mirror is left
};

class WrongKeyTest : public OpenJournalTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WrongKeyTest, ReportedWithoutQuestionAndTouchesNothing) {
    const KeyCase& c = GetParam();
    Configure(c.Written);
    MakeStoredJournal("целый");
    if (c.Mirror)
        CopyToMirror();
    if (c.JournalMissing)
        std::filesystem::remove(JournalPath());
    // A journal removed above has no bytes to remember; for that case the test checks below that
    // opening did not create one.
    const std::string journal = c.JournalMissing ? "" : ReadWholeFile(JournalPath());
    const std::string mirror = c.Mirror ? ReadWholeFile(MirrorPath()) : "";
    Configure(c.Opened);
    // The prompts would answer yes, so a question asked by mistake would go on to a restore and
    // show up in the files too.
    Prompts = TScriptedPrompts(true);
    EXPECT_EQ(OpenFailure(), WrongKey);
    EXPECT_TRUE(Prompts.Questions.empty());
    // The wrong key is reported by the exception alone, with no error prompt beside it.
    EXPECT_TRUE(Prompts.Errors.empty());
    EXPECT_EQ(std::filesystem::exists(JournalPath()), !c.JournalMissing);
    if (!c.JournalMissing) {
        EXPECT_EQ(ReadWholeFile(JournalPath()), journal);
    }
    if (c.Mirror) {
        EXPECT_EQ(ReadWholeFile(MirrorPath()), mirror);
    }
    EXPECT_EQ(BaseLog().find("другой"), std::string::npos);  // no key in the log
}

// Three cases change the key: with a mirror, without one, and with only the mirror left.
// KeyMissingWithMirror opens encrypted files with encryption off, and KeySetOnPlainFiles opens
// plain files with it on.
INSTANTIATE_TEST_SUITE_P(
    Key, WrongKeyTest,
    ::testing::Values(
        KeyCase{"OtherKeyWithMirror", "CryptDB=1\r\n", "CryptDB=1\r\nCryptKey=другой\r\nBackUp=1\r\n", true, false},
        KeyCase{"OtherKeyAlone", "CryptDB=1\r\n", "CryptDB=1\r\nCryptKey=другой\r\n", false, false},
        KeyCase{"OtherKeyOnlyMirrorLeft", "CryptDB=1\r\n", "CryptDB=1\r\nCryptKey=другой\r\nBackUp=1\r\n", true,
                true},
        KeyCase{"KeyMissingWithMirror", "CryptDB=1\r\nBackUp=1\r\n", "CryptDB=0\r\nBackUp=1\r\n", true, false},
        KeyCase{"KeySetOnPlainFiles", "CryptDB=0\r\n", "CryptDB=1\r\nBackUp=1\r\n", true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OpenJournalTest, FolderThatCannotBeCreated) {
    // An ordinary file takes the name that the journal's folder needs, so creating the folder
    // fails whatever the user's rights.
    WriteWholeFile(Home + "/plain", "file");
    Configure("JournalDB=plain\\Journal.db3\r\n");
    auto db = MakeJournal(Settings.JournalDB);
    try {
        db->OpenJournal();
        ADD_FAILURE();
    } catch (const EVoktDataBaseException& e) {
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_FALSE(db->IsOpen());
}

TEST_F(OpenJournalTest, DamagedMirrorSwitchesBackUpOff) {
    Configure("CryptDB=1\r\nBackUp=1\r\n");
    MakeStoredJournal("1");
    std::filesystem::create_directories(Home + "/Backup");
    // Only the mirror is spoiled. The journal must open on its own, with the back-up switched off
    // in memory and in config.ini.
    WriteWholeFile(MirrorPath(), std::string(4096, 'z'));
    auto db = OpenJournal();
    EXPECT_TRUE(db->IsOpen());
    EXPECT_FALSE(Settings.BackUp);
    EXPECT_EQ(db->Mirror(), nullptr);
    EXPECT_THAT(ConfigText(), HasSubstr("BackUp=0"));
}

TEST_F(OpenJournalTest, EncryptedJournalAndMirrorUseTheKey) {
    // Quotes, a space and Cyrillic letters in the key would show a mistake in quoting or encoding
    // on its way to SQLCipher.
    Configure("CryptDB=1\r\nCryptKey=Ключ 'с кавычкой'\r\n");
    MakeStoredJournal("шифр");
    EXPECT_EQ(QueryValue(JournalPath(), "SELECT TrainNumber FROM VU45", "Ключ 'с кавычкой'"), "шифр");
    EXPECT_THROW(QueryValue(JournalPath(), "SELECT TrainNumber FROM VU45"), ESQLiteException);
    // SQLite stores text as it is in a plain file, so finding the train number among the raw bytes
    // would mean the journal was not encrypted.
    EXPECT_EQ(ReadWholeFile(JournalPath()).find("шифр"), std::string::npos);
}

TEST_F(OpenJournalTest, PlainSqliteCannotReadAKeyedJournal) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no sqlite3 command on this machine";
    Configure("CryptDB=1\r\n");
    MakeStoredJournal("шифр");
    const std::string out = Home + "/sqlite3.out";
    // The single quotes pass the path and the SQL to the shell as one argument each, and 2>&1 puts
    // the error message into the file that is read below.
    const int status = std::system(("sqlite3 '" + JournalPath() + "' 'SELECT TrainNumber FROM VU45' >'" + out +
                                    "' 2>&1")
                                       .c_str());
    EXPECT_NE(status, 0);
    EXPECT_THAT(ReadWholeFile(out), HasSubstr("not a database"));
}

TEST_F(OpenJournalTest, ATablelessArchiveIsMadeAnew) {
    for (const TablelessCase& c : TablelessFiles) {
        SCOPED_TRACE(c.Name);
        // The second case overwrites the archive filled by the first, whose object was destroyed
        // at the end of its pass through the loop.
        MakeTablelessFile(ArchivePath(), "", c.Header);
        auto archive = MakeJournal("Arhive.db3");
        archive->OpenArchive();
        EXPECT_EQ(archive->SchemaVersion(), 7);
        auto r = FullRecord("05.03.2017");
        // A successful save shows that the tables were really made, beyond the version number.
        EXPECT_TRUE(archive->SaveRecord(*r, false));
    }
}

TEST_F(OpenJournalTest, ArchiveIsNeverKeyed) {
    Configure("CryptDB=1\r\n");
    auto archive = MakeJournal("Arhive.db3");
    archive->OpenArchive();
    EXPECT_EQ(archive->SchemaVersion(), 7);
    archive.reset();
    // Read without a key, which works only if the archive stayed a plain database although CryptDB
    // is on.
    EXPECT_EQ(QueryValue(ArchivePath(), "SELECT Value FROM Settings WHERE Field = 'Version'"), "7");
}

}  // namespace
}  // namespace journal::test
