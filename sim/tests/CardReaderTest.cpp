// The simulated card reader as the program's link meets it, byte by byte.
#include "sim/CardReader.h"
#include "sim/Control.h"

#include <gtest/gtest.h>

namespace {

// Pushes one byte at a time and joins whatever each push returns, so an empty result means the
// reader stayed silent for the whole request.
std::string Ask(sim::TSimCardReader& reader, const std::string& request) {
    std::string reply;
    for (char c : request) {
        auto bytes = reader.Push(uint8_t(c));
        reply.append(bytes.begin(), bytes.end());
    }
    return reply;
}

std::string Control(sim::TSimCardReader& reader, const std::string& line) {
    return reader.Control(sim::SplitWords(line));
}

TEST(SimCardReader, StartPollStop) {
    sim::TSimCardReader reader;
    EXPECT_EQ(Ask(reader, ":5FFF430000;"), ":5FFF220000;") << "a poll before start is refused";
    EXPECT_EQ(Ask(reader, ":5FFF410000;"), ":5FFF330000;");
    EXPECT_EQ(Ask(reader, ":5FFF430000;"), ":5FFF330000;") << "no key yet";

    ASSERT_EQ(Control(reader, "card present 01A2B3C4D5E6F7"), "ok");
    const uint8_t check = sim::TSimCardReader::CheckByte({0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7});
    char expected[64];
    std::snprintf(expected, sizeof expected, ":5FFF33000801A2B3C4D5E6F7%02X;", unsigned(check));
    EXPECT_EQ(Ask(reader, "noise:5FFF430000;"), expected) << "bytes before ':' are skipped";

    // The same key in lower case is accepted; badcrc asks for a reply whose check byte does not
    // match it.
    ASSERT_EQ(Control(reader, "card present 01a2b3c4d5e6f7 badcrc"), "ok");
    const std::string bad = Ask(reader, ":5FFF430000;");
    // The colon, ten digits up to the key, fourteen for the seven key bytes, two for the check
    // byte and the semicolon: 1 + 10 + 14 + 2 + 1 = 28.
    ASSERT_EQ(bad.size(), 28u);
    EXPECT_NE(bad.substr(24, 2), std::string(expected).substr(24, 2));

    ASSERT_EQ(Control(reader, "card remove"), "ok");
    EXPECT_EQ(Ask(reader, ":5FFF430000;"), ":5FFF330000;");
    EXPECT_EQ(Ask(reader, ":5FFF420000;"), ":5FFF330000;");
    EXPECT_FALSE(reader.Started());
    EXPECT_EQ(Ask(reader, ":5FFF440000;"), ":5FFF220000;") << "unknown command refused";
    EXPECT_EQ(Ask(reader, ":1234430000;"), "") << "another address";
    // The log keeps refused and ignored requests too. Its first C is the poll before the start,
    // and the four between A and B are the polls that were answered. Requests with an unknown
    // command or another address appear after a '?' with their digits.
    EXPECT_EQ(Control(reader, "card log"), "ok C A C C C C B ?5FFF440000 ?1234430000");
}

TEST(SimCardReader, Faults) {
    sim::TSimCardReader reader;
    ASSERT_EQ(Control(reader, "card fault silence"), "ok");
    EXPECT_EQ(Ask(reader, ":5FFF410000;"), "");
    ASSERT_EQ(Control(reader, "card fault garbage"), "ok");
    const std::string garbage = Ask(reader, ":5FFF410000;");
    EXPECT_FALSE(garbage.empty());
    // A reply begins with ':', so garbage must not, or the link could take it for the start of
    // one.
    EXPECT_NE(garbage[0], ':');
    ASSERT_EQ(Control(reader, "card fault none"), "ok");
    EXPECT_EQ(Ask(reader, ":5FFF410000;"), ":5FFF330000;");
    // A request that never ends is dropped, and the next one still answered.
    EXPECT_EQ(Ask(reader, ":" + std::string(1000, '5')), "");
    EXPECT_EQ(Ask(reader, ":5FFF410000;"), ":5FFF330000;");
}

TEST(SimCardReader, ControlErrors) {
    sim::TSimCardReader reader;
    // In turn: no word after card, no key, a key too short, a digit that is not hexadecimal, a
    // misspelt badcrc, an unknown fault, a surplus word and an unknown command. Just the leading
    // "error" is checked, so the rest of the message may change.
    for (const char* line : {"card", "card present", "card present 01A2", "card present 01A2B3C4D5E6FZ",
                             "card present 01A2B3C4D5E6F7 crc", "card fault loud", "card remove now", "card x"})
        EXPECT_EQ(Control(reader, line).rfind("error", 0), 0u) << line;
}

// 0 stands for no usable port number; main refuses it with a message and runs without a reader.
TEST(SimCardReader, PortOfELock) {
    EXPECT_EQ(sim::CardReaderPort("COM5"), 5);
    EXPECT_EQ(sim::CardReaderPort("COM12"), 12);
    EXPECT_EQ(sim::CardReaderPort("COM"), 0);
    EXPECT_EQ(sim::CardReaderPort("COMx"), 0);
    EXPECT_EQ(sim::CardReaderPort(""), 0);
}

}  // namespace
