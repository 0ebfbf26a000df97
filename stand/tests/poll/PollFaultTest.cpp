// A silent, corrupting or vanishing controller: error codes per exchange, the
// channel delivered with no values, the link quality falling, the thread going on.
#include "PollFixture.h"
#include "app/Vocabulary.h"
#include "hdlc.h"

namespace polltest {
namespace {

TEST_F(PollTest, FaultyRepliesGiveErrorCodesAndNoValues) {
    StartStand();
    stand::TChannel& ch = Channel(0, 0);
    ch.Active = 1;
    ASSERT_TRUE(Wait([&] { return !app::IsNoValue(ch.PressDevice.LastValue); }));

    struct Case {
        const char* fault;
        int code;
    };
    const Case cases[] = {
        {"silence", HDLC_TIMEOUT},
        {"badfcs", HDLC_ERRORCRC},
        {"wrongaddr", HDLC_ERR},
        {"short 7", HDLC_ERR},  // a five-channel device owes eight bytes
        {"flood", HDLC_ERR},    // no closing flag: no measurement in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(sim->Control(std::string("fault 49 ") + c.fault), "ok");
        const int errors = ch.LinkErrors;
        EXPECT_TRUE(Wait([&] { return ch.LinkErrors >= errors + 3 && ch.LastLinkError == c.code; }))
            << ch.LastLinkError;
        EXPECT_LE(ch.LinkQuality(), 7);
        EXPECT_TRUE(app::IsNoValue(ch.PressDevice.LastValue));
        EXPECT_TRUE(app::IsNoValue(ch.FlowDevice.LastValue));

        ASSERT_EQ(sim->Control("clear 49"), "ok");
        EXPECT_TRUE(Wait([&] { return !app::IsNoValue(ch.PressDevice.LastValue); }));
    }
}

TEST_F(PollTest, ControllerThatDisappearsAndComesBackIsPolledAgain) {
    StartStand();
    stand::TChannel& ch = Channel(0, 0);
    ch.Active = 1;
    ASSERT_TRUE(Wait([&] { return !app::IsNoValue(ch.PressDevice.LastValue); }));

    ASSERT_EQ(sim->Control("disconnect 1 400"), "ok");
    // The port is given up: its channels show no value and the port error,
    // not their last pressure.
    ASSERT_TRUE(Wait([&] { return app::IsNoValue(ch.PressDevice.LastValue); }));
    EXPECT_EQ(ch.LastLinkError, HDLC_PORTNOOPEN);
    EXPECT_EQ(Controller(0).LinkState, -6);
    // Back after 400 ms; the port is opened again and the values return.
    EXPECT_TRUE(Wait([&] { return !app::IsNoValue(ch.PressDevice.LastValue); }, 8000));
    EXPECT_EQ(Controller(0).PortOpen, 1);
    EXPECT_EQ(Controller(0).LinkState, 0);
    // The other port was never disturbed.
    EXPECT_EQ(Controller(1).PortOpen, 1);
}

}  // namespace
}  // namespace polltest
