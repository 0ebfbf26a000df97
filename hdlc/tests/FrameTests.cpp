// Framing, escaping, the check sequence and the receiver, from tables.
#include "Frame.h"
#include "PtyDevice.h"
#include "hdlc.h"

#include <gtest/gtest.h>

#include <string>

using hdlctest::TBytes;

namespace {

// Crc returns the running register without the final inversion, so the test applies the XOR with
// 0xFFFF itself before comparing. The second half checks the same function against an independent
// bitwise calculation.
TEST(Crc, MatchesTheX25CheckValueAndTheBitwiseForm) {
    const std::string check = "123456789";
    const uint16_t crc = hdlc::Crc(reinterpret_cast<const uint8_t*>(check.data()), check.size()) ^ 0xFFFF;
    EXPECT_EQ(crc, 0x906E);

    const TBytes samples[] = {{}, {0x00}, {0xFF}, {0x31, 0x25}, {0x7E, 0x7D, 0x20, 0x5E}, {0x30, 0x55, 1, 2, 3, 4}};
    for (const TBytes& s : samples)
        EXPECT_EQ(hdlc::Crc(s.data(), s.size()) ^ 0xFFFF, hdlctest::BitwiseFcs(s));
}

// The FCS goes in low byte first, as on the line. Running the check over content and FCS together
// then gives a fixed residue whatever the content, so a receiver need not separate the two. A
// single flipped bit must break it.
TEST(Crc, ContentWithItsFcsLeavesTheGoodResidue) {
    TBytes content{0x31, 0x25, 0x10, 0x7E};
    const uint16_t fcs = hdlctest::BitwiseFcs(content);
    content.push_back(fcs & 0xFF);
    content.push_back(fcs >> 8);
    EXPECT_EQ(hdlc::Crc(content.data(), content.size()), hdlc::kGoodResidue);
    content[2] ^= 0x01;
    EXPECT_NE(hdlc::Crc(content.data(), content.size()), hdlc::kGoodResidue);
}

// One request for BuildFrame; the expected frame is worked out from these fields in the test.
struct TFrameCase {
    const char* Name;
    uint8_t Address;
    uint8_t Command;
    TBytes Data;
};

// The cases put escapable bytes in the data and in the address and command. In the broadcast case
// the address equals the lead-in value 0xFF, which must go out unescaped.
TEST(BuildFrame, LeadInFlagsEscapingAndFcsOverUnescapedBytes) {
    const TFrameCase cases[] = {
        {"plain", 0x31, 0x25, {}},
        {"data to escape", 0x31, 0x20, {0x7E, 0x01, 0x7D}},
        {"escaped address and command", 0x7E, 0x7D, {0x5E, 0x5D}},
        {"broadcast", 0xFF, 0x21, {0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes content = hdlctest::Concat({c.Address, c.Command}, c.Data);
        // Expected: FF, then exactly the reply-style frame of the same content.
        const TBytes expected = hdlctest::Concat({0xFF}, hdlctest::Frame(content));
        std::vector<uint8_t> frame;
        hdlc::BuildFrame(c.Address, c.Command, c.Data.data(), c.Data.size(), frame);
        EXPECT_EQ(frame, expected);
    }
}

// Expected bytes are written by hand here, independent of the helper's framing: 7E becomes 7D 5E
// and 7D becomes 7D 5D, while the FCS covers the unescaped values.
TEST(BuildFrame, SpelledOutBytesForEscapedData) {
    const TBytes data{0x7E, 0x7D};
    std::vector<uint8_t> frame;
    hdlc::BuildFrame(0x30, 0x20, data.data(), data.size(), frame);
    const uint16_t fcs = hdlctest::BitwiseFcs({0x30, 0x20, 0x7E, 0x7D});
    TBytes expected{0xFF, 0x7E, 0x30, 0x20, 0x7D, 0x5E, 0x7D, 0x5D};
    // The FCS bytes can themselves be 7E or 7D and then need the same escaping.
    for (uint8_t b : {static_cast<uint8_t>(fcs & 0xFF), static_cast<uint8_t>(fcs >> 8)}) {
        if (b == 0x7E || b == 0x7D) {
            expected.push_back(0x7D);
            expected.push_back(b ^ 0x20);
        } else {
            expected.push_back(b);
        }
    }
    expected.push_back(0x7E);
    EXPECT_EQ(frame, expected);
}

// All 9992 bytes of address, command and data double to 19984. Lead-in, two flags and an FCS of 2
// to 4 bytes bring the frame to between 19989 and 19991, inside the limits 19988 and 19992 checked
// below.
TEST(BuildFrame, WorstCaseFitsTheReservedSize) {
    const TBytes data(hdlc::kMaxTxData, 0x7E);
    std::vector<uint8_t> frame;
    hdlc::BuildFrame(0x7E, 0x7D, data.data(), data.size(), frame);
    EXPECT_LE(frame.size(), hdlc::MaxFrameSize(hdlc::kMaxTxData));
    EXPECT_GE(frame.size(), 2 * (2 + hdlc::kMaxTxData) + 4);
}

// A byte sequence and the state that its last byte must produce.
struct TReceiveCase {
    const char* Name;
    TBytes Line;
    hdlc::TReceiver::TState Final;
    TBytes Content;  // what is stored when the last byte has been taken
};

// A flag closes the frame only once two bytes are stored: after 7E 31 another 7E is ignored, and
// the frame goes on with 25. An escape byte in the noise before the opening flag has no effect on
// what follows. Any escaped byte is XORed with 0x20, so 7D 31 is stored as 11.
TEST(Receiver, StatesFromByteSequences) {
    using S = hdlc::TReceiver::TState;
    const TReceiveCase cases[] = {
        {"simple frame", {0x7E, 0x31, 0x25, 0x7E}, S::Complete, {0x31, 0x25}},
        {"noise before the flag", {0x00, 0x31, 0x7D, 0xFF, 0x7E, 0x31, 0x25, 0x7E}, S::Complete, {0x31, 0x25}},
        {"two opening flags", {0x7E, 0x7E, 0x31, 0x25, 0x7E}, S::Complete, {0x31, 0x25}},
        {"flag after one byte is ignored", {0x7E, 0x31, 0x7E}, S::Receiving, {0x31}},
        {"then the frame goes on", {0x7E, 0x31, 0x7E, 0x25, 0x7E}, S::Complete, {0x31, 0x25}},
        {"escaped bytes", {0x7E, 0x7D, 0x5E, 0x7D, 0x5D, 0x7D, 0x31, 0x7E}, S::Complete, {0x7E, 0x7D, 0x11}},
        {"no closing flag yet", {0x7E, 0x31, 0x25, 0x01}, S::Receiving, {0x31, 0x25, 0x01}},
        {"noise only", {0x01, 0x02, 0x7D}, S::Receiving, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytes buffer(hdlc::kRxSize);
        hdlc::TReceiver r(buffer.data(), buffer.size());
        S state = S::Receiving;
        for (uint8_t b : c.Line)
            state = r.Put(b);
        EXPECT_EQ(state, c.Final);
        EXPECT_EQ(TBytes(r.Data(), r.Data() + r.Count()), c.Content);
    }
}

// Only the first case fills the 16-byte buffer. The other three store nothing, so they can end
// only through the limit on bytes seen.
TEST(Receiver, OverflowsAtTheBufferSizeAndOnEndlessStreams) {
    using S = hdlc::TReceiver::TState;
    struct TCase {
        const char* Name;
        uint8_t First;
        uint8_t Fill;
        size_t StoredAtOverflow;
    };
    const TCase cases[] = {
        {"data without a closing flag", 0x7E, 0x55, 16},
        {"noise that never opens a frame", 0x00, 0x55, 0},
        {"flags only", 0x7E, 0x7E, 0},
        {"escapes only", 0x7E, 0x7D, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytes buffer(16);
        hdlc::TReceiver r(buffer.data(), buffer.size());
        S state = r.Put(c.First);
        size_t fed = 1;
        // The cap of 1000 turns a receiver that never overflows into a failure instead of an
        // endless loop.
        while (state == S::Receiving && fed < 1000) {
            state = r.Put(c.Fill);
            ++fed;
        }
        EXPECT_EQ(state, S::Overflow);
        EXPECT_EQ(r.Count(), c.StoredAtOverflow);
        EXPECT_LE(fed, 2 * buffer.size() + 4);
    }
}

TEST(Receiver, AFullyEscapedFullBufferStillFits) {
    // 16 stored bytes, every one escaped: 1 + 32 bytes on the line, no overflow before the last.
    TBytes buffer(16);
    hdlc::TReceiver r(buffer.data(), buffer.size());
    auto state = r.Put(0x7E);
    // Fifteen pairs after the flag make 31 bytes on the line and 15 stored, one short of full.
    for (int i = 0; i < 15; ++i) {
        r.Put(0x7D);
        state = r.Put(0x5E);
    }
    EXPECT_EQ(state, hdlc::TReceiver::TState::Receiving);
    // The escape byte stores nothing; the byte after it is the sixteenth and fills the buffer. A
    // frame can therefore hold at most one byte less than the capacity.
    r.Put(0x7D);
    EXPECT_EQ(r.Put(0x5E), hdlc::TReceiver::TState::Overflow);
    EXPECT_EQ(r.Count(), 16u);
}

// A received content, already unescaped, with the verdict and the data expected under one reply
// mode.
struct TDecodeCase {
    const char* Name;
    int Mode;
    TBytes Content;
    int Result;
    TBytes Data;
};

// Appends the FCS low byte first, the order in which DecodeReply receives it.
TBytes WithFcs(TBytes content) {
    const uint16_t f = hdlctest::BitwiseFcs(content);
    content.push_back(f & 0xFF);
    content.push_back(f >> 8);
    return content;
}

// The request is address 0x31, command 0x25 in each case. Modes 1 and 2 have no command in the
// reply, so a second byte such as 0x99 counts as data there, while mode 0 refuses a wrong command
// with HDLC_ERR.
TEST(DecodeReply, ByReplyMode) {
    const TDecodeCase cases[] = {
        {"mode 0 data", 0, WithFcs({0x31, 0x25, 1, 2, 3}), HDLC_DATA, {1, 2, 3}},
        {"mode 0 no data", 0, WithFcs({0x31, 0x25}), HDLC_OK, {}},
        {"mode 0 other address", 0, WithFcs({0x32, 0x25, 1}), HDLC_ERR, {}},
        {"mode 0 other command", 0, WithFcs({0x31, 0x26, 1}), HDLC_ERR, {}},
        {"mode 0 bad fcs", 0, {0x31, 0x25, 1, 0x00, 0x00}, HDLC_ERRORCRC, {}},
        {"mode 1 data", 1, WithFcs({0x31, 7, 8}), HDLC_DATA, {7, 8}},
        {"mode 1 no data", 1, WithFcs({0x31}), HDLC_OK, {}},
        {"mode 1 other command is fine", 1, WithFcs({0x31, 0x99}), HDLC_DATA, {0x99}},
        {"mode 1 bad fcs", 1, {0x31, 7, 8, 9}, HDLC_ERRORCRC, {}},
        {"mode 2 data without fcs", 2, {0x31, 0xAA, 0xBB}, HDLC_DATA, {0xAA, 0xBB}},
        {"mode 2 other address", 2, {0x30, 0xAA}, HDLC_ERR, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const hdlc::TReply r = hdlc::DecodeReply(c.Content.data(), c.Content.size(), c.Mode, 0x31, 0x25);
        EXPECT_EQ(r.Result, c.Result);
        // The slice is taken for refused replies too, so these must report an empty range that
        // lies within the content.
        const TBytes data(c.Content.begin() + static_cast<long>(r.DataOffset),
                          c.Content.begin() + static_cast<long>(r.DataOffset + r.DataCount));
        EXPECT_EQ(data, c.Data);
    }
}

}  // namespace
