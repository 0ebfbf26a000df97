/*
 * Builds requests and parses replies as plain text, with no socket or thread involved. A reply
 * first goes through SplitReply, which cuts it into records at '!' and fields at '#', then through
 * ParseReply, which turns one record into a TRadioReply or nothing. Reply times are Moscow time
 * converted to the zone of the process, so tests that check them set TZ through a guard.
 */
#include "radio/Protocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace radio;

namespace {

// Empty both when the text does not split into exactly one record and when ParseReply rejects that
// record.
std::optional<TRadioReply> ParseOne(const std::string& text, bool voktEmul = false) {
    const auto records = SplitReply(text);
    if (records.size() != 1)
        return std::nullopt;
    return ParseReply(records[0], voktEmul);
}

// Runs a block with TZ set for this process, restoring it after.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells an unset TZ from an empty one; the destructor removes the first and puts back the
    // second.
    bool had_ = false;
    // A copy, because setenv may invalidate the pointer that getenv returned.
    std::string old_;
};

}  // namespace

TEST(RadioProtocol, Requests) {
    struct Case {
        TRadioRequest request;
        const char* text;
    };
    // The fields are counter, command, address, head, tail, track and identity. Only block
    // commands carry ADRMI: WAYS drops the 5 and CANCEL_TRAIN the 9 given here, the latter naming
    // its pair in PARAMS as head*tail*track. The TRANSL identity is appended as it stands, so it
    // must bring its own leading '*'.
    const Case cases[] = {
        {{17, rcGetLastData, 5, 0, 0, 0, ""}, "NSEND=17#ADRMI=5#COMMAND=GET_LASTDATA#"},
        {{18, rcGetTrain, 0, 5, 6, 2, ""}, "NSEND=18#COMMAND=GET_TRAIN#PARAMS=5*6*2#"},
        {{19, rcCancelTrain, 9, 5, 6, 2, ""}, "NSEND=19#COMMAND=CANCEL_TRAIN#PARAMS=5*6*2#"},
        {{1, rcWays, 5, 0, 0, 0, ""}, "NSEND=1#COMMAND=WAYS#"},
        {{2, rcOffAllMi, 5, 0, 0, 0, ""}, "NSEND=2#COMMAND=OFFALLMI#"},
        {{3, rcTransl, 7, 0, 0, 0, "*35*1*2"}, "NSEND=3#ADRMI=7#COMMAND=TRANSL*35*1*2#"},
        {{4, rcValve, 6, 0, 0, 0, ""}, "NSEND=4#ADRMI=6#COMMAND=VALVE#"},
        {{5, rcWrst, 6, 0, 0, 0, ""}, "NSEND=5#ADRMI=6#COMMAND=WRST#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildRequest(c.request), c.text);
}

TEST(RadioProtocol, SplittingRecordsAndFields) {
    // Empty pieces vanish: "##" gives no blank field and the closing "!!" no blank record. The
    // line break after the first '!' must not stick to the next NSEND either.
    const auto records = SplitReply("NSEND=1#COMMAND=WAYS#PARAMS=HEAD=1;3*END=2 4#!\r\nNSEND=2##COMMAND=OFFALLMI#!!");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].size(), 3u);
    EXPECT_EQ(records[0][2], "PARAMS=HEAD=1;3*END=2_4");  // blanks become '_'
    EXPECT_EQ(records[1], (std::vector<std::string>{"NSEND=2", "COMMAND=OFFALLMI"}));
    const auto longField = SplitReply(std::string(400, 'x'));
    EXPECT_EQ(longField[0][0].size(), 255u);
    // A record is cut at 255 characters too, separators counted: fields past
    // the cut are gone, the one across it is shortened, and the next record
    // starts whole.
    const std::string head = "NSEND=1#COMMAND=GET_LASTDATA#";  // 29 characters
    const std::string filler(220, 'y');                        // ends at 249
    const auto longRecord = SplitReply(head + filler + "#PRESS=4.5#WAVE=7#!NSEND=2#COMMAND=WAYS#");
    ASSERT_EQ(longRecord.size(), 2u);
    ASSERT_EQ(longRecord[0].size(), 4u);
    EXPECT_EQ(longRecord[0][2], filler);
    EXPECT_EQ(longRecord[0][3], "PRESS");  // 250 is "#", then 251 ... 255
    EXPECT_EQ(longRecord[1], (std::vector<std::string>{"NSEND=2", "COMMAND=WAYS"}));
    EXPECT_TRUE(SplitReply("").empty());
}

TEST(RadioProtocol, RecordValidity) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A GET_LASTDATA reply needs a pressure or DATA=MINOTUPDATED; a battery value alone is not a
    // reading. Block commands also need an address, which the stand commands do without.
    const Case cases[] = {
        {"NSEND=1#COMMAND=WAYS#", true},  // no address needed for the stand commands
        {"COMMAND=WAYS#", false},         // no NSEND
        {"NSEND=x#COMMAND=WAYS#", false},
        {"NSEND=1#COMMAND=NOTHING#", false},
        {"NSEND=1#ADRMI=5#COMMAND=VALVE#", false},            // PARAMS required
        {"NSEND=1#COMMAND=VALVE#PARAMS=true", false},         // address required
        {"NSEND=1#ADRMI=5#COMMAND=VALVE#PARAMS=true", true},
        {"NSEND=1#ADRMI=5#COMMAND=GET_LASTDATA#PARAMS=AKB=1200", false},  // no reading at all
        {"NSEND=1#ADRMI=5#COMMAND=GET_LASTDATA#PARAMS=DATA=MINOTUPDATED", true},
        {"NSEND=1#ADRMI=5#COMMAND=GET_LASTDATA#PARAMS=PRESS=-10*DATA=MINOTUPDATED", true},
        {"nsend=4#adrmi=5#command=get_lastdata#params=PRESS=812", true},  // names without case
        {"NSEND = 4#ADRMI=5#COMMAND=GET_LASTDATA#PARAMS=PRESS=812", false},  // blanks arrive as '_'
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseOne(c.text).has_value(), c.valid) << c.text;
}

TEST(RadioProtocol, LastDataValues) {
    ZoneGuard zone("UTC");
    // The pressure may use a decimal comma or a point. BUF holds DATA and PRESS pairs separated by
    // '|', and its sample times are converted from Moscow time like the main one.
    const auto r = ParseOne(
        "NSEND=42#ADRMI=6#COMMAND=GET_LASTDATA#PARAMS=AKB=1215*GPS=12*PRESS=812,5*DATA=241231230000*WAVE=3500*"
        "BUF=DATA=241231225958|PRESS=800|DATA=241231225959|PRESS=805.5|");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Counter, 42);
    EXPECT_EQ(r->Address, 6);
    EXPECT_EQ(r->Command, rcGetLastData);
    EXPECT_EQ(r->Akb, 1215);
    EXPECT_EQ(r->Gps, 12);
    EXPECT_DOUBLE_EQ(r->Press, 812.5);
    EXPECT_EQ(app::DateTimeText(r->Time), "31.12.2024 20:00:00");  // Moscow 23:00 is 20:00 UTC
    EXPECT_EQ(r->Wave, 3500);
    ASSERT_EQ(r->Buffer.size(), 2u);
    EXPECT_DOUBLE_EQ(r->Buffer[1].Press, 805.5);
    EXPECT_EQ(app::DateTimeText(r->Buffer[0].Time), "31.12.2024 19:59:58");

    // With emulation on, the pressure comes from the address and the received 1 is ignored: 6 / 30
    // + 0.03 = 0.23.
    const auto emulated = ParseOne("NSEND=1#ADRMI=6#COMMAND=GET_LASTDATA#PARAMS=PRESS=1", true);
    EXPECT_DOUBLE_EQ(emulated->Press, 6 / 30.0 + 0.03);
    // An unreadable or empty optional value becomes -1 without rejecting the record, since PRESS
    // is present.
    const auto junk = ParseOne("NSEND=1#ADRMI=6#COMMAND=GET_LASTDATA#PARAMS=PRESS=1*AKB=x*WAVE=");
    EXPECT_EQ(junk->Akb, -1);
    EXPECT_EQ(junk->Wave, -1);
}

TEST(RadioProtocol, MoscowTimeBecomesLocalTime) {
    struct Case {
        const char* zone;
        const char* data;
        const char* local;  // empty: no time
    };
    // Moscow is UTC+3 on these dates: 12:00 there is 09:00 UTC, hence 11:00 in Berlin in June and
    // 10:00 in January. A date that does not exist, a length other than 12 or a non-digit gives no
    // time.
    const Case cases[] = {
        {"Europe/Moscow", "240615120000", "15.06.2024 12:00:00"},
        {"Asia/Yekaterinburg", "240615120000", "15.06.2024 14:00:00"},
        {"Europe/Berlin", "240615120000", "15.06.2024 11:00:00"},   // summer time: UTC+2
        {"Europe/Berlin", "240115120000", "15.01.2024 10:00:00"},   // winter: UTC+1
        {"America/New_York", "240115120000", "15.01.2024 04:00:00"},  // west of UTC
        {"UTC", "240101010000", "31.12.2023 22:00:00"},             // across the year
        {"UTC", "240231120000", ""},                                // 31 February
        {"UTC", "241301120000", ""},
        {"UTC", "24010112000", ""},
        {"UTC", "2401011200xx", ""},
    };
    for (const auto& c : cases) {
        ZoneGuard zone(c.zone);
        const auto t = MoscowToLocal(c.data);
        EXPECT_EQ(t ? app::DateTimeText(*t) : "", c.local) << c.zone << " " << c.data;
    }
}

TEST(RadioProtocol, BindingOffAndReset) {
    const auto bound = ParseOne("NSEND=1#COMMAND=GET_TRAIN#PARAMS=ADRMI0=255*ADRMI1=6*true");
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->BindResult, 1);
    EXPECT_EQ(bound->Address, 6);  // head 255 takes the tail address

    const auto refused = ParseOne("NSEND=1#COMMAND=GET_TRAIN#PARAMS=busy");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->BindResult, 2);  // still requested: asked again next pass
    // With no address, TUdpThread::ApplyReply finds no block and leaves BlockState alone, so the
    // bind request stands.
    EXPECT_EQ(refused->Address, -1);

    EXPECT_FALSE(ParseOne("NSEND=1#COMMAND=CANCEL_TRAIN#PARAMS=TRUE*ADRMI0=5"));  // tail missing
    EXPECT_EQ(ParseOne("NSEND=1#COMMAND=CANCEL_TRAIN#PARAMS=TRUE*ADRMI0=5*ADRMI1=6")->BindResult, 0);

    EXPECT_TRUE(ParseOne("NSEND=1#COMMAND=OFFALLMI#PARAMS=True")->Done);
    // Valid but not done: ApplyReply then keeps OffAllMiPending set, and OFFALLMI is chosen again.
    EXPECT_FALSE(ParseOne("NSEND=1#COMMAND=OFFALLMI#")->Done);
    // A refused reset is turned into another command, so ApplyReply does not clear the block's
    // wave report.
    EXPECT_EQ(ParseOne("NSEND=1#ADRMI=5#COMMAND=WRST#PARAMS=no")->Command, rcGetCount);
    EXPECT_EQ(ParseOne("NSEND=1#ADRMI=5#COMMAND=WRST#PARAMS=true")->Command, rcWrst);

    const auto ways = ParseOne("NSEND=1#COMMAND=WAYS#PARAMS=HEAD=1;3;5*END=2;4;6");
    EXPECT_EQ(ways->HeadList, "1;3;5");
    EXPECT_EQ(ways->TailList, "2;4;6");
    // The answer keeps its "PARAMS=" prefix; ApplyReply stores this text as the block's identity.
    EXPECT_EQ(ParseOne("NSEND=1#ADRMI=7#COMMAND=TRANSL#PARAMS=*35*0")->Answer, "PARAMS=*35*0");
}
