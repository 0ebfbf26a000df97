#pragma once
// A station folder in a temporary directory for each test: config.ini, the
// settings loaded from it, scripted prompts, and real SQLCipher journals.
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"

#include "app/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace journal {
class TSQLiteDatabase;
}

namespace journal::test {

class JournalFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites config.ini with these [VOKT] lines and reloads the settings.
    void Configure(const std::string& voktLines);
    std::string JournalPath() const { return Home + "/Journal.db3"; }
    std::string MirrorPath() const { return Home + "/Backup/journal.back"; }
    std::string ArchivePath() const { return Home + "/Arhive.db3"; }
    std::string ConfigText() const;
    std::string BaseLog() const;

    // A journal object on Journal.db3 with cheap password hashes.
    std::unique_ptr<TVoktDataBase> MakeJournal(const std::string& name = "Journal.db3");
    // MakeJournal + OpenJournal.
    std::unique_ptr<TVoktDataBase> OpenJournal();
    // Closes `db`, copies the journal to the mirror, switches BackUp on and
    // opens the journal again with its mirror.
    void StartMirror(std::unique_ptr<TVoktDataBase>& db);

    std::string Home;
    app::TVoktSettings Settings;
    TScriptedPrompts Prompts;
};

// A certificate with every part filled: fields, curves, both block series,
// a pressure table and new comments.
std::unique_ptr<TVU45Proxy> FullRecord(const std::string& shownDate, int samples = 20, int tableRows = 3,
                                       int comments = 2);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& data);
// Runs SQL through a fresh connection (with the key when given) and returns
// the first value of the first row ("" when none).
std::string QueryValue(const std::string& path, const std::string& sql, const std::string& key = "");
void ExecuteOn(const std::string& path, const std::string& sql, const std::string& key = "");
// Every row of the certificates, their tables and comments, in id order:
// equal texts mean two journals hold the same certificates.
std::string RecordsDigest(TSQLiteDatabase& db);

}  // namespace journal::test
