#pragma once
// One simulated COM port: a pseudo-terminal in raw mode whose slave side is
// linked as "comN" in the ports folder. The simulator keeps the slave open
// itself, so the master never sees a hang-up while no client has the port.
// Output is queued and written as the line takes it; replies may be held
// back until a due time.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Frame.h"

namespace standsim {

class TPtyPort {
public:
    TPtyPort(int number, std::string portsDir);
    ~TPtyPort();
    TPtyPort(const TPtyPort&) = delete;
    TPtyPort& operator=(const TPtyPort&) = delete;

    int Number() const { return number_; }
    std::string Name() const { return "com" + std::to_string(number_); }
    const std::string& LinkPath() const { return linkPath_; }

    // Creates the pseudo-terminal and (re)points the link at it. False with a
    // message in `error` when that fails.
    bool Open(std::string& error);
    // Closes both sides and removes the link: to a client the port is gone.
    void Close();
    bool IsOpen() const { return master_ >= 0; }
    int MasterFd() const { return master_; }

    // Bytes the client wrote; empty when nothing (or the port closed).
    std::vector<uint8_t> ReadAvailable();

    // Queues bytes to leave at `dueMs` (now when it has passed).
    void Send(std::vector<uint8_t> bytes, uint64_t dueMs);
    // Forgets everything not yet written: a new request ends an old reply.
    void DropOutput();
    // Moves due bytes to the line; true when some remain unwritten.
    bool Flush(uint64_t nowMs);
    bool WantsWrite() const { return !writing_.empty(); }
    // The earliest due time of held-back output, or 0 when none.
    uint64_t NextDue() const;

    // Disconnects that end by themselves: 0 when none is pending.
    uint64_t reopenAtMs = 0;
    sim::TFrameReceiver receiver;

private:
    int number_;
    std::string portsDir_;
    std::string linkPath_;
    int master_ = -1;
    int slave_ = -1;
    std::vector<uint8_t> writing_;
    std::multimap<uint64_t, std::vector<uint8_t>> held_;
};

}  // namespace standsim
