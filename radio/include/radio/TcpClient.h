#pragma once
// A blocking TCP client with one connection, text send and time-bounded text
// receive, and numbered error texts. Used from the radio thread only.
#include "app/Errors.h"

#include <functional>
#include <memory>
#include <string>

namespace platform { class TcpSocket; }

namespace radio {

class ENetConnect : public app::EVoktError {
public:
    ENetConnect(int code, const std::string& text) : app::EVoktError(text), Code(code) {}
    int Code;
};

// The text of an error code; empty for codes without one.
std::string NetErrorText(int code);

// "a.b.c.d" when the text is at least 5 characters long and its third or
// fourth character is '.'; anything else is looked up by name (0.0.0.0 when
// the lookup fails). Host byte order.
uint32_t ResolveHost(const std::string& text);

class TTCPSockClient {
public:
    using Handler = std::function<void(const std::string&)>;

    TTCPSockClient();
    ~TTCPSockClient();
    TTCPSockClient(const TTCPSockClient&) = delete;
    TTCPSockClient& operator=(const TTCPSockClient&) = delete;

    // port > 0 replaces Port. With OnMessage set, failures are reported to it
    // and the call returns false; without, ENetConnect is thrown.
    bool Connect(int port = -1);
    // Installs `handler` for this call only.
    bool Connect(int port, Handler handler);
    void Disconnect();
    // Sends the text and one NUL byte (8192 bytes at most); bytes sent.
    long SendText(const std::string& text);
    // The reply: the first data within about 2 s, then chunks as long as they
    // keep coming within 100 µs, each cut at its first NUL. A reply past
    // MaxReply is cut there and the connection closed (Overflowed()): no
    // real reply is that long, and a server that never stops must not hold
    // the caller or its memory.
    std::string ReceiveText();
    void SetPort(int port);
    // Drops what the server sent after the last reply was taken (the late
    // part of a reply), so it cannot pass for the next one. A server that
    // closed its end, or keeps sending, is disconnected.
    void DiscardPending();

    int Port() const { return port_; }
    bool Connected() const { return connected_; }
    int LastError() const { return lastError_; }
    std::string LastErrorText() const { return NetErrorText(lastError_); }
    const std::string& LastReply() const { return lastReply_; }
    bool Overflowed() const { return overflowed_; }

    std::string Host = "127.0.0.1";
    Handler OnMessage;

    // Waits of the receive rule, in microseconds.
    static constexpr long FirstWaitUs = 2000100;
    static constexpr long NextWaitUs = 100;
    static constexpr size_t MaxText = 8192;
    static constexpr size_t MaxReply = 65536;

private:
    bool Fail(int code);
    void Report(const std::string& text) const;

    std::unique_ptr<platform::TcpSocket> socket_;
    int port_ = 2101;
    int lastError_ = 0;
    bool connected_ = false;
    std::string lastReply_;
    bool overflowed_ = false;
};

}  // namespace radio
