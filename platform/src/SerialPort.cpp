/*
 * Opens a serial device in raw mode with 8 data bits, no parity and one stop bit, holds it
 * exclusively and moves bytes with time limits. The descriptor is non-blocking: Read and Write try
 * the call first and go to WaitFor when the driver has no data or no room. fd_ is set at the end
 * of a successful OpenPath, and the other methods treat a negative fd_ as closed. A failed open
 * leaves its reason in error_.
 */
#include "platform/SerialPort.h"

#include "platform/Paths.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Limits each wait for room in the output buffer, not the whole write; a long write at a low speed
// may take longer in total.
constexpr int WriteStallMs = 2000;

bool Speed(int baud, speed_t& out) {
    static const struct { int Baud; speed_t Constant; } table[] = {
        {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& row : table) {
        if (row.Baud == baud) {
            out = row.Constant;
            return true;
        }
    }
    return false;
}

bool WaitFor(int fd, short events, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Rounded up so that a remainder of 0.4 ms becomes 1 ms and poll does not give up early.
        // The deadline is fixed, so interruptions do not lengthen the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, left.count() > 0 ? int(left.count()) : 0);
        if (n > 0)
            return true;  // ready or hung up: the next call tells which
        if (n == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

TSerialPort::~TSerialPort() {
    Close();
}

bool TSerialPort::Open(int comPort, int baud) {
    return OpenPath(ComDevicePath(comPort), baud);
}

bool TSerialPort::OpenPath(const std::string& path, int baud) {
    // The old port is released first, even if the new one then fails to open. This also allows the
    // same device to be reopened at another speed.
    Close();
    error_.clear();
    speed_t speed;
    if (!Speed(baud, speed)) {
        error_ = "Неподдерживаемая скорость порта " + std::to_string(baud);
        return false;
    }
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps open
    // from waiting for a carrier.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = "Не удалось открыть порт " + path + ": " + std::strerror(errno);
        return false;
    }
    termios tio;
    // Also turns away ordinary files and devices such as /dev/null, which open without complaint.
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        error_ = "Устройство " + path + " не является последовательным портом";
        return false;
    }
    // Exclusive, as a COM port is: the advisory lock keeps out our other
    // programs, TIOCEXCL everything else.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error_ = "Порт " + path + " занят другой программой";
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&tio);
    // The size bits are a field, so they are cleared before CS8 is set. CLOCAL makes the driver
    // ignore the carrier line.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // With VMIN at 1 an empty non-blocking read fails with EAGAIN. With 0 it would return 0, which
    // Read takes for a hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        error_ = "Не удалось настроить порт " + path + ": " + std::strerror(errno);
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return false;
    }
    // Pseudo-terminals have no modem lines; their refusal is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    return true;
}

// Pending bytes are discarded first, so close does not wait for them to drain. The lines and the
// exclusive mode are reset while the descriptor is still open.
void TSerialPort::Close() {
    if (fd_ < 0)
        return;
    ::tcflush(fd_, TCIOFLUSH);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &lines);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // releases the lock too
    fd_ = -1;
}

bool TSerialPort::Write(const std::string& bytes) {
    return Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool TSerialPort::Write(const uint8_t* data, size_t count) {
    if (fd_ < 0)
        return false;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, data + done, count - done);
        // The driver may accept just part of the data; the loop goes on from done.
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        if (!WaitFor(fd_, POLLOUT, WriteStallMs))
            return false;
    }
    return true;
}

// Returns the number of bytes, which may be less than max, 0 when nothing came in time, or -1 when
// the port is closed, hung up or failed.
int TSerialPort::Read(uint8_t* buffer, size_t max, int timeoutMs) {
    if (fd_ < 0)
        return -1;
    if (max == 0)
        return 0;
    bool waited = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, max);
        if (n > 0)
            return int(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            return -1;  // hung up or failed
        // One wait per call: if the port still has no data after it, the result is 0 and not a
        // second full time-out.
        if (waited || !WaitFor(fd_, POLLIN, timeoutMs))
            return 0;
        waited = true;
    }
}

void TSerialPort::Purge() {
    if (fd_ >= 0)
        ::tcflush(fd_, TCIOFLUSH);
}

}  // namespace platform
