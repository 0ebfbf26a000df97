/*
 * Runs the simulator as a child process for a test and talks to it over its control socket. The
 * constructor chooses paths inside a work directory, passes them as options and waits for the
 * ready line, so a constructed object has its ports and socket open. Control makes a new
 * connection for each line, and Stats and WaitStats build on it to parse and poll the counters.
 * The station's config.ini must be written before construction, because the child reads it while
 * starting. The child is ended by Stop, which the destructor calls as well.
 */
#include "sim/testing/StandSim.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Encoding.h"
#include "platform/Process.h"

namespace sim::testing {

namespace {

constexpr int kReadyTimeoutMs = 10000;
constexpr int kControlTimeoutMs = 5000;

// Empty pieces are dropped, so " com1  com2" gives com1 and com2; the blank after the ready prefix
// needs no special care.
std::vector<std::string> SplitBlank(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// A connected client of the control socket, closed on scope exit.
class TControlClient {
public:
    // Does not throw on failure. Ask then returns an empty string, either because fd_ is -1 or
    // because sending on an unconnected socket fails.
    explicit TControlClient(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The comparison is >= because the terminating zero needs a byte of sun_path too.
        if (fd_ < 0 || path.size() >= sizeof addr.sun_path) return;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~TControlClient() {
        if (fd_ >= 0) close(fd_);
    }
    TControlClient(const TControlClient&) = delete;
    TControlClient& operator=(const TControlClient&) = delete;

    // Returns the first line of the answer without its newline. A failed connection, a short send,
    // a timeout and a closed peer all give an empty string, so the caller cannot tell them apart.
    std::string Ask(const std::string& line, int timeoutMs) {
        if (fd_ < 0) return "";
        std::string out = line + "\n";
        if (send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return "";
        // Fixed once for the whole answer, so one that trickles in gains no time: with 3000 of
        // 5000 ms used, the next poll waits at most 2000.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string in;
        for (;;) {
            size_t eol = in.find('\n');
            if (eol != std::string::npos) return in.substr(0, eol);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, and the check of the time left
            // decides whether to give up.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[512];
            ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return "";
            in.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
};

}  // namespace

// Expects bare \n line ends, since each gets a \r put before it: a text that already has \r\n
// would end up with \r\r\n. Binary mode keeps the converted bytes as they are.
void WriteStationConfig(const std::string& dir, const std::string& utf8Text) {
    std::string text;
    for (char ch : utf8Text) {
        if (ch == '\n') text += '\r';
        text += ch;
    }
    std::ofstream out(dir + "/config.ini", std::ios::binary | std::ios::trunc);
    out << platform::Utf8ToCp1251(text);
    if (!out) throw std::runtime_error("cannot write " + dir + "/config.ini");
}

std::string StandSimPath() {
    const char* path = std::getenv("OVIT_STANDSIM");
    if (path && *path) return path;
    return STANDSIM_PATH;
}

// Both paths are built from work_, which must therefore be declared before them in the class:
// members are initialized in declaration order.
TStandSim::TStandSim(const std::string& stationDir, const std::vector<std::string>& faults,
                     const std::string& scenario)
    : portsDir_(work_.Path() + "/ports"),
      controlPath_(work_.Path() + "/control.sock"),
      process_(std::make_unique<platform::TChildProcess>()) {
    std::vector<std::string> args{"--station", stationDir, "--ports", portsDir_, "--control", controlPath_};
    for (const auto& f : faults) {
        args.push_back("--fault");
        args.push_back(f);
    }
    if (!scenario.empty()) {
        args.push_back("--scenario");
        args.push_back(scenario);
    }
    std::string error;
    if (!process_->Start(StandSimPath(), args, {}, &error)) throw std::runtime_error(error);
    const std::string prefix = "standsim ready:";
    auto line = process_->ReadLine(kReadyTimeoutMs);
    if (!line || line->rfind(prefix, 0) != 0) {
        // The destructor does not run for an object whose constructor throws, so the child is
        // ended here.
        process_->Kill();
        throw std::runtime_error("standsim did not report ready" + (line ? ": " + *line : std::string()));
    }
    ports_ = SplitBlank(line->substr(prefix.size()));
}

TStandSim::~TStandSim() {
    Stop();
}

std::string TStandSim::PortPath(int n) const {
    return portsDir_ + "/com" + std::to_string(n);
}

std::string TStandSim::Control(const std::string& line) {
    TControlClient client(controlPath_);
    return client.Ask(line, kControlTimeoutMs);
}

// An answer "ok a=1 b=2" gives result=ok, a=1 and b=2. Words after the first without '=' are
// dropped, and a failed exchange gives an empty map.
std::map<std::string, std::string> TStandSim::Stats(const std::string& target) {
    std::map<std::string, std::string> values;
    std::vector<std::string> words = SplitBlank(Control("stats " + target));
    if (words.empty()) return values;
    values["result"] = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq != std::string::npos) values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    return values;
}

// Returns the last snapshot even when time runs out, so the caller has to check it. The condition
// is tested before the clock, so a timeout of 0 still gets one look, and a slow exchange can carry
// the call past the deadline.
TStandSim::TStats TStandSim::WaitStats(const std::string& target, const std::function<bool(const TStats&)>& done,
                                       int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        TStats stats = Stats(target);
        if (done(stats) || std::chrono::steady_clock::now() >= deadline) return stats;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The destructor calls this again after an explicit Stop, so Terminate also meets a child that has
// already ended.
int TStandSim::Stop() {
    return process_->Terminate(5000);
}

bool TStandSim::Running() {
    return process_->Running();
}

}  // namespace sim::testing
