#pragma once
// One serial port on Linux: termios raw 8N1, poll() for millisecond waits.
// COM port N is "comN" in $OVIT_COM_DIR when that entry exists, else
// /dev/ttyS<N-1>.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace hdlc {

std::string ComDevicePath(int port);

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort() { Close(); }
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens the device for exclusive use, raw, 8 data bits, no parity, one
    // stop bit at `baud`, with RTS and DTR raised.
    bool Open(const std::string& path, int baud);
    bool SetSpeed(int baud);
    // True when the port was closed cleanly (or was not open).
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Drops whatever waits in the input and output queues.
    void Purge();
    // Writes all bytes; the count written, or -1 when the line refuses them
    // or stalls for a long time.
    int Write(const uint8_t* data, size_t count);

    enum class TRead { Byte, Timeout, Error };
    // One byte, waiting at most `timeoutMs`.
    TRead ReadByte(uint8_t& byte, int timeoutMs);
    // Up to `count` bytes within `timeoutMs` in all; -1 on a read error
    // before any byte arrived.
    int Read(uint8_t* buffer, size_t count, int timeoutMs);

private:
    bool WaitFor(short events, int timeoutMs);
    // Takes what the driver holds into the input buffer: Byte when bytes
    // came, Timeout when none is there yet, Error on a hung-up line.
    TRead Fill();

    int fd_ = -1;
    // Bytes taken from the driver but not yet handed out: one read call per
    // burst instead of one per byte. Purge empties it with the driver's queue.
    uint8_t input_[256];
    size_t inputBegin_ = 0;
    size_t inputEnd_ = 0;
};

}  // namespace hdlc
