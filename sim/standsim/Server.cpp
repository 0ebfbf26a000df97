/*
 * Drives the simulated ports, the radio listener and the control socket from one poll loop. Each
 * round of Run reopens ports whose pause is over, flushes due output, sleeps until an event or the
 * next due time, and then hands port bytes to the card reader or the stand. Control lines come
 * back through HandleControl, which acts on the same ports and stand. OpenPorts and OpenControl
 * belong before Run, which returns once signalFd becomes readable.
 */
#include "Server.h"

#include <charconv>

#include "platform/Clock.h"
#include "sim/Control.h"

namespace standsim {

namespace {

// A port whose terminal misbehaves is rebuilt after this pause rather than
// spinning on its error.
constexpr uint64_t kRecoverMs = 100;

// The whole text must be a non-negative number that fits an int: "12" gives 12, while "", "12x",
// "+5" and "-3" give nothing.
std::optional<int> ParseNumber(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

TServer::TServer(sim::TSimStand& stand, std::string portsDir) : stand_(stand), portsDir_(std::move(portsDir)) {}

// Stops at the first port that fails; those opened before it stay in ports_.
bool TServer::OpenPorts(std::string& error) {
    std::vector<int> numbers = stand_.Ports();
    if (reader_) numbers.push_back(readerPort_);
    for (int number : numbers) {
        auto port = std::make_unique<TPtyPort>(number, portsDir_);
        if (!port->Open(error)) return false;
        ports_.push_back(std::move(port));
    }
    return true;
}

bool TServer::OpenControl(const std::string& path, std::string& error) {
    return control_.Listen(path, error);
}

std::string TServer::PortNames() const {
    std::string names;
    for (const auto& p : ports_) names += (names.empty() ? "" : " ") + p->Name();
    return names;
}

TPtyPort* TServer::FindPort(int number) {
    for (auto& p : ports_) {
        if (p->Number() == number) return p.get();
    }
    return nullptr;
}

// Turns the earliest due time into a poll timeout, with 0 standing for "nothing due" throughout.
// At nowMs 1000, due times 1040 and 1200 give 40; a time already past gives 0, and none at all
// gives -1, which waits for an event.
int TServer::PollTimeout(uint64_t nowMs) const {
    uint64_t next = 0;
    for (const auto& p : ports_) {
        // reopenAtMs counts only while the port is closed.
        for (uint64_t due : {p->NextDue(), p->IsOpen() ? 0 : p->reopenAtMs}) {
            if (due != 0 && (next == 0 || due < next)) next = due;
        }
    }
    const uint64_t radioDue = radio_ ? radio_->NextDue() : 0;
    if (radioDue != 0 && (next == 0 || radioDue < next)) next = radioDue;
    if (next == 0) return -1;
    return next <= nowMs ? 0 : static_cast<int>(next - nowMs);
}

void TServer::Run(int signalFd) {
    for (;;) {
        uint64_t now = platform::GetTick64();
        for (auto& p : ports_) {
            if (!p->IsOpen() && p->reopenAtMs != 0 && now >= p->reopenAtMs) {
                std::string error;
                // A failed attempt sets a new time, so it is repeated every 100 ms and not in each
                // round.
                p->reopenAtMs = p->Open(error) ? 0 : now + kRecoverMs;
            }
            // Closed ports are flushed too: this discards their due output, whose past due time
            // would otherwise keep the poll timeout at 0.
            p->Flush(now);
        }
        // The order is fixed: the signal at index 0, then open ports, control descriptors and
        // radio descriptors. controlFrom and radioFrom mark the borders by which the results are
        // split after the poll.
        std::vector<pollfd> fds{{signalFd, POLLIN, 0}};
        for (const auto& p : ports_) {
            if (p->IsOpen()) fds.push_back({p->MasterFd(), static_cast<short>(POLLIN | (p->WantsWrite() ? POLLOUT : 0)), 0});
        }
        size_t controlFrom = fds.size();
        control_.AddPollFds(fds);
        const size_t radioFrom = fds.size();
        if (radio_) {
            // Flushing before the descriptors are listed means that whatever the socket didn't
            // take is watched with POLLOUT in this same round.
            radio_->Flush(now);
            radio_->AddPollFds(fds);
        }
        // An interrupted poll leaves no usable results, so the round starts over with a fresh list
        // and timeout.
        if (poll(fds.data(), fds.size(), PollTimeout(now)) < 0) continue;
        if (fds[0].revents & POLLIN) break;

        // The poll may have slept for long, and delays of replies count from the time the request
        // is read.
        now = platform::GetTick64();
        for (size_t i = 1; i < controlFrom; ++i) {
            for (auto& p : ports_) {
                // Matched by descriptor, since closed ports were left out of `fds` and its indexes
                // don't follow ports_. A port closed meanwhile has -1 and matches nothing.
                if (p->MasterFd() != fds[i].fd) continue;
                if (fds[i].revents & POLLIN) {
                    ServePort(*p, now);
                } else if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                    p->Close();
                    p->reopenAtMs = now + kRecoverMs;
                }
            }
        }
        if (radio_) radio_->Serve(std::vector<pollfd>(fds.begin() + static_cast<long>(radioFrom), fds.end()), now);
        // Control commands run last: "disconnect" and "radio stop" close descriptors that `fds`
        // still lists, and by now the events of those have been dealt with.
        std::vector<pollfd> controlFds(fds.begin() + static_cast<long>(controlFrom),
                                       fds.begin() + static_cast<long>(radioFrom));
        control_.Serve(controlFds, [this](const std::string& line) { return HandleControl(line); });
    }
    for (auto& p : ports_) p->Close();
}

void TServer::ServeReader(TPtyPort& port, uint64_t nowMs) {
    for (uint8_t byte : port.ReadAvailable()) {
        std::vector<uint8_t> reply = reader_->Push(byte);
        if (reply.empty()) continue;
        // As with the stand's devices, a new reply replaces whatever was left of the one before.
        port.DropOutput();
        port.Send(std::move(reply), nowMs);
        port.Flush(nowMs);
    }
}

void TServer::ServePort(TPtyPort& port, uint64_t nowMs) {
    if (reader_ && port.Number() == readerPort_) {
        ServeReader(port, nowMs);
        return;
    }
    for (uint8_t byte : port.ReadAvailable()) {
        // The receiver keeps a partial frame between calls, so a request split over two reads is
        // completed by the second.
        auto event = port.receiver.Push(byte);
        if (event == sim::TFrameReceiver::TEvent::None) continue;
        // Every event but None is counted, while only a complete frame gets an answer.
        stand_.CountFrameEvent(port.Number(), event);
        if (event != sim::TFrameReceiver::TEvent::Frame) continue;
        // A device answers the request in front of it; what it still had to
        // say about an earlier one (held back, or more than the line took) is dropped.
        port.DropOutput();
        sim::TReply reply = stand_.Handle(port.Number(), port.receiver.Request(), nowMs);
        if (reply.disconnect) {
            port.Close();
            // The reopening time is set in any case, so this disconnect ends without a command: at
            // nowMs 5000 a pause of 0 gives 5001 and one of 300 gives 5300.
            port.reopenAtMs = nowMs + (reply.reopenAfterMs == 0 ? 1 : reply.reopenAfterMs);
            // The remaining bytes of this read are dropped, as the terminal they came from is
            // gone.
            return;
        }
        // No bytes means the device stays silent; the output of the earlier request has been
        // dropped all the same.
        if (reply.bytes.empty()) continue;
        port.Send(std::move(reply.bytes), nowMs + reply.delayMs);
        // A prompt reply goes to the line before the next request is read.
        port.Flush(nowMs);
    }
}

std::string TServer::HandleControl(const std::string& line) {
    std::vector<std::string> words = sim::SplitWords(line);
    if (words.empty()) return "error empty command";
    const std::string& verb = words[0];
    if (verb == "ports") return "ok " + PortNames();
    if (verb == "card") return reader_ ? reader_->Control(words) : "error no card reader (the station's ELock is empty)";
    if (verb == "radio") {
        if (!radio_) return "error no radio server (the station has no NetConnect section)";
        stand_.Advance(platform::GetTick64());
        return radio_->Control(words);
    }
    if (verb == "disconnect" || verb == "reconnect") {
        bool disconnect = verb == "disconnect";
        // "disconnect" takes two or three words, "reconnect" exactly two.
        if (words.size() < 2 || words.size() > (disconnect ? 3u : 2u)) {
            return disconnect ? "error usage: disconnect N [MS]" : "error usage: reconnect N";
        }
        auto number = ParseNumber(words[1]);
        TPtyPort* port = number ? FindPort(*number) : nullptr;
        if (!port) return "error no port " + words[1];
        uint64_t now = platform::GetTick64();
        if (!disconnect) {
            std::string error;
            // An open port is left alone, because Open would tear down the terminal a client may
            // be using.
            if (!port->IsOpen() && !port->Open(error)) return "error " + error;
            port->reopenAtMs = 0;
            return "ok";
        }
        // The time is checked before the port is touched, so a bad one changes nothing. Left out
        // or 0, it keeps the port closed until "reconnect"; 250 reopens it after 250 ms.
        std::optional<int> after = words.size() == 3 ? ParseNumber(words[2]) : std::optional<int>(0);
        if (!after) return "error bad time: " + words[2];
        port->Close();
        port->reopenAtMs = *after > 0 ? now + static_cast<uint64_t>(*after) : 0;
        return "ok";
    }
    // Readings asked for now should be those of now, not of the last request.
    stand_.Advance(platform::GetTick64());
    auto answer = sim::ExecuteControl(stand_, words);
    return answer ? *answer : "error unknown command: " + verb;
}

}  // namespace standsim
