/*
 * Holds one blocking connection to a server, sends NUL-terminated text over it and gathers the
 * reply from timed reads. Failures to connect, send or receive end in Fail, which closes the
 * socket and then either calls OnMessage or throws ENetConnect, so a caller has to be ready for
 * both. SendText needs an open connection, while ReceiveText opens one itself; DiscardPending
 * belongs before the next request.
 */
#include "radio/TcpClient.h"

#include "platform/Socket.h"

#include <cstring>
#include <vector>

namespace radio {

namespace {

// Connecting to a server on the stand's network either works at once or not
// at all; the radio cycle must not hang on it.
constexpr int kConnectTimeoutMs = 2000;

}  // namespace

std::string NetErrorText(int code) {
    switch (code) {
    case 2: return "Ошибка при отправке сообщения:";
    case 4: return "Нет ответа. Принимающая сторона отключена";
    case 5: return "Ошибка при инициализации библиотеки WinSock";
    case 6: return "Ошибка при создании отправляющего сокета:";
    case 7: return "Ошибка при привязке отправляющего сокета к адресу:";
    case 8: return "Ошибка при создании принимающего сокета:";
    case 9: return "Ошибка при привязке принимающего сокета к адресу:";
    case 10: return "Ошибка нет ответа от сервера";
    case 11: return "Ошибка попытка отправить/прочитать без соединения";
    case 12: return "ошибка Listen:";
    case 13: return "Не возможно задать порт.Клиент уже запущен";
    default: return {};
    }
}

uint32_t ResolveHost(const std::string& text) {
    // The length test makes both indexes valid. Text taken for a dotted address that does not
    // parse gives 0 and is not looked up by name.
    if (text.size() >= 5 && (text[2] == '.' || text[3] == '.')) {
        if (const auto a = platform::ParseDottedIPv4(text))
            return *a;
        return 0;
    }
    return platform::LookupHostIPv4(text);
}

TTCPSockClient::TTCPSockClient() : socket_(std::make_unique<platform::TcpSocket>()) {}

TTCPSockClient::~TTCPSockClient() {
    // Disconnect reports to OnMessage, whose owner may already be going away; clearing it keeps
    // the destructor silent.
    OnMessage = nullptr;
    Disconnect();
}

void TTCPSockClient::Report(const std::string& text) const {
    if (OnMessage)
        OnMessage(text);
}

bool TTCPSockClient::Fail(int code) {
    // State is settled before the handler runs or the exception leaves, so both see a closed
    // client. Later successes do not reset lastError_.
    connected_ = false;
    lastError_ = code;
    socket_->Close();
    if (!OnMessage)
        throw ENetConnect(code, NetErrorText(code));
    OnMessage(NetErrorText(code));
    return false;
}

bool TTCPSockClient::Connect(int port) {
    connected_ = true;
    if (!socket_->Create())
        return Fail(6);
    if (port > 0)
        port_ = port;
    if (!socket_->Connect(ResolveHost(Host), port_, kConnectTimeoutMs))
        return Fail(7);
    Report(std::string("КЛИЕНТ Запущен - ") + (connected_ ? "True" : "False"));
    return connected_;
}

bool TTCPSockClient::Connect(int port, Handler handler) {
    Handler previous = std::move(OnMessage);
    OnMessage = std::move(handler);
    bool ok = false;
    try {
        ok = Connect(port);
    } catch (...) {
        // With an empty handler Fail throws, so the stored one must come back on this path too.
        OnMessage = std::move(previous);
        throw;
    }
    OnMessage = std::move(previous);
    return ok;
}

void TTCPSockClient::Disconnect() {
    connected_ = false;
    socket_->Close();
    Report("Клиент остановлен");
}

long TTCPSockClient::SendText(const std::string& text) {
    if (!connected_) {
        Fail(11);
        return 0;
    }
    // One byte is kept for the NUL, so longer text is cut to 8191 bytes. The count returned
    // includes the NUL: "abc" gives 4.
    std::string wire = text.substr(0, MaxText - 1);
    wire.push_back('\0');
    const long sent = socket_->Send(wire.data(), wire.size());
    if (sent < 0) {
        Fail(2);
        return 0;
    }
    return sent;
}

std::string TTCPSockClient::ReceiveText() {
    if (!connected_ && !Connect())
        return {};
    overflowed_ = false;
    std::string result;
    std::vector<char> buf(MaxText);
    long wait = FirstWaitUs;
    for (;;) {
        const int ready = socket_->WaitReadable(wait);
        if (ready < 0) {
            Fail(10);
            break;
        }
        // On the first wait this means no reply, later that the reply is complete; the connection
        // stays open either way.
        if (ready == 0)
            break;
        const long n = socket_->Receive(buf.data(), buf.size());
        if (n < 0) {
            Fail(4);
            break;
        }
        if (n == 0)
            break;
        // Each chunk counts up to its first NUL: the server ends texts with one.
        const size_t len = strnlen(buf.data(), size_t(n));
        result.append(buf.data(), len);
        // Exactly 65536 bytes still pass. Going over does not use Fail, so nothing is reported or
        // thrown and the caller must ask Overflowed().
        if (result.size() > MaxReply) {
            result.resize(MaxReply);
            overflowed_ = true;
            connected_ = false;
            socket_->Close();
            break;
        }
        wait = NextWaitUs;
    }
    lastReply_ = result;
    return result;
}

void TTCPSockClient::DiscardPending() {
    if (!connected_)
        return;
    std::vector<char> buf(MaxText);
    for (size_t dropped = 0; dropped <= MaxReply;) {
        // The zero wait does not block. A quiet socket returns here still connected; one closed by
        // the server is readable with no data and reaches the close below.
        if (socket_->WaitReadable(0) <= 0)
            return;
        const long n = socket_->Receive(buf.data(), buf.size());
        if (n <= 0)
            break;
        dropped += size_t(n);
    }
    connected_ = false;
    socket_->Close();
}

void TTCPSockClient::SetPort(int port) {
    // Fail closes the connection. Without a handler it throws and the old port stays; with one,
    // the new port is stored for the next Connect.
    if (connected_)
        Fail(13);
    port_ = port;
}

}  // namespace radio
