// The radio thread against the simulator's radio server on loopback: the
// start-up order, blocks that follow the modelled pipe, binding and release,
// the tail valve, errors and where they go, a server that goes away, bad
// replies, and how fast the thread stops.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/Log.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "radio/TcpClient.h"
#include "radio/UdpThread.h"
#include "sim/testing/StandSim.h"
#include "stand/CalcValue.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"

namespace {

using namespace std::chrono_literals;

const char* const Station =
    "[Controler0]\n"
    "ComPort=211\n"
    "Adress=48\n"
    "5Channel=1\n"
    "[Controler0_Channel0]\n"
    "Adr=1\n"
    "Way=1\n"
    "[Controler0_Channel1]\n"
    "Adr=2\n"
    "Way=2\n"
    "[NetConnect]\n"
    "IpAddresManager=127.0.0.1\n"
    "IPVoktPort=0\n";

const std::string NoReply = "Нет ответа от Радиосервера";
const std::string NoNetwork = "Ошибка. На сервере нет сети";
const std::string BadReply = "Не корректный ответ от Радиосервера";

class RadioLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MainThread().SetMainThreadHere();
        platform::SetProgramFolder(dir_.Path());
        sim::testing::WriteStationConfig(dir_.Path(), Station);
        sim_ = std::make_unique<sim::testing::TStandSim>(dir_.Path());
        const std::string answer = sim_->Control("radio port");
        ASSERT_EQ(answer.rfind("ok port=", 0), 0u) << answer;
        ASSERT_TRUE(stand_.Load(dir_.File("config.ini")));
        stand_.Net.Port = std::stoi(answer.substr(8));
        stand_.SetOnStatusText([this](const std::string& text) { status_.push_back(text); });
        Set("49 pressure 4.5");
        Set("50 pressure 2.0");
    }
    void TearDown() override {
        thread_.reset();
        platform::SetProgramFolder("");
    }

    void Set(const std::string& what) { ASSERT_EQ(sim_->Control("set " + what), "ok"); }
    void Radio(const std::string& what) { ASSERT_EQ(sim_->Control("radio " + what), "ok"); }

    void Start(bool emulate = false) {
        radio::TUdpThreadOptions options;
        options.EnableRadio = true;
        options.RadioEmul = emulate;
        thread_ = std::make_unique<radio::TUdpThread>(stand_, options);
        thread_->Start();
    }

    stand::TChannel& Channel(int ch) { return *stand_.GetChannel(0, ch); }

    void Bind(int ch, int head, int tail) {
        Channel(ch).UseBlocks = 1;
        Channel(ch).Blocks.Head.Address = uint8_t(head);
        Channel(ch).Blocks.Tail.Address = uint8_t(tail);
        Channel(ch).Way = ch + 1;
        Channel(ch).Blocks.AssignBlocks();
    }

    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 8000ms) {
        return platform::MainThread().WaitDraining(done, timeout);
    }

    bool Reads(const stand::TMi& mi, double atm) const { return std::abs(mi.Filtered() - atm) < 0.01; }
    bool PairReads(int ch, double head, double tail) {
        return Reads(Channel(ch).Blocks.Head, head) && Reads(Channel(ch).Blocks.Tail, tail);
    }

    std::string NetLog() const { return testutil::ReadAll(dir_.File("LOG/" + app::LogFileName(app::logNetwork))); }
    size_t LogCount(const std::string& text) const {
        const std::string log = NetLog();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    int RadioStat(const std::string& key) {
        const std::string answer = sim_->Control("radio stats");
        const size_t at = answer.find(" " + key + "=");
        return at == std::string::npos ? 0 : std::stoi(answer.substr(at + key.size() + 2));
    }

    testutil::TempDir dir_;
    std::unique_ptr<sim::testing::TStandSim> sim_;
    stand::TVOKT stand_;
    std::vector<std::string> status_;
    std::unique_ptr<radio::TUdpThread> thread_;
};

TEST_F(RadioLinkTest, StartUpOrderThenBlocksFollowThePipe) {
    Bind(0, 1, 2);
    Start();
    ASSERT_TRUE(WaitFor([&] { return PairReads(0, 4.5, 4.5); }));
    EXPECT_EQ(Channel(0).Blocks.BlockState, stand::bsBound);
    EXPECT_EQ(stand_.HeadBlockList, "1;3;5;7;9");
    EXPECT_EQ(stand_.OffAllMiPending, 0);

    // OFFALLMI until agreed, then WAYS until the lists are known, then the pair.
    std::string log = sim_->Control("radio log");
    ASSERT_EQ(log.rfind("ok OFFALLMI WAYS", 0), 0u) << log;
    EXPECT_EQ(log.find("OFFALLMI", 4), std::string::npos) << log;
    EXPECT_LT(log.rfind("WAYS"), log.find("GET_TRAIN")) << log;
    EXPECT_LT(log.find("GET_TRAIN"), log.find("GET_LASTDATA")) << log;

    Set("49 pressure 3.2");
    EXPECT_TRUE(WaitFor([&] { return PairReads(0, 3.2, 3.2); }));
    // The other channel's pair is not asked for.
    EXPECT_TRUE(app::IsNoValue(Channel(1).Blocks.Tail.Filtered()));
    EXPECT_NE(NetLog().find("->:NSEND=1#COMMAND=OFFALLMI#"), std::string::npos);
    EXPECT_NE(NetLog().find("<-:NSEND="), std::string::npos);
}

TEST_F(RadioLinkTest, UnconfirmedBindIsRepeatedAndReleaseUnbinds) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return stand_.BlockListsKnown(); }));
    Radio("fault refuse *2");
    Bind(1, 255, 4);  // no head block: only the tail is asked
    ASSERT_TRUE(WaitFor([&] { return Reads(Channel(1).Blocks.Tail, 2.0); }));
    EXPECT_GE(RadioStat("GET_TRAIN"), 3);
    EXPECT_EQ(RadioStat("bound"), 1);

    Channel(1).Blocks.ReleaseBlocks();
    ASSERT_TRUE(WaitFor([&] { return Channel(1).Blocks.BlockState == stand::bsNone && Channel(1).UseBlocks == 0; }));
    EXPECT_EQ(RadioStat("bound"), 0);
    EXPECT_EQ(RadioStat("CANCEL_TRAIN"), 1);
}

TEST_F(RadioLinkTest, TailValveGivesWaveReportsTailFirst) {
    Bind(0, 1, 2);
    Start();
    ASSERT_TRUE(WaitFor([&] { return PairReads(0, 4.5, 4.5); }));
    stand::TMobileSensors& pair = Channel(0).Blocks;
    pair.Tail.ArmWave(true);
    ASSERT_TRUE(WaitFor([&] { return pair.Head.StendBy.WaveTime > 0 && pair.Tail.StendBy.WaveTime > 0; }, 10000ms));
    EXPECT_FALSE(pair.Tail.WaveArmed);
    EXPECT_EQ(RadioStat("VALVE"), 1);
    // The wave ran from the tail to the head.
    EXPECT_GT(pair.Head.StendBy.WaveTime, pair.Tail.StendBy.WaveTime);

    // The terminal's reset reaches the block as WRST and clears the report.
    // A poll already on its way brings the old wave back and cancels the
    // reset, as on a real stand; the terminal then presses again.
    pair.Tail.ResetStandBy();
    ASSERT_TRUE(WaitFor([&] {
        if (!pair.Tail.StendBy.Forced && pair.Tail.StendBy.WaveTime != -1) pair.Tail.ResetStandBy();
        return RadioStat("WRST") >= 1 && pair.Tail.StendBy.WaveTime == -1;
    }));
}

TEST_F(RadioLinkTest, TransparentCommandsCarryTheirAnswersBack) {
    Bind(0, 1, 2);
    Start();
    ASSERT_TRUE(WaitFor([&] { return PairReads(0, 4.5, 4.5); }));
    int told = 0;
    stand_.SetOnBlockIdentity([&](int, int, int block) { told += block == 0; });
    stand::TMi& head = Channel(0).Blocks.Head;
    const auto ask = [&](int number, std::vector<uint8_t> data) {
        head.SetIdentity(number, data);
        return WaitFor([&] { return !head.IdentityFresh && head.Number == 1; });
    };
    ASSERT_TRUE(ask(37, {1, 44}));
    ASSERT_TRUE(ask(38, {}));
    EXPECT_EQ(head.Identity, "PARAMS=26_00_02_01_2C");
    EXPECT_EQ(head.IdentityValue(2, 3), 300);  // the fields the service terminal reads
    // A text answer arrives in Windows-1251 and is kept in UTF-8.
    ASSERT_TRUE(ask(99, {}));
    EXPECT_EQ(head.Identity, "PARAMS=нет_команды");
    EXPECT_EQ(told, 3);
    EXPECT_NE(NetLog().find("COMMAND=TRANSL*37*1*44#"), std::string::npos);
}

struct TFaultCase {
    const char* fault;
    std::string text;
    bool standError;  // the stand's status handler, else the block's note
};

TEST_F(RadioLinkTest, ErrorsReachTheirHandlerAndTheLinkGoesOn) {
    const std::vector<TFaultCase> cases = {
        {"nonet", NoNetwork, true},
        {"malformed", BadReply, true},
        {"absurd", BadReply, true},
        {"badbytes", BadReply, true},
        {"flood 1100000", BadReply, true},
        {"forever", BadReply, true},
        {"silence", NoReply, false},
        {"close", NoReply, false},
    };
    Bind(0, 1, 2);
    Start();
    ASSERT_TRUE(WaitFor([&] { return PairReads(0, 4.5, 4.5); }));
    double press = 4.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        status_.clear();
        const size_t before = LogCount(c.text);
        Radio(std::string("fault ") + c.fault + " *1");
        ASSERT_TRUE(WaitFor([&] { return LogCount(c.text) > before; }));
        // Both blocks are served again after the error. The thread hands its
        // report to the stand before it asks again, so once the new readings
        // are in, a report that was going to come has come.
        press -= 0.25;
        Set("49 pressure " + std::to_string(press));
        EXPECT_TRUE(WaitFor([&] { return PairReads(0, press, press); }));
        const bool toStand = std::find(status_.begin(), status_.end(), c.text) != status_.end();
        EXPECT_EQ(toStand, c.standError);
    }
}

TEST_F(RadioLinkTest, ChunkedRepliesAndAServerThatComesBack) {
    Bind(0, 1, 2);
    Start();
    ASSERT_TRUE(WaitFor([&] { return PairReads(0, 4.5, 4.5); }));
    // A reply whose second half comes 300 ms late: the first half alone is
    // no reply, and the late half must not pass for the next block's reply.
    status_.clear();
    Radio("fault chunks 300 *1");
    ASSERT_TRUE(WaitFor([&] { return !status_.empty(); }));
    EXPECT_EQ(status_.front(), BadReply);
    Set("49 pressure 3.5");
    EXPECT_TRUE(WaitFor([&] { return PairReads(0, 3.5, 3.5); }));
    EXPECT_EQ(status_.size(), 1u);

    Radio("stop");
    const std::string refused = "Ошибка при привязке отправляющего сокета к адресу:";
    ASSERT_TRUE(WaitFor([&] { return LogCount(refused) > 0; }));
    Radio("start");
    Radio("fault none");
    Set("49 pressure 2.5");
    EXPECT_TRUE(WaitFor([&] { return PairReads(0, 2.5, 2.5); }));
}

TEST_F(RadioLinkTest, StopsWithinOneReceiveTimeOutWhileWaitingForAReply) {
    Bind(0, 1, 2);
    Start();
    ASSERT_TRUE(WaitFor([&] { return PairReads(0, 4.5, 4.5); }));
    Radio("fault silence");
    const int asked = RadioStat("requests");
    ASSERT_TRUE(WaitFor([&] { return RadioStat("requests") > asked; }));
    const uint64_t start = platform::GetTick64();
    thread_->Stop();
    const uint64_t took = platform::GetTick64() - start;
    EXPECT_TRUE(thread_->Ended());
    EXPECT_LT(took, radio::TTCPSockClient::FirstWaitUs / 1000 + 1500) << took << " ms";
    EXPECT_EQ(Channel(0).Blocks.Tail.Note.empty() && Channel(0).Blocks.Head.Note.empty(), false);
}

TEST_F(RadioLinkTest, EmulatedServerFollowsTheChannel) {
    Radio("stop");  // nothing on the network is needed
    Channel(0).UseBlocks = 1;
    Channel(0).Blocks.Head.Address = 1;
    Channel(0).Blocks.Tail.Address = 2;
    Channel(0).PressDevice.AddSample(-1, stand::PressureToRaw(5.0));
    const double channel = Channel(0).PressDevice.Filtered();
    Start(true);
    ASSERT_TRUE(WaitFor([&] { return PairReads(0, channel, channel); }));
    EXPECT_EQ(stand_.HeadBlockList, "1;3;5");
    EXPECT_EQ(stand_.TailBlockList, "2;4;6");
    EXPECT_EQ(Channel(0).Blocks.Head.Battery, -1);
    EXPECT_EQ(Channel(0).Blocks.Head.Extra, 65535);
}

}  // namespace
