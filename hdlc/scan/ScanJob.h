#pragma once
// The device scan: for every port that opens, every speed of a range and
// every address of a range, one request; the devices that answer are listed
// and written to "lenvix.ini", the protocol to "lenvix.txt". Shared by the
// scan window and "ovitctl scan"; it reaches the link only through the
// library's exported functions, handed in as a table.
#include <cstdint>
#include <string>
#include <vector>

namespace lenvix {

// The exported link functions the scan uses.
struct TLinkApi {
    int32_t (*InitComPort)(int32_t port, int32_t speed);
    int32_t (*Setup)(int32_t timeout, int32_t attempts, int32_t pause, int32_t mode);
    int32_t (*SetSpeed)(int32_t port, int32_t speed);
    int32_t (*SendData)(int32_t port, int32_t address, int32_t command, const uint8_t* data, int32_t length,
                        uint8_t** reply, int32_t* replyLength);
    int32_t (*CloseComPort)(int32_t port);
};

// Speed index -> baud.
constexpr int kSpeeds[8] = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

// The choices of the drop-downs, as their items read.
const std::vector<std::string>& AddressItems();  // "48-63 (0x30 - 0x3F)", ...
const std::vector<std::string>& SpeedItems();    // "57600 - 921600", "9600 - 921600"
std::string CommandItem(int code);              // "0x55"
// What the protocol shows before the first scan.
const std::vector<std::string>& IntroLines();

struct TScanOptions {
    int AddressItem = 0;  // 0: 48..63, 1: 0..16, 2: 0..254
    int SpeedItem = 0;    // 0: 921600 down to 57600, 1: down to 9600
    int Command = 0x55;
    bool Slow = false;  // longer time-outs for slow devices and USB converters
};

struct TFoundDevice {
    int Port;
    int Address;
    int Speed;
};

// What a scan reports while it runs; every call comes from the scanning thread.
class TScanObserver {
public:
    virtual ~TScanObserver() = default;
    virtual void OnClear() {}
    virtual void OnLine(const std::string& line) { (void)line; }
    virtual void OnFound(const TFoundDevice& device, const std::string& line) { (void)device, (void)line; }
    virtual void OnStarted(int total) { (void)total; }
    virtual void OnPort(int port) { (void)port; }
    virtual void OnSpeed(int speed) { (void)speed; }
    virtual void OnProgress(int done) { (void)done; }
    // After every request: a window lets its events run here so "Stop" can act.
    virtual void OnIdle() {}
};

class TScanJob {
public:
    TScanJob(const TLinkApi& api, TScanObserver& observer) : api_(api), observer_(observer) {}

    // The whole scan; the result files go to `folder` (the current folder
    // when empty). False when no port could be opened.
    bool Run(const TScanOptions& options, const std::string& folder = {});
    // Ends the scan after the speed now being tried.
    void Stop();
    bool Running() const { return running_; }

    const std::vector<TFoundDevice>& Found() const { return found_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    int Progress() const { return progress_; }

private:
    void Add(const std::string& line);
    void Probe(int port, int address, int speed, int command, const std::string& iniPath);

    const TLinkApi& api_;
    TScanObserver& observer_;
    std::vector<TFoundDevice> found_;
    std::vector<std::string> lines_;
    int progress_ = 0;
    bool running_ = false;
    bool stop_ = false;
};

}  // namespace lenvix
