// A key read by the program's reader worker from standsim's card reader,
// over a real pseudo-terminal in real time.
#include "access/CardReader.h"
#include "sim/CardReader.h"
#include "sim/testing/StandSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using access_core::TCardReader;
using access_core::TReaderState;

// Each test gets its own simulator process state: a temporary station, a fresh standsim and
// OVIT_COM_DIR aimed at its ports directory, so TCardReader(5) meets the simulated reader. The
// variable belongs to the whole process, so these tests cannot run side by side in threads.
class CardReaderLink : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before standsim is created, which is given this directory. ELock=COM5 yields
        // the port com5 and ComPort=1 yields com1.
        sim::testing::WriteStationConfig(station_.Path(),
                                         "[VOKT]\nELock=COM5\n"
                                         "[Controler0]\nComPort=1\nAdress=10\n5Channel=1\n"
                                         "[Controler0_Channel0]\nAdr=1\n");
        standsim_ = std::make_unique<sim::testing::TStandSim>(station_.Path());
        ::setenv("OVIT_COM_DIR", standsim_->PortsDir().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("OVIT_COM_DIR");
        standsim_.reset();
    }
    // Waits until the control socket's answer to `line` satisfies `done`.
    bool WaitControl(const std::string& line, const std::function<bool(const std::string&)>& done) {
        // The steady clock keeps the five-second limit independent of changes to the system time.
        // On time-out the result is false, which the callers turn into a fatal failure.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (done(standsim_->Control(line)))
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Counts " C" entries in the log answer, each being one poll: "ok A C C" gives 2, which
    // satisfies a count of 2 but not 3.
    static bool HasPolls(const std::string& log, int count) {
        int n = 0;
        for (size_t p = log.find(" C"); p != std::string::npos; p = log.find(" C", p + 1))
            ++n;
        return n >= count;
    }

    // Declared before standsim_, so it is destroyed after it and the directory outlasts the
    // simulator using it.
    sim::testing::TTempDir station_;
    std::unique_ptr<sim::testing::TStandSim> standsim_;
};

TEST_F(CardReaderLink, ReadyLineNamesTheReaderPort) {
    EXPECT_EQ(standsim_->Ports(), (std::vector<std::string>{"com1", "com5"}));
}

TEST_F(CardReaderLink, KeyPresentedWhileWaiting) {
    TCardReader reader(5);
    // Two logged polls prove the reader has got past its start and is waiting, so the state checks
    // below do not race with the worker thread.
    ASSERT_TRUE(WaitControl("card log", [](const std::string& log) { return HasPolls(log, 2); }));
    EXPECT_TRUE(reader.State().Waiting);
    EXPECT_EQ(reader.State().Result, access_core::rrRunning);
    ASSERT_EQ(standsim_->Control("card present 01A2B3C4D5E6F7"), "ok");
    ASSERT_TRUE(reader.WaitFinished(5000));
    const TReaderState s = reader.State();
    EXPECT_EQ(s.Result, access_core::rrKey);
    // Two hex digits and the terminating zero.
    char check[3];
    std::snprintf(check, sizeof check, "%02X",
                  unsigned(sim::TSimCardReader::CheckByte({0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7})));
    EXPECT_EQ(s.KeyText, std::string("01A2B3C4D5E6F7-") + check);
    EXPECT_EQ(standsim_->Control("card log").substr(0, 7), "ok A C ");
}

// What each state of the reader makes of one key read.
TEST_F(CardReaderLink, ReaderStates) {
    struct Case { const char* name; const char* setup; access_core::TReadResult result; const char* error; };
    const Case cases[] = {
        {"bad check byte", "card present 0100000000000A badcrc", access_core::rrBadKey, "Неисправный ключ!"},
        {"silent", "card fault silence", access_core::rrStartFailed, ""},
        {"garbage", "card fault garbage", access_core::rrStartFailed, ""},
    };
    // The cases share one standsim, so the fault and key left by the previous case are cleared
    // first. The reader is created only after the setup, so it meets the fault while starting.
    for (const auto& c : cases) {
        ASSERT_EQ(standsim_->Control("card fault none"), "ok");
        ASSERT_EQ(standsim_->Control("card remove"), "ok");
        ASSERT_EQ(standsim_->Control(c.setup), "ok") << c.name;
        TCardReader reader(5);
        ASSERT_TRUE(reader.WaitFinished(5000)) << c.name;
        EXPECT_EQ(reader.State().Result, c.result) << c.name;
        EXPECT_EQ(reader.State().ErrorText, c.error) << c.name;
        EXPECT_FALSE(reader.State().PortFailed) << c.name;
    }
}

// The fault is set only after two polls, so the result is rrNoAnswer; the same silence from the
// beginning gives rrStartFailed in ReaderStates.
TEST_F(CardReaderLink, ReaderFallsSilentMidWait) {
    TCardReader reader(5);
    ASSERT_TRUE(WaitControl("card log", [](const std::string& log) { return HasPolls(log, 2); }));
    ASSERT_EQ(standsim_->Control("card fault silence"), "ok");
    ASSERT_TRUE(reader.WaitFinished(5000));
    EXPECT_EQ(reader.State().Result, access_core::rrNoAnswer);
    EXPECT_EQ(reader.State().ErrorText, "Считыватель не отвечает!");
}

TEST_F(CardReaderLink, KeyRemovedThenCancelStopsTheReader) {
    ASSERT_EQ(standsim_->Control("card present 01A2B3C4D5E6F7"), "ok");
    ASSERT_EQ(standsim_->Control("card remove"), "ok");
    TCardReader reader(5);
    ASSERT_TRUE(WaitControl("card log", [](const std::string& log) { return HasPolls(log, 3); }));
    EXPECT_EQ(reader.State().Result, access_core::rrRunning) << "no key, still waiting";
    reader.Cancel();
    ASSERT_TRUE(reader.WaitFinished(5000));
    EXPECT_EQ(reader.State().Result, access_core::rrCancelled);
    const std::string log = standsim_->Control("card log");
    // After a cancel the last log entry must be B, with no further poll behind it.
    EXPECT_EQ(log.substr(log.size() - 2), " B");
}

// The station defines only com1 and com5. PortFailed tells this case from a silent reader, which
// also ends in rrStartFailed.
TEST_F(CardReaderLink, PortThatIsNotThere) {
    TCardReader reader(9);
    ASSERT_TRUE(reader.WaitFinished(5000));
    EXPECT_TRUE(reader.State().PortFailed);
    EXPECT_EQ(reader.State().Result, access_core::rrStartFailed);
    EXPECT_FALSE(reader.State().PortError.empty());
}

}  // namespace
