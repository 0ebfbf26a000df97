#pragma once
// The radio server's TCP side: a listener on loopback and its clients, each
// request ended by a NUL byte, each answer shaped by the fault in force
// (held back, cut in two, closed, or never ending).
#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/RadioServer.h"

namespace standsim {

class TRadioListener {
public:
    explicit TRadioListener(sim::TRadioServer& server) : server_(server) {}
    ~TRadioListener() { Stop(); }
    TRadioListener(const TRadioListener&) = delete;
    TRadioListener& operator=(const TRadioListener&) = delete;

    // Listens on 127.0.0.1 only; port 0 takes a free one (see Port()).
    bool Listen(int port, std::string& error);
    // The server goes away: the listener and every client are closed.
    void Stop();
    int Port() const { return port_; }
    bool Listening() const { return listener_ >= 0; }

    void AddPollFds(std::vector<pollfd>& fds) const;
    // Events of the descriptors AddPollFds gave (others are ignored).
    void Serve(const std::vector<pollfd>& fds, uint64_t nowMs);
    // Sends the second parts that are due.
    void Flush(uint64_t nowMs);
    // The time of the next due second part, 0 when none.
    uint64_t NextDue() const;

    // "radio port|stop|start|..." (the rest goes to the server).
    std::string Control(const std::vector<std::string>& words);

private:
    struct TClient {
        int fd = -1;
        std::string in;
        std::string out;
        std::string later;
        uint64_t laterAt = 0;
        bool closeAfter = false;
        bool forever = false;
    };

    void Accept();
    bool Read(TClient& client, uint64_t nowMs);
    bool Write(TClient& client);

    sim::TRadioServer& server_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<TClient> clients_;
};

}  // namespace standsim
