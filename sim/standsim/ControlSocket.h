#pragma once
// The control socket: a Unix stream socket taking one command per line and
// answering each with one line. Several clients may be connected at once.
#include <functional>
#include <string>
#include <vector>

#include <poll.h>

namespace standsim {

class TControlSocket {
public:
    using THandler = std::function<std::string(const std::string& line)>;

    TControlSocket() = default;
    ~TControlSocket();
    TControlSocket(const TControlSocket&) = delete;
    TControlSocket& operator=(const TControlSocket&) = delete;

    // Listens on `path`; a stale socket file there is replaced.
    bool Listen(const std::string& path, std::string& error);

    // Adds the descriptors to watch to `fds`.
    void AddPollFds(std::vector<pollfd>& fds) const;
    // Serves whatever `fds` reported for the listener and the clients.
    void Serve(const std::vector<pollfd>& fds, const THandler& handler);

private:
    struct TClient {
        int fd = -1;
        std::string in;
        std::string out;
    };
    void Accept();
    bool ReadClient(TClient& client, const THandler& handler);
    bool WriteClient(TClient& client);

    std::string path_;
    int listener_ = -1;
    std::vector<TClient> clients_;
};

}  // namespace standsim
