/*
 * Serves text commands over a local socket inside the caller's poll loop, without ever blocking
 * it. AddPollFds lists the listener and the clients, the caller polls, and Serve acts on the
 * results. Bytes read gather in a client's `in` until a newline completes a command; the handler's
 * answer joins `out`, which WriteClient sends as far as the socket takes it. Nothing is polled
 * until Listen has succeeded.
 */
#include "ControlSocket.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace standsim {

namespace {

// A line longer than this is not a command; the client is dropped.
constexpr size_t kMaxLine = 4096;

}  // namespace

TControlSocket::~TControlSocket() {
    for (auto& c : clients_) close(c.fd);
    if (listener_ >= 0) {
        close(listener_);
        unlink(path_.c_str());
    }
}

bool TControlSocket::Listen(const std::string& path, std::string& error) {
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) {
        error = "control socket path too long: " + path;
        return false;
    }
    // lstat looks at the name itself, so a symbolic link is refused even when it leads to a
    // socket.
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        unlink(path.c_str());
    }
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = "socket: " + std::string(std::strerror(errno));
        return false;
    }
    addr.sun_family = AF_UNIX;
    // The length check above keeps one byte free, so the terminating NUL fits too.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Only the user who started the simulator may steer it.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(listener_, 8) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(path.c_str());
        close(listener_);
        listener_ = -1;
        return false;
    }
    path_ = path;
    return true;
}

void TControlSocket::AddPollFds(std::vector<pollfd>& fds) const {
    if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
    for (const auto& c : clients_) {
        short events = POLLIN;
        // An idle socket is nearly always writable; asking for POLLOUT with nothing to send would
        // make poll return at once, over and over.
        if (!c.out.empty()) events |= POLLOUT;
        fds.push_back({c.fd, events, 0});
    }
}

void TControlSocket::Serve(const std::vector<pollfd>& fds, const THandler& handler) {
    for (const auto& p : fds) {
        if (p.fd == listener_ && (p.revents & POLLIN)) Accept();
    }
    // A client accepted just above has no entry in `fds`, so its revents stay 0 and its first read
    // waits for the next poll.
    for (auto it = clients_.begin(); it != clients_.end();) {
        short revents = 0;
        for (const auto& p : fds) {
            if (p.fd == it->fd) revents = p.revents;
        }
        bool keep = true;
        // A hang-up or error is also left to read(), which hands over the bytes still buffered
        // before it reports the end.
        if (revents & (POLLIN | POLLHUP | POLLERR)) keep = ReadClient(*it, handler);
        if (keep && !it->out.empty()) keep = WriteClient(*it);
        if (keep) {
            ++it;
            continue;
        }
        close(it->fd);
        it = clients_.erase(it);
    }
}

void TControlSocket::Accept() {
    for (;;) {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        clients_.push_back({fd, {}, {}});
    }
}

bool TControlSocket::ReadClient(TClient& client, const THandler& handler) {
    char chunk[1024];
    bool ended = false;
    for (;;) {
        ssize_t n = read(client.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {
            ended = true;
            break;
        }
        client.in.append(chunk, static_cast<size_t>(n));
    }
    size_t eol;
    // One read may bring several commands or a part of one: "a\nb\nc" calls the handler for "a"
    // and "b" and leaves "c" for later.
    while ((eol = client.in.find('\n')) != std::string::npos) {
        if (eol > kMaxLine) return false;
        std::string line = client.in.substr(0, eol);
        client.in.erase(0, eol + 1);
        client.out += handler(line) + "\n";
    }
    // The limit also holds for a line still without its newline, so `in` can't grow from round to
    // round.
    if (client.in.size() > kMaxLine) return false;
    if (ended) {
        // The client closed its side: answer what it sent, then let it go.
        WriteClient(client);
        return false;
    }
    return true;
}

bool TControlSocket::WriteClient(TClient& client) {
    while (!client.out.empty()) {
        // With MSG_NOSIGNAL a vanished client gives an error here instead of a SIGPIPE, which by
        // default ends the process.
        ssize_t n = send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        if (n <= 0) return false;
        client.out.erase(0, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace standsim
