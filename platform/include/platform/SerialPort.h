#pragma once
// A serial port for devices other than the controllers (the card reader):
// raw 8N1, DTR and RTS on, held exclusively, reads bounded in milliseconds.
// COM port N is found by the project's rule (ComDevicePath).
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // False (with Error()) when the port is missing, taken by another
    // program, not a terminal, or the speed is not a standard one.
    bool Open(int comPort, int baud);
    bool OpenPath(const std::string& path, int baud);
    bool IsOpen() const { return fd_ >= 0; }
    // Purges, drops RTS and DTR, closes.
    void Close();

    // Writes everything; false on an error or a line that takes nothing
    // for two seconds.
    bool Write(const uint8_t* data, size_t count);
    bool Write(const std::string& bytes);
    // Waits up to timeoutMs for input and returns what is there (at most
    // `max` bytes): 0 on time-out, -1 when the port fails or hangs up.
    int Read(uint8_t* buffer, size_t max, int timeoutMs);
    // Discards both queues.
    void Purge();

    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace platform
