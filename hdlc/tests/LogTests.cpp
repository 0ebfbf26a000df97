// The exchange log: line forms, the start-up block, and when it reaches the file.
#include "ExchangeLog.h"
#include "PtyDevice.h"
#include "hdlc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Binary mode keeps the \r\n endings that the tests compare. A file that cannot be opened reads as
// an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LogText, IntervalUnits) {
    struct TCase {
        double Seconds;
        const char* Text;
    };
    // Each value is scaled to the largest unit that fits and rounded to two places with a decimal
    // comma: 1.2346e-5 s becomes 12,35мкс. The two-letter units carry a trailing space to line up
    // with the three-letter ones. The row 999.994 stays just under the cutoff, and from 1000 on
    // the text no longer depends on the value.
    const TCase cases[] = {
        {0, "(+0,00пс )"},
        {5e-10, "(+500,00пс )"},
        {2.5e-9, "(+2,50нс )"},
        {1.2346e-5, "(+12,35мкс)"},
        {0.25, "(+250,00мс )"},
        {1.5, "(+1,50сек)"},
        {999.994, "(+999,99сек)"},
        {1000, "(+ >= 1000 сек)"},
        {86400, "(+ >= 1000 сек)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hdlc::IntervalText(c.Seconds), c.Text) << c.Seconds;
}

TEST(LogText, HexBytes) {
    const uint8_t bytes[] = {0x00, 0x7E, 0xAB, 0xFF};
    EXPECT_EQ(hdlc::HexBytes(bytes, 4), " 00 7E AB FF");
    EXPECT_EQ(hdlc::HexBytes(bytes, 0), "");
}

TEST(ExchangeLog, StartupBlockAndPrefixForms) {
    hdlctest::TTempDir dir;
    const std::string path = dir.Path() + "/hdlc.log";
    {
        // The temporary stream closes at the end of this statement, before the log opens the same
        // path. Finding the header at offset zero later shows that the old contents were replaced,
        // not appended to.
        std::ofstream(path) << "old contents\n";
        hdlc::TExchangeLog log(path);
        log.Line(log.TxPrefix(3) + " 01");
        log.Line(log.RxPrefix(3) + " 02");
        log.Line("result=1");
    }
    const std::string text = ReadFile(path);
    const std::string head = "Create, Version HDLC - 43\r\n" + path + "\r\nчастота процессора: 1ГГц\r\n" +
                             std::string(54, '-') + "\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The milliseconds take three characters, padded on the left with spaces. The units are whole
    // alternatives because a Cyrillic letter takes several bytes in a std::string, which a bracket
    // class would match one at a time.
    const std::string stamp = R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.[ \d]{2}\d\(\+(\d+,\d\d(пс |нс |мкс|мс |сек)| >= 1000 сек)\))";
    const std::regex lines("(" + stamp + " -3-> 01\r\n)(" + stamp + " <-3- 02\r\n)result=1\r\n");
    EXPECT_TRUE(std::regex_match(text.substr(head.size()), lines)) << text;
}

TEST(ExchangeLog, WrittenInBlocks) {
    hdlctest::TTempDir dir;
    const std::string path = dir.Path() + "/hdlc.log";
    hdlc::TExchangeLog log(path);
    log.Line("first");
    EXPECT_EQ(ReadFile(path).find("first"), std::string::npos);

    // Half a megabyte gathered goes out at once.
    const std::string line(1000, 'x');
    // 501 lines of 1000 characters make at least 501,000 bytes before line endings.
    for (int i = 0; i < 501; ++i)
        log.Line(line);
    EXPECT_NE(ReadFile(path).find("first"), std::string::npos);
    const size_t written = ReadFile(path).size();

    // Otherwise a second after the last write, at the next line.
    const auto start = std::chrono::steady_clock::now();
    log.Line("second");
    EXPECT_EQ(ReadFile(path).size(), written);
    // The age of the gathered text is looked at when a line is added, so the loop has to keep
    // adding lines. Five seconds bounds the wait.
    while (ReadFile(path).find("second") == std::string::npos && std::chrono::steady_clock::now() - start < 5s)
        log.Line("tick");
    EXPECT_NE(ReadFile(path).find("second"), std::string::npos);
    // The clock was read a little after the block write, so the wait measured here may fall
    // slightly short of a full second.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 990ms);
}

TEST(ExchangeLog, LibraryLogReachesTheFileAtNormalExit) {
    // The library's own log sits in the folder that was current at load.
    char folder[4096];
    ASSERT_TRUE(::getcwd(folder, sizeof folder));
    const std::string path = std::string(folder) + "/hdlc.log";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // std::exit runs static destructors and exit handlers, which _exit would skip, and the
    // buffered line needs them to reach the file.
    if (child == 0) {
        hdlcCloseComPort(-4242);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The port number stands between dashes, so -4242 shows two in front.
    EXPECT_NE(ReadFile(path).find(" --4242-> CloseComPort. Недопустимый адрес!"), std::string::npos);
}

}  // namespace
