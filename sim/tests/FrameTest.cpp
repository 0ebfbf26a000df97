// The device end of the link framing: check sequence, escaping, reply frames
// and the receiver that picks requests out of a byte stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Frame.h"

using sim::TFrameReceiver;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes HostRequest(uint8_t address, uint8_t command, const Bytes& data) {
    return sim::BuildRequest(address, command, data);
}

// Leaves out None, so the result lists how each frame ended, in order. The receiver belongs to the
// caller and keeps its state between calls, which lets a test check how it recovers.
std::vector<TFrameReceiver::TEvent> Feed(TFrameReceiver& rx, const Bytes& bytes) {
    std::vector<TFrameReceiver::TEvent> events;
    for (uint8_t b : bytes) {
        auto e = rx.Push(b);
        if (e != TFrameReceiver::TEvent::None) events.push_back(e);
    }
    return events;
}

}  // namespace

TEST(FrameFcs, KnownCheckValues) {
    // The catalogue check value of CRC-16/X.25 over "123456789" is 0x906E.
    std::string check = "123456789";
    Bytes bytes(check.begin(), check.end());
    EXPECT_EQ(sim::FrameFcs(bytes), 0x906E);
    // With no input the initial 0xFFFF is only inverted, which gives 0.
    EXPECT_EQ(sim::FrameFcs(Bytes{}), 0x0000);

    // Content followed by its FCS, low byte first, leaves the good residue.
    for (const Bytes& content : {Bytes{0x03, 0x25}, Bytes{0x7E, 0x7D, 0x00, 0xFF}, bytes}) {
        // This lets a receiver run the check over content and FCS together without splitting them
        // first. The byte order matters: 0x906E has to be appended as 6E 90.
        Bytes withFcs = content;
        uint16_t fcs = sim::FrameFcs(content);
        withFcs.push_back(static_cast<uint8_t>(fcs & 0xFF));
        withFcs.push_back(static_cast<uint8_t>(fcs >> 8));
        EXPECT_EQ(sim::FcsUpdate(sim::kFcsInit, withFcs), sim::kFcsGoodResidue);
    }
}

TEST(FrameEscaping, OnlyFlagAndEscapeAreEscaped) {
    struct Case {
        uint8_t in;
        Bytes out;
    };
    // An escaped byte is sent as 0x7D and the byte with bit 0x20 flipped: 0x7E becomes 7D 5E, and
    // 0x7D becomes 7D 5D. 0x5E and 0x5D themselves travel plain, as they have a special meaning
    // only after 0x7D.
    const Case cases[] = {
        {0x7E, {0x7D, 0x5E}}, {0x7D, {0x7D, 0x5D}}, {0x5E, {0x5E}}, {0x5D, {0x5D}},
        {0x00, {0x00}},       {0xFF, {0xFF}},       {0x20, {0x20}}, {0x7F, {0x7F}},
    };
    for (const auto& c : cases) {
        Bytes out;
        sim::AppendEscaped(out, c.in);
        EXPECT_EQ(out, c.out) << "byte " << int(c.in);
    }
}

TEST(FrameReply, WireFormOfReplies) {
    // A reply without data: flag, address, command, FCS, flag.
    Bytes ack = sim::BuildReply(0x03, 0x20, {});
    uint16_t fcs = sim::FrameFcs(Bytes{0x03, 0x20});
    // Six bytes hold only because neither FCS byte of this content is 0x7E or 0x7D; either would
    // be escaped and lengthen the frame.
    ASSERT_EQ(ack.size(), 6u);
    EXPECT_EQ(ack, (Bytes{0x7E, 0x03, 0x20, uint8_t(fcs & 0xFF), uint8_t(fcs >> 8), 0x7E}));

    // Data bytes 0x7E and 0x7D travel escaped; the FCS is over the plain bytes.
    Bytes reply = sim::BuildReply(0x7E, 0x25, Bytes{0x7D, 0x01});
    Bytes content = sim::ReplyContent(0x7E, 0x25, Bytes{0x7D, 0x01});
    EXPECT_EQ(sim::FcsUpdate(sim::kFcsInit, content), sim::kFcsGoodResidue);
    // The address 0x7E becomes 7D 5E, the command 0x25 stays, and the data 7D 01 becomes 7D 5D 01.
    // The FCS bytes that follow are not compared here.
    Bytes expectStart{0x7E, 0x7D, 0x5E, 0x25, 0x7D, 0x5D, 0x01};
    EXPECT_TRUE(std::equal(expectStart.begin(), expectStart.end(), reply.begin()));
    EXPECT_EQ(reply.back(), 0x7E);

    // With false the closing flag is left out. Escaping removes every 0x7E from the content, so a
    // last byte other than 0x7E proves that the flag is absent. FrameContent must give the same
    // bytes with or without it.
    Bytes open = sim::WrapFrame(content, false);
    EXPECT_NE(open.back(), 0x7E);
    EXPECT_EQ(sim::FrameContent(open), content);  // what arrived of an open frame
    EXPECT_EQ(sim::FrameContent(reply), content);

    // The host's form: lead-in, then the same frame.
    Bytes request = sim::BuildRequest(0x03, 0x20, {});
    EXPECT_EQ(request, (Bytes{0xFF, 0x7E, 0x03, 0x20, uint8_t(fcs & 0xFF), uint8_t(fcs >> 8), 0x7E}));
}

TEST(FrameReceiver, PicksRequestsOutOfTheStream) {
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<TFrameReceiver::TEvent> events;
    };
    using E = TFrameReceiver::TEvent;
    Bytes good = HostRequest(0x03, 0x25, {});
    Bytes withData = HostRequest(0x7D, 0x20, {0x7E, 0x00, 0x7D, 0x11, 0x22, 0x33});
    auto concat = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    Bytes badFcs = good;
    // The byte before the closing flag belongs to the FCS, so the content stays intact and just
    // the check fails.
    badFcs[badFcs.size() - 2] ^= 0x01;
    // The lead-in 0xFF between two requests gives no event, and neither does the empty stretch
    // between two opening flags. The short case has address and command but no FCS: two bytes
    // between the flags, where the smallest good frame has four. Bytes that never meet a flag are
    // passed over silently.
    const Case cases[] = {
        {"plain request", good, {E::Frame}},
        {"escaped address and data", withData, {E::Frame}},
        {"two requests in a row", concat({good, good}), {E::Frame, E::Frame}},
        {"noise before the flag", concat({{0x11, 0x7D, 0x00}, good}), {E::Frame}},
        {"two opening flags", concat({{0xFF, 0x7E}, Bytes(good.begin() + 1, good.end())}), {E::Frame}},
        {"bad check sequence", badFcs, {E::BadFcs}},
        {"too short", {0xFF, 0x7E, 0x03, 0x25, 0x7E}, {E::TooShort}},
        {"good after bad", concat({badFcs, good}), {E::BadFcs, E::Frame}},
        {"bytes without a flag", {0x01, 0x02, 0x03, 0x25}, {}},
    };
    for (const auto& c : cases) {
        // A new receiver for each case, so that a broken stream cannot affect the next one.
        TFrameReceiver rx;
        EXPECT_EQ(Feed(rx, c.stream), c.events) << c.name;
    }

    TFrameReceiver rx;
    ASSERT_EQ(Feed(rx, withData), std::vector<E>{E::Frame});
    // The request stays readable after its Frame event, with the escapes undone: the address came
    // over the wire as 7D 5D.
    EXPECT_EQ(rx.Request().address, 0x7D);
    EXPECT_EQ(rx.Request().command, 0x20);
    EXPECT_EQ(rx.Request().data, (Bytes{0x7E, 0x00, 0x7D, 0x11, 0x22, 0x33}));
}

TEST(FrameReceiver, OverlongFrameIsDroppedAndTheNextOneServed) {
    TFrameReceiver rx;
    Bytes flood{0x7E};
    // 0x55 needs no escape, so the content passes the limit by ten bytes. The whole flood must
    // give a single Overflow, not one for each surplus byte nor a check error at the closing flag.
    flood.insert(flood.end(), sim::kMaxRequestContent + 10, 0x55);
    flood.push_back(0x7E);
    auto events = Feed(rx, flood);
    ASSERT_EQ(events, std::vector<TFrameReceiver::TEvent>{TFrameReceiver::TEvent::Overflow});
    // The same receiver is used on purpose: after the overflow it has to find the next opening
    // flag by itself.
    EXPECT_EQ(Feed(rx, HostRequest(0x05, 0x25, {})), std::vector<TFrameReceiver::TEvent>{TFrameReceiver::TEvent::Frame});
    EXPECT_EQ(rx.Request().address, 0x05);
}

TEST(FrameReceiver, LongestRequestFits) {
    TFrameReceiver rx;
    // The data takes 19980 bytes on the wire, but the content is only 9994 with address, command
    // and FCS. The receiver has to hold a request of this size.
    Bytes data(9990, 0x7E);  // every byte escaped on the wire
    EXPECT_EQ(Feed(rx, HostRequest(0x02, 0x21, data)), std::vector<TFrameReceiver::TEvent>{TFrameReceiver::TEvent::Frame});
    EXPECT_EQ(rx.Request().data.size(), 9990u);
}
