#pragma once
// A copy of the demo station (config.ini, the report templates and the
// chart's pictures) in a temporary folder, its settings, a real SQLCipher
// journal, and a print module whose documents are kept instead of shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "reports/PrintModule.h"
#include "testutil/TempDir.h"

namespace reports::test {

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the record in the journal and reads it back as the program would.
    std::unique_ptr<journal::TVU45Proxy> StoreAndLoad(journal::TVU45Proxy& record);
    // The last shown document's text on a page, joined with newlines.
    std::string PageText(int page) const;
    // Rewrites one [Print] key of config.ini and reloads the settings.
    void SetPrintKey(const std::string& key, const std::string& value);

    testutil::TempDir Dir;
    std::string Home;
    app::TVoktSettings Settings;
    journal::TScriptedPrompts Prompts{true};
    std::unique_ptr<journal::TVoktDataBase> Journal;
    std::unique_ptr<TdmPrint> Print;
    std::vector<std::shared_ptr<const TPreparedDocument>> Shown;
    std::vector<std::string> Errors;
};

std::string RunTool(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace reports::test
