// bench_hdlc: measurement requests (0x25) through libhdlc against a responder
// on a pseudo-terminal pair. Prints exchanges per second, the library's CPU
// time per exchange, and both beside the wire-time limits of 115200 and
// 921600 baud. A pseudo-terminal ignores the baud rate, so the measured rate
// is the library's and the pty's, not a line's.
#include "Frame.h"
#include "hdlc.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kPort = 1;
constexpr uint8_t kAddress = 0x31;
constexpr uint8_t kCommand = 0x25;
// The limit is tested between exchanges, so the last one may end a little later. The rate is
// therefore divided by the measured wall time, not by this value.
constexpr auto kDuration = std::chrono::seconds(3);

// The clock counts the calling thread alone. main calls it, so the CPU time the responder thread
// spends stays out of the library's figure.
double ThreadCpuSeconds() {
    timespec ts;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The reply of a controller to 0x25: flow, brake-pipe and feed-line counts
// (16-bit big-endian), a zero and the status byte, in a mode 0 frame (the
// request's lead-in byte dropped).
std::vector<uint8_t> MeasurementReply() {
    // The counts read 0x012C = 300, 0x0FA0 = 4000 and 0x1234 = 4660. main takes a reply as good if
    // it holds these eight bytes' length, so a change in size must be made there too.
    const uint8_t data[] = {0x01, 0x2C, 0x0F, 0xA0, 0x12, 0x34, 0x00, 0x1F};
    std::vector<uint8_t> frame;
    hdlc::BuildFrame(kAddress, kCommand, data, sizeof data, frame);
    frame.erase(frame.begin());
    return frame;
}

// Feeds the bytes read to the receiver and, once it leaves the Receiving state, resets it and
// sends the same prebuilt reply, whatever the address or command was.
void Respond(int master, const std::atomic<bool>& stop) {
    const std::vector<uint8_t> reply = MeasurementReply();
    std::vector<uint8_t> content(hdlc::kRxSize);
    hdlc::TReceiver receiver(content.data(), content.size());
    while (!stop) {
        // The 50 ms timeout lets the loop look at the stop flag while no request comes; without it
        // join in main could wait forever.
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        uint8_t buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // A failed read gives n = -1, and the signed comparison then skips the loop.
        for (ssize_t i = 0; i < n; ++i) {
            if (receiver.Put(buffer[i]) == hdlc::TReceiver::TState::Receiving)
                continue;
            receiver.Reset();
            if (::write(master, reply.data(), reply.size()) < 0)
                return;
        }
    }
}

}  // namespace

int main() {
    int master = -1, slave = -1;
    char name[256];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    // Raw mode keeps the terminal layer from echoing, translating or acting on the binary bytes of
    // a frame.
    termios tio;
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    // mkdtemp replaces the six X characters in place, so dir holds the real name afterwards.
    std::string dir = (std::filesystem::temp_directory_path() / "bench_hdlc-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // The link gives the slave side the name com1, matching kPort. The directory is put into the
    // environment before the port is opened.
    std::filesystem::create_symlink(name, dir + "/com1");
    ::setenv("OVIT_COM_DIR", dir.c_str(), 1);

    std::atomic<bool> stop{false};
    std::thread responder(Respond, master, std::cref(stop));

    int failures = 0;
    long exchanges = 0;
    if (!hdlcInitComPort(kPort, 921600)) {
        std::fprintf(stderr, "port not opened\n");
        // The value -1 marks a port that did not open: the loop is skipped, the cleanup still runs
        // and the exit code is 1.
        failures = -1;
    }
    hdlcSetup(100, 1, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    while (failures >= 0 && std::chrono::steady_clock::now() - start < kDuration) {
        uint8_t* reply = nullptr;
        int32_t length = 0;
        // A failed exchange is counted in both totals, so the printed rate includes it.
        if (_hdlcSendDataDll(kPort, kAddress, kCommand, nullptr, 0, &reply, &length) != HDLC_DATA || length != 8)
            ++failures;
        ++exchanges;
    }
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    hdlcCloseComPort(kPort);
    // The responder polls master, so it is stopped and joined before the descriptors are closed.
    stop = true;
    responder.join();
    std::filesystem::remove_all(dir);
    ::close(master);
    ::close(slave);
    if (failures < 0 || exchanges == 0)
        return 1;

    std::vector<uint8_t> request;
    hdlc::BuildFrame(kAddress, kCommand, nullptr, 0, request);
    const size_t wireBytes = request.size() + MeasurementReply().size();
    const double rate = static_cast<double>(exchanges) / wall;
    const double cpuPerExchange = cpu / static_cast<double>(exchanges);

    std::printf("hdlc: 0x25 request/reply through a pseudo-terminal pair, %ld exchanges in %.2f s, %d failed\n",
                exchanges, wall, failures);
    std::printf("  exchanges per second (pty)       %10.0f\n", rate);
    std::printf("  library CPU time per exchange    %10.1f us  (at most %.0f exchanges/s of CPU)\n",
                cpuPerExchange * 1e6, 1.0 / cpuPerExchange);
    std::printf("  bytes on the wire per exchange   %10zu  (10 bits each, 8N1)\n", wireBytes);
    for (int baud : {115200, 921600}) {
        // Ten bits a byte: if an exchange took 24 bytes, 115200 baud would allow 115200 / 240 =
        // 480 exchanges a second.
        const double limit = baud / (10.0 * static_cast<double>(wireBytes));
        std::printf("  %6d baud: wire limit %7.0f exchanges/s; measured/limit %6.1f; CPU headroom %6.1fx\n", baud,
                    limit, rate / limit, (1.0 / cpuPerExchange) / limit);
    }
    return failures == 0 ? 0 : 1;
}
