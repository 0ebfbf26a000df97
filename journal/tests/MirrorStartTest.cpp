// Back-up on with no mirror file: the journal makes its mirror at once.
#include "JournalTestSupport.h"

#include "platform/FileCopy.h"
#include "platform/Paths.h"

namespace journal::test {
namespace {

class MirrorStartTest : public JournalFixture {};

TEST_F(MirrorStartTest, ANewStationWithBackUpOnGetsItsMirror) {
    Configure("CryptDB=1\r\nBackUp=1\r\n");
    auto db = OpenJournal();
    ASSERT_TRUE(db->IsOpen());
    EXPECT_TRUE(db->MirrorActive());
    ASSERT_TRUE(platform::FileExists(MirrorPath()));
    // Read with the key before any record is saved: the mirror must already be an encrypted
    // journal with its tables and version, not just an empty file.
    EXPECT_EQ(QueryValue(MirrorPath(), "SELECT Value FROM Settings WHERE Field = 'Version'", Settings.CryptKey), "7");

    // One save has to reach both files while the journal is still open, so each file is counted
    // through its own connection.
    auto record = FullRecord("16.12.2026");
    ASSERT_TRUE(db->SaveRecord(*record, false));
    const std::string count = "SELECT COUNT(*) FROM VU45";
    EXPECT_EQ(QueryValue(JournalPath(), count, Settings.CryptKey), "1");
    EXPECT_EQ(QueryValue(MirrorPath(), count, Settings.CryptKey), "1");
}

TEST_F(MirrorStartTest, BackUpOffMakesNoMirror) {
    // Differs from the settings above only in BackUp, so the missing mirror follows from that
    // switch.
    Configure("CryptDB=1\r\nBackUp=0\r\n");
    auto db = OpenJournal();
    EXPECT_FALSE(db->MirrorActive());
    EXPECT_FALSE(platform::FileExists(MirrorPath()));
}

}  // namespace
}  // namespace journal::test
