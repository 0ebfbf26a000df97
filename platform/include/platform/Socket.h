#pragma once
// A blocking IPv4 TCP client socket with microsecond waits, for the radio link.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "a.b.c.d" → address in host byte order; none for anything else.
std::optional<uint32_t> ParseDottedIPv4(std::string_view text);
// The first IPv4 address of a host name (dotted texts work too); 0 when the
// lookup fails.
uint32_t LookupHostIPv4(const std::string& name);
std::string DottedIPv4(uint32_t address);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Creates the socket; false with errno text in `error`.
    bool Create(std::string* error = nullptr);
    // Connects within `timeoutMs`; false with the reason in `error`.
    bool Connect(uint32_t address, int port, int timeoutMs, std::string* error = nullptr);
    // Sends all bytes; -1 on error.
    long Send(const void* data, size_t size);
    // 1 readable (data or end of stream), 0 nothing within the wait, -1 error.
    int WaitReadable(long timeoutUs);
    // Bytes received, 0 at end of stream, -1 on error.
    long Receive(void* buffer, size_t size);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
