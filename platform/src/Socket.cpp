/*
 * Converts IPv4 addresses between text and numbers and wraps a TCP client socket. Addresses are
 * passed in host byte order and swapped only at the system calls. Create has to come before
 * Connect, which does not make a socket itself; after that WaitReadable, Receive and Send can be
 * used until Close. A negative fd_ marks the socket as closed, and the calls then fail without
 * touching the system.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::optional<uint32_t> ParseDottedIPv4(std::string_view text) {
    // inet_pton needs a terminating NUL, which a string_view does not promise.
    const std::string s(text);
    in_addr a {};
    if (::inet_pton(AF_INET, s.c_str(), &a) != 1)
        return std::nullopt;
    return ntohl(a.s_addr);
}

uint32_t LookupHostIPv4(const std::string& name) {
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return 0;
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return address;
}

std::string DottedIPv4(uint32_t address) {
    in_addr a {};
    a.s_addr = htonl(address);
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof(buf));
    return buf;
}

TcpSocket::~TcpSocket() { Close(); }

bool TcpSocket::Create(std::string* error) {
    // A second Create drops the earlier connection instead of leaking its descriptor.
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // TCP_NODELAY sends small messages at once instead of holding them back to be merged.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return true;
}

bool TcpSocket::Connect(uint32_t address, int port, int timeoutMs, std::string* error) {
    auto fail = [&](int err) {
        if (error)
            *error = std::strerror(err);
        return false;
    };
    if (fd_ < 0)
        return fail(EBADF);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr.s_addr = htonl(address);
    // Non-blocking connect so an unreachable server costs the time-out, not minutes.
    const int flags = ::fcntl(fd_, F_GETFL, 0);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    // EINPROGRESS is the normal answer of a non-blocking connect: the attempt goes on in the
    // background.
    if (rc != 0 && errno != EINPROGRESS)
        return fail(errno);
    if (rc != 0) {
        // The socket becomes writable when the attempt ends, well or badly; SO_ERROR below tells
        // which.
        pollfd p {fd_, POLLOUT, 0};
        rc = ::poll(&p, 1, timeoutMs);
        if (rc == 0)
            return fail(ETIMEDOUT);
        if (rc < 0)
            return fail(errno);
        int soError = 0;
        socklen_t len = sizeof(soError);
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0)
            return fail(soError);
    }
    ::fcntl(fd_, F_SETFL, flags);
    return true;
}

// Returns size once everything is handed to the kernel, or -1, even if part of the data had
// already gone.
long TcpSocket::Send(const void* data, size_t size) {
    if (fd_ < 0)
        return -1;
    size_t done = 0;
    while (done < size) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the process.
        const ssize_t n = ::send(fd_, static_cast<const char*>(data) + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += size_t(n);
    }
    return long(done);
}

int TcpSocket::WaitReadable(long timeoutUs) {
    if (fd_ < 0)
        return -1;
    pollfd p {fd_, POLLIN, 0};
    // Splits microseconds into seconds and nanoseconds: 2500000 gives 2 s and 500000000 ns.
    timespec ts {timeoutUs / 1000000, (timeoutUs % 1000000) * 1000};
    const int rc = ::ppoll(&p, 1, &ts, nullptr);
    // A signal counts as "nothing yet", so the caller gets control back early and can look at its
    // stop flag.
    if (rc < 0)
        return errno == EINTR ? 0 : -1;
    if (rc == 0)
        return 0;
    // Hang-up and error count as readable because the next Receive returns at once and reports
    // them.
    return (p.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : -1;
}

// Returns as soon as some bytes are there, so a message may need several calls. For a non-zero
// size, 0 means the peer closed its side.
long TcpSocket::Receive(void* buffer, size_t size) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return long(n);
    }
}

void TcpSocket::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Reset so that a second Close cannot hit a number the system has since given to another file.
    fd_ = -1;
}

}  // namespace platform
