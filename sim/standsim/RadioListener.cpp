/*
 * Carries requests and answers between TCP clients and the radio server, without blocking. Serve
 * reads bytes into a client's `in`, cuts them at each NUL and passes the requests to server_; the
 * answer's text goes to `out` and a delayed second part to `later`. Flush moves that part to `out`
 * once its time has come, and NextDue tells the poll loop how long it may sleep. Control can stop
 * the listener and start it again on the same port.
 */
#include "RadioListener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standsim {

namespace {

// No request is this long: a client that sends more without a NUL is dropped.
constexpr size_t kMaxRequest = 65536;
constexpr size_t kChunk = 8192;

}  // namespace

bool TRadioListener::Listen(int port, std::string& error) {
    // Starting again drops the old listener and its clients first, so Listen may be called at any
    // time.
    Stop();
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::string("radio socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    // Lets "start" bind the same port soon after "stop", while old connections may still linger in
    // TIME_WAIT.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname() overwrites addr with the bound address, which is how port 0 turns into the
    // real number kept in port_.
    socklen_t len = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error = "radio port " + std::to_string(port) + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    port_ = ntohs(addr.sin_port);
    return true;
}

void TRadioListener::Stop() {
    for (auto& c : clients_) close(c.fd);
    clients_.clear();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

void TRadioListener::AddPollFds(std::vector<pollfd>& fds) const {
    if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
    for (const auto& c : clients_) {
        // A `forever` client wants to write even with an empty `out`, because Write refills it.
        const bool wantsWrite = !c.out.empty() || c.forever;
        fds.push_back({c.fd, static_cast<short>(POLLIN | (wantsWrite ? POLLOUT : 0)), 0});
    }
}

void TRadioListener::Accept() {
    for (;;) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        TClient client;
        client.fd = fd;
        clients_.push_back(std::move(client));
    }
}

bool TRadioListener::Read(TClient& client, uint64_t nowMs) {
    char buf[kChunk];
    // One recv per event is enough: poll reports the descriptor again while bytes remain, and a
    // busy client can't hold up the others.
    const ssize_t n = recv(client.fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (n < 0) return true;
    client.in.append(buf, size_t(n));
    for (size_t end = client.in.find('\0'); end != std::string::npos; end = client.in.find('\0')) {
        const std::string request = client.in.substr(0, end);
        client.in.erase(0, end + 1);
        sim::TRadioAnswer answer = server_.Handle(request, nowMs);
        // Closing takes effect at once: answers still in `out` and requests behind this one are
        // dropped with the client.
        if (answer.close) return false;
        client.out += answer.text;
        client.later = answer.later;
        // Text is appended to `out`, but the second part and its time replace those of an earlier
        // answer. With nowMs 1000 and laterMs 500, the part leaves at the first Flush from 1500
        // on.
        client.laterAt = nowMs + answer.laterMs;
        client.forever = answer.forever;
    }
    return client.in.size() <= kMaxRequest;
}

bool TRadioListener::Write(TClient& client) {
    // Each time the buffer runs empty it is filled with another 8192 bytes, so the answer goes on
    // until the connection ends.
    if (client.out.empty() && client.forever) client.out.assign(kChunk, 'Z');
    if (client.out.empty()) return true;
    const ssize_t n = send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
    // A full socket or a signal is no failure; the bytes stay in `out` for the next attempt.
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    client.out.erase(0, size_t(n));
    return true;
}

void TRadioListener::Serve(const std::vector<pollfd>& fds, uint64_t nowMs) {
    // Descriptors are closed after the loop, so no number can be reused while `fds` still refers
    // to its old owner.
    std::vector<int> gone;
    for (const pollfd& p : fds) {
        if (p.revents == 0) continue;
        if (p.fd == listener_) {
            Accept();
            continue;
        }
        auto it = std::find_if(clients_.begin(), clients_.end(), [&](const TClient& c) { return c.fd == p.fd; });
        if (it == clients_.end()) continue;
        bool keep = !(p.revents & (POLLERR | POLLNVAL));
        if (keep && (p.revents & (POLLIN | POLLHUP))) keep = Read(*it, nowMs);
        if (keep && (p.revents & POLLOUT)) keep = Write(*it);
        if (!keep) gone.push_back(p.fd);
    }
    for (int fd : gone) {
        close(fd);
        std::erase_if(clients_, [fd](const TClient& c) { return c.fd == fd; });
    }
    // Prompt answers leave before the next poll.
    for (auto& c : clients_)
        if (!c.out.empty()) Write(c);
}

void TRadioListener::Flush(uint64_t nowMs) {
    for (auto& c : clients_) {
        if (c.later.empty() || nowMs < c.laterAt) continue;
        // Appending keeps the order when some of the first part is still unsent; clearing `later`
        // then makes sure it goes out once.
        c.out += c.later;
        c.later.clear();
        Write(c);
    }
}

uint64_t TRadioListener::NextDue() const {
    uint64_t next = 0;
    for (const auto& c : clients_)
        if (!c.later.empty() && (next == 0 || c.laterAt < next)) next = c.laterAt;
    return next;
}

std::string TRadioListener::Control(const std::vector<std::string>& words) {
    // `words` must hold at least one word, since the tail passed on starts at begin() + 1. A bare
    // "radio" gives an empty verb and hands the server an empty list.
    const std::string verb = words.size() > 1 ? words[1] : "";
    if (verb == "port") return "ok port=" + std::to_string(port_);
    if (verb == "stop") {
        const int port = port_;
        Stop();
        port_ = port;
        return "ok";
    }
    if (verb == "start") {
        std::string error;
        return Listen(port_, error) ? "ok" : "error " + error;
    }
    return server_.Control(std::vector<std::string>(words.begin() + 1, words.end()));
}

}  // namespace standsim
