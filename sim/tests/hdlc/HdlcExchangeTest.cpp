// The link library against the simulator: the host end and the device end,
// written apart, meeting on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hdlc.h"
#include "sim/Conversions.h"
#include "sim/testing/StandSim.h"

namespace {

class HdlcAgainstStandSim : public ::testing::Test {
protected:
    void SetUp() override {
        sim::testing::WriteStationConfig(station.Path(),
                                         "[Controler0]\nComPort=1\nComSpeed=115200\nAdress=10\n5Channel=1\n"
                                         "[Controler0_Channel0]\nAdr=1\n");
        standsim = std::make_unique<sim::testing::TStandSim>(station.Path());
        setenv("OVIT_COM_DIR", standsim->PortsDir().c_str(), 1);
        // Time-outs with room for a loaded machine; the delay fault is well past them.
        hdlcSetup(250, 2, 10, 0);
        ASSERT_EQ(hdlcInitComPort(1, 115200), 1);
    }
    void TearDown() override {
        hdlcCloseComPort(1);
        unsetenv("OVIT_COM_DIR");
    }

    int Exchange(int command, const std::vector<uint8_t>& data = {}) {
        uint8_t* reply = nullptr;
        int32_t length = 0;
        int result = _hdlcSendDataDll(1, 11, command, data.data(), static_cast<int32_t>(data.size()), &reply, &length);
        received.assign(reply, reply + (result == HDLC_DATA ? length : 0));
        return result;
    }

    sim::testing::TTempDir station;
    std::unique_ptr<sim::testing::TStandSim> standsim;
    std::vector<uint8_t> received;
};

}  // namespace

TEST_F(HdlcAgainstStandSim, MeasurementsAndSetpoints) {
    ASSERT_EQ(Exchange(0x25), HDLC_DATA);
    ASSERT_EQ(received.size(), 8u);
    double feed = sim::RawToPressure((received[4] << 8) | received[5]);
    EXPECT_GE(feed, 7.49);
    EXPECT_LE(feed, 8.01);

    // 0x7E and 0x7D in the codes cross the line escaped both ways.
    EXPECT_EQ(Exchange(0x20, {0x7E, 0x7D, 0x7D, 0x7E, 0x11, 0x11}), HDLC_OK);
    EXPECT_EQ(standsim->Stats("11")["codes"], "32381,32126,4369");
}

TEST_F(HdlcAgainstStandSim, FaultsGiveTheirResultCodes) {
    struct Case {
        const char* fault;
        int result;
    };
    const Case cases[] = {
        {"silence", HDLC_TIMEOUT},   {"badfcs", HDLC_ERRORCRC},      {"wrongaddr", HDLC_ERR},
        {"wrongcmd", HDLC_ERR},      {"noise 7", HDLC_DATA},         {"doubleflag", HDLC_DATA},
        {"noclose", HDLC_TIMEOUT},   {"delay 800", HDLC_TIMEOUT},    {"flood", HDLC_MOREDATARX},
        {"silence *1", HDLC_DATA},  // the retry gets through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(standsim->Control(std::string("fault 11 ") + c.fault), "ok");
        EXPECT_EQ(Exchange(0x25), c.result);
        ASSERT_EQ(standsim->Control("clear 11"), "ok");
        EXPECT_EQ(Exchange(0x25), HDLC_DATA);
    }
}
