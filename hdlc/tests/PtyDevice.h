#pragma once
#include "testutil/TempDir.h"
// A test device on a real pseudo-terminal: linked as "comN" in a folder the
// link library is pointed at, it decodes each request frame and answers
// with exactly the bytes a test scripts.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hdlctest {

using TBytes = std::vector<uint8_t>;

struct TRequest {
    uint8_t Address = 0;
    uint8_t Command = 0;
    TBytes Data;
    bool FcsOk = false;
    int Baud = 0;  // the line speed the device saw when the request arrived
    std::chrono::steady_clock::time_point At;
};

using TTempDir = testutil::TempDir;

class TPtyDevice {
public:
    // The reply to one request; empty for silence.
    using THandler = std::function<TBytes(const TRequest&)>;

    TPtyDevice(const std::string& comDir, int port);
    ~TPtyDevice();
    TPtyDevice(const TPtyDevice&) = delete;
    TPtyDevice& operator=(const TPtyDevice&) = delete;

    // Starts answering requests in a thread of the device's own.
    void Serve(THandler handler);
    // The device vanishes: its side of the line is closed.
    void CloseMaster();

    std::vector<TRequest> Requests() const;
    size_t RequestCount() const;
    bool WaitForRequests(size_t count, std::chrono::milliseconds deadline) const;

    // Raw access while not serving.
    void Write(const TBytes& bytes);
    TBytes Read(size_t count, std::chrono::milliseconds deadline);
    int Master() const { return master_; }
    int Baud() const;

private:
    void Run();
    void WriteAll(const TBytes& bytes);

    int master_ = -1;
    int slave_ = -1;
    std::string link_;
    THandler handler_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<TRequest> requests_;
};

// Frame builders for replies: content escaped between flags, with the check
// sequence appended when `fcs` is set.
TBytes Frame(const TBytes& content, bool fcs = true);
// A mode 0 reply: address, command, data and a good FCS.
TBytes Reply0(uint8_t address, uint8_t command, const TBytes& data);
// The check sequence computed bit by bit, independent of the library's table.
uint16_t BitwiseFcs(const TBytes& content);

TBytes Concat(const TBytes& a, const TBytes& b);

}  // namespace hdlctest
