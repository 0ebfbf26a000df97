/*
 * A thread accepts one client, hands its descriptor to the script and closes it when the script
 * returns. The destructor wakes a pending accept and joins the thread, so anything a script
 * captures by reference must be declared before the server.
 */
#pragma once
// A one-connection server on loopback whose behaviour a test scripts.
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace radiotest {

class LoopbackServer {
public:
    using Script = std::function<void(int fd)>;

    explicit LoopbackServer(Script script) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        socklen_t len = sizeof(sa);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
        // Port 0 was bound, so the system chose a free one.
        port_ = ntohs(sa.sin_port);
        ::listen(listen_, 4);
        thread_ = std::thread([this, script] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0)
                return;
            script(fd);
            ::close(fd);
        });
    }
    ~LoopbackServer() {
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
    }
    int Port() const { return port_; }

    // Reads one NUL-terminated request.
    static std::string ReadRequest(int fd) {
        std::string text;
        char c = 0;
        // One byte per call leaves a following request unread; a closed connection also ends the
        // text.
        while (::recv(fd, &c, 1, 0) == 1 && c != '\0')
            text += c;
        return text;
    }
    // MSG_NOSIGNAL keeps a client that hung up from killing the test process with SIGPIPE.
    static void Send(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace radiotest
