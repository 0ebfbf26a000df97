// The device scan over real pseudo-terminals: which requests go out, what is
// found, the protocol and the result files; and "ovitctl scan" end to end.
#include "PtyDevice.h"
#include "ScanJob.h"
#include "hdlc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using hdlctest::Frame;
using hdlctest::TBytes;
using hdlctest::TPtyDevice;
using hdlctest::TRequest;
using namespace std::chrono_literals;

namespace {

// The scan probes every port number; here only the test's devices may
// open, so the results do not depend on the machine's own serial ports.
std::set<int> gOpenable;

// A port outside the set returns 0 without touching the library, and the scan counts it as
// unavailable.
int32_t OpenTestPortOnly(int32_t port, int32_t speed) { return gOpenable.count(port) ? hdlcInitComPort(port, speed) : 0; }

// The members are filled by position, so the order must match TLinkApi. Only opening is replaced;
// the other calls go to the real library.
const lenvix::TLinkApi kApi = {OpenTestPortOnly, hdlcSetup, hdlcSetSpeed, _hdlcSendDataDll, hdlcCloseComPort};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A controller that answers only at its own addresses and line speed, with
// its address and one byte.
TPtyDevice::THandler Controller(std::set<int> addresses, int baud) {
    // The captures are copies because the handler runs later on the device's thread, when the
    // parameters are gone.
    return [addresses, baud](const TRequest& r) {
        if (!addresses.count(r.Address) || r.Baud != baud)
            return TBytes{};
        // Sent without a check sequence: address 0x31 answers 7E 31 AB 7E.
        return Frame({r.Address, 0xAB}, false);
    };
}

class Recorder : public lenvix::TScanObserver {
public:
    std::vector<std::string> Lines;
    std::vector<int> Speeds;
    std::function<void()> OnFirstFound;
    void OnLine(const std::string& line) override { Lines.push_back(line); }
    void OnSpeed(int speed) override { Speeds.push_back(speed); }
    void OnFound(const lenvix::TFoundDevice&, const std::string&) override {
        // The callback is taken out of the member before it is called, so later finds do not run
        // it again, and the temporary keeps it alive during the call.
        if (OnFirstFound)
            std::exchange(OnFirstFound, nullptr)();
    }
};

class ScanTest : public ::testing::Test {
protected:
    // The library looks for comN links in this folder, so the variable must be set before a test
    // opens a port. The fixture's folder already exists by then.
    void SetUp() override { ::setenv("OVIT_COM_DIR", dir_.Path().c_str(), 1); }
    void TearDown() override {
        gOpenable.clear();
        // Link timing is library state that outlives a test, and a scan leaves its own values
        // behind, so it is put back here for whichever test runs next.
        hdlcSetup(100, 2, 10, 0);
        ::unsetenv("OVIT_COM_DIR");
    }
    std::string Result(const char* name) const { return dir_.Path() + "/" + name; }

    hdlctest::TTempDir dir_;
};

TEST_F(ScanTest, FindsExactlyTheAnsweringDevices) {
    TPtyDevice first(dir_.Path(), 3);
    TPtyDevice second(dir_.Path(), 5);
    first.Serve(Controller({0x31, 0x3A}, 115200));
    second.Serve(Controller({0x30}, 921600));
    gOpenable = {3, 5};

    Recorder recorder;
    lenvix::TScanJob job(kApi, recorder);
    lenvix::TScanOptions options;
    options.Slow = true;
    ASSERT_TRUE(job.Run(options, dir_.Path()));

    ASSERT_EQ(job.Found().size(), 3u);
    // Addresses are decimal here: 0x31 is 49, 0x3A is 58 and 0x30 is 48. Finds come in scan order,
    // port by port.
    const std::vector<std::tuple<int, int, int>> expected = {{3, 49, 115200}, {3, 58, 115200}, {5, 48, 921600}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& d = job.Found()[i];
        EXPECT_EQ(std::make_tuple(d.Port, d.Address, d.Speed), expected[i]);
    }
    // Two ports, five speeds and sixteen addresses make 160. Second attempts are not counted as
    // progress, though the devices do see them.
    EXPECT_EQ(job.Progress(), 2 * 5 * 16);
    EXPECT_EQ(recorder.Speeds, (std::vector<int>{921600, 460800, 230400, 115200, 57600, 921600, 460800, 230400,
                                                 115200, 57600}));

    // Every request carries the search command; the first address of each
    // speed gets a second attempt when it is silent.
    for (const auto& r : first.Requests())
        EXPECT_EQ(r.Command, 0x55);
    // Address 0x30 comes first and is silent on this device at all five speeds, which adds five
    // repeats to the 80 requests. The second device answers 0x30 at 921600, so only four speeds
    // need a repeat there.
    EXPECT_EQ(first.RequestCount(), 80u + 5u);
    EXPECT_EQ(second.RequestCount(), 80u + 4u);

    const auto& lines = job.Lines();
    EXPECT_EQ(lines, recorder.Lines);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0].rfind("Начало сканирования: ", 0), 0u);
    EXPECT_EQ(lines[1], "Кол-во доступных портов: 2");
    EXPECT_EQ(lines[2], "Диапазон сканируемых адресов: 48-63 (0x30 - 0x3F)");
    EXPECT_EQ(lines[3], "Диапазон скоростей для сканирования: 57600 - 921600");
    EXPECT_EQ(lines[4], "Код команды для поиска: 0x55");
    EXPECT_EQ(lines[5], "Кол-во запросов для поиска: 160");
    EXPECT_EQ(lines[6], std::string(45, '-'));
    EXPECT_EQ(lines[7], "com=3/adr=49/speed=115200 (ответ: 0xAB)");
    EXPECT_EQ(lines[8], "com=3/adr=58/speed=115200 (ответ: 0xAB)");
    EXPECT_EQ(lines[9], "com=5/adr=48/speed=921600 (ответ: 0xAB)");
    EXPECT_EQ(lines[10], std::string(45, '-'));
    EXPECT_EQ(lines[11].rfind("ПОИСК ЗАВЕРШЁН, время поиска: ", 0), 0u);
    // Six is the length in bytes: three Cyrillic letters of two bytes each in UTF-8.
    EXPECT_EQ(lines[11].substr(lines[11].size() - 6), "сек");
    EXPECT_EQ(lines[12], "Обработанно запросов: 160");
    EXPECT_EQ(lines[13], "Найдено устройств: 3");
    EXPECT_EQ(lines[14], "протокол сохранён в файле \"lenvix.txt\"");
    EXPECT_EQ(lines[15], "а также в файле \"lenvix.ini\"");

    EXPECT_EQ(ReadFile(Result("lenvix.ini")),
              "[Cam0]\r\nlink=com, 3, 49, 115200\r\n[Cam1]\r\nlink=com, 3, 58, 115200\r\n"
              "[Cam2]\r\nlink=com, 5, 48, 921600\r\n");
    // The protocol file ends with the count of devices found. The last two lines, which name the
    // saved files, appear only in the job's own list.
    std::string text;
    for (size_t i = 0; i < 14; ++i)
        text += lines[i] + "\r\n";
    EXPECT_EQ(ReadFile(Result("lenvix.txt")), text);

    // The ports are closed again and the link keeps the scan's timing.
    uint8_t* reply;
    int32_t length;
    // A send on a port the scan had used must now be refused as not open.
    EXPECT_EQ(_hdlcSendDataDll(3, 0x31, 0x55, nullptr, 0, &reply, &length), HDLC_PORTNOOPEN);
}

TEST_F(ScanTest, NoPortWritesNoFile) {
    Recorder recorder;
    lenvix::TScanJob job(kApi, recorder);
    // Default options are enough, since with no port to open Run returns false before it creates
    // either result file.
    EXPECT_FALSE(job.Run({}, dir_.Path()));
    EXPECT_EQ(job.Lines().back(), "НЕТ ДОСТУПНЫХ ПОРТОВ");
    EXPECT_EQ(job.Lines().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(Result("lenvix.ini")));
    EXPECT_FALSE(std::filesystem::exists(Result("lenvix.txt")));
}

TEST_F(ScanTest, StopFinishesTheSpeedThenSummarises) {
    TPtyDevice device(dir_.Path(), 4);
    device.Serve(Controller({0x30, 0x3F}, 921600));
    gOpenable = {4};
    Recorder recorder;
    lenvix::TScanJob job(kApi, recorder);
    // The stop request arrives while Run is still working, at the very first address of the first
    // speed. The recorder is declared before the job and so outlives it, as the job keeps calling
    // it.
    recorder.OnFirstFound = [&job] { job.Stop(); };
    lenvix::TScanOptions options;
    options.Slow = true;
    ASSERT_TRUE(job.Run(options, dir_.Path()));
    // Sixteen is one complete speed out of the five: the stop takes effect between speeds, not
    // between addresses. That is why 0x3F, the last address, is still found and appears as 63 in
    // the result file.
    EXPECT_EQ(job.Progress(), 16);
    ASSERT_EQ(job.Found().size(), 2u);  // the rest of the speed's addresses still ran
    const auto& lines = job.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ПРЕРВАНО!!!"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Найдено устройств: 2"), lines.end());
    EXPECT_NE(ReadFile(Result("lenvix.txt")).find("ПРЕРВАНО!!!\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(Result("lenvix.ini")).find("[Cam1]\r\nlink=com, 4, 63, 921600\r\n"), std::string::npos);
}

TEST_F(ScanTest, LowAddressesAllSpeedsOtherCommand) {
    TPtyDevice device(dir_.Path(), 6);
    device.Serve([](const TRequest&) { return TBytes{}; });
    gOpenable = {6};
    Recorder recorder;
    lenvix::TScanJob job(kApi, recorder);
    lenvix::TScanOptions options;
    options.AddressItem = 1;
    options.SpeedItem = 1;
    options.Command = 0x20;
    ASSERT_TRUE(job.Run(options, dir_.Path()));
    // These choices give eight speeds and the seventeen addresses 0 to 16, or 136 steps. The
    // speeds run downwards, so 9600 comes last.
    EXPECT_EQ(job.Progress(), 8 * 17);
    EXPECT_TRUE(job.Found().empty());
    EXPECT_EQ(recorder.Speeds.back(), 9600);
    // Silent first addresses are asked twice, so the device sees more than 136 requests. Sets
    // remove the repeats and leave just the coverage to check.
    std::set<int> addresses, speeds;
    for (const auto& r : device.Requests()) {
        EXPECT_EQ(r.Command, 0x20);
        addresses.insert(r.Address);
        speeds.insert(r.Baud);
    }
    EXPECT_EQ(addresses.size(), 17u);
    // Seventeen different unsigned values with 16 as the largest can only be 0 to 16 without a
    // gap.
    EXPECT_EQ(*addresses.rbegin(), 16);
    EXPECT_EQ(speeds.size(), 8u);
    EXPECT_EQ(ReadFile(Result("lenvix.ini")), "");
}

TEST_F(ScanTest, CommandLineScanFindsTheDevice) {
    if (!std::filesystem::exists(OVITCTL_PATH))
        GTEST_SKIP() << "ovitctl is not built";
    TPtyDevice device(dir_.Path(), 3);
    device.Serve(Controller({0x31}, 115200));
    // The tool runs in the temporary folder because it leaves its result files in the current one.
    // It inherits OVIT_COM_DIR and so finds the linked device, but gOpenable has no effect in
    // another process. Error output is merged in so that a failure message can show it.
    const std::string command = "cd '" + dir_.Path() + "' && '" + OVITCTL_PATH + "' scan --slow 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Everything is read until the end of output before pclose, so the tool is not cut off while
    // still writing.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << output;
    // Other serial ports of the machine may be scanned too; port 3 has exactly one device.
    EXPECT_NE(output.find("com=3/adr=49/speed=115200 (ответ: 0xAB)\n"), std::string::npos) << output;
    // The first and last occurrence being the same place means the text appears exactly once. The
    // next check is wider and rules out a find at another address or speed on port 3.
    EXPECT_EQ(output.find("com=3/adr=49/speed=115200"), output.rfind("com=3/adr=49/speed=115200"));
    EXPECT_EQ(output.find("com=3/adr=") , output.rfind("com=3/adr="));
    EXPECT_NE(ReadFile(Result("lenvix.ini")).find("link=com, 3, 49, 115200\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(Result("lenvix.txt")).find("Найдено устройств: "), std::string::npos);
}

TEST_F(ScanTest, CommandLineRefusesUnknownChoices) {
    if (!std::filesystem::exists(OVITCTL_PATH))
        GTEST_SKIP() << "ovitctl is not built";
    // One bad value for each option, plus a second for the command: 0x100 is one more than a byte
    // holds, and zz is not a number.
    for (const char* args : {"--addresses 1-2", "--speeds low", "--command 0x100", "--command zz"}) {
        SCOPED_TRACE(args);
        const std::string command = "cd '" + dir_.Path() + "' && '" + OVITCTL_PATH + "' scan " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // The exit code has meaning only if the shell ended normally, so that is checked first.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
    // The choices are refused before a result file is created.
    EXPECT_FALSE(std::filesystem::exists(Result("lenvix.ini")));
}

// The simulator started as its own process: a station of two ports, one
// five-channel controller (base 10, channels 1 and 3) and one module
// controller (module 2, answering at 1 + 2).
class TStandSimProcess {
public:
    TStandSimProcess(const std::string& station, const std::string& ports) {
        // The temporary stream closes at the end of this statement, so the configuration is
        // complete on disk before the simulator starts.
        std::ofstream(station + "/config.ini", std::ios::binary)
            << "[Controler0]\r\nComPort=1\r\nAdress=10\r\n5Channel=1\r\n"
               "[Controler0_Channel0]\r\nAdr=1\r\n[Controler0_Channel1]\r\nAdr=3\r\n"
               "[Controler1]\r\nComPort=2\r\n[Controler1_Channel0]\r\nAdr=2\r\n";
        int out[2];
        // Both members keep -1 on this path, so ReadyLine returns an empty string and the
        // destructor does nothing.
        if (::pipe(out) != 0)
            return;
        // The child sends its standard output into the pipe and becomes the simulator. If that
        // fails it leaves through _exit, which skips the exit handlers and unwritten buffers
        // copied from the test process. The parent closes its write end; otherwise it would never
        // see end of file when the simulator dies.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(STANDSIM_PATH, STANDSIM_PATH, "--station", station.c_str(), "--ports", ports.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        stdout_ = out[0];
    }
    ~TStandSimProcess() {
        // Only a real child may be signalled, because kill with -1 reaches every process the user
        // may signal. Waiting afterwards reaps the child and makes sure it is gone before its
        // folders are removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0)
            ::close(stdout_);
    }
    // The ready line, or empty when none came within the deadline.
    std::string ReadyLine(std::chrono::milliseconds deadline) {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (stdout_ >= 0 && std::chrono::steady_clock::now() < until) {
            pollfd p{stdout_, POLLIN, 0};
            // Short waits let the loop recheck the deadline even when the simulator prints
            // nothing.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char c;
            // Reading one byte at a time leaves whatever follows the newline in the pipe. End of
            // file or an error stops the wait early, and an unfinished line is discarded.
            if (::read(stdout_, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

TEST_F(ScanTest, FindsTheSimulatedStandsControllers) {
    if (!std::filesystem::exists(STANDSIM_PATH))
        GTEST_SKIP() << "standsim is not built";
    hdlctest::TTempDir station;
    // The configuration has its own folder, while the ports are linked where the library looks for
    // them. Being declared after station, the simulator is stopped before that folder is deleted.
    TStandSimProcess sim(station.Path(), dir_.Path());
    // The scan must not begin until the simulator reports its ports; before that the links may not
    // exist.
    ASSERT_EQ(sim.ReadyLine(10s), "standsim ready: com1 com2");
    gOpenable = {1, 2};

    Recorder recorder;
    lenvix::TScanJob job(kApi, recorder);
    lenvix::TScanOptions options;
    options.AddressItem = 1;  // 0 .. 16
    options.Command = 0x25;   // the simulator answers only the commands a controller takes
    options.Slow = true;
    ASSERT_TRUE(job.Run(options, dir_.Path()));

    // A pseudo-terminal carries every speed, so each device is found at each.
    std::vector<std::tuple<int, int, int>> expected;
    // The order is that of the scan: port first, then falling speed, then rising address. Base 10
    // with channels 1 and 3 gives 11 and 13, so port 1 contributes ten entries and port 2 five.
    for (int speed : {921600, 460800, 230400, 115200, 57600}) {
        expected.emplace_back(1, 11, speed);
        expected.emplace_back(1, 13, speed);
    }
    for (int speed : {921600, 460800, 230400, 115200, 57600})
        expected.emplace_back(2, 3, speed);
    std::vector<std::tuple<int, int, int>> found;
    for (const auto& d : job.Found())
        found.emplace_back(d.Port, d.Address, d.Speed);
    EXPECT_EQ(found, expected);
    // Two ports, five speeds and seventeen addresses make 170 steps.
    EXPECT_EQ(job.Progress(), 2 * 5 * 17);
}

}  // namespace
