#include "SerialPort.h"

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace hdlc {

namespace {

// A port that takes no byte for this long is given up on, so that a line
// held by flow control cannot hang the caller for ever.
constexpr int kWriteStallMs = 2000;

bool BaudConstant(int baud, speed_t& out) {
    static const struct {
        int Baud;
        speed_t Constant;
    } table[] = {
        {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& row : table) {
        if (row.Baud == baud) {
            out = row.Constant;
            return true;
        }
    }
    return false;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    // Rounded up, so that a wait is never shorter than asked.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string ComDevicePath(int port) {
    const char* dir = std::getenv("OVIT_COM_DIR");
    if (dir && *dir) {
        std::string entry = std::string(dir) + "/com" + std::to_string(port);
        struct stat st;
        if (::lstat(entry.c_str(), &st) == 0)
            return entry;
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool TSerialPort::Open(const std::string& path, int baud) {
    Close();
    speed_t speed;
    if (!BaudConstant(baud, speed))
        return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios tio;
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return false;
    }
    // Not shared with other programs while we hold it.
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // With O_NONBLOCK and VMIN 1 an empty queue reads as EAGAIN and a
    // hung-up line as end of file, so the two cannot be confused.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return false;
    }
    // Pseudo-terminals have no modem lines; a refusal here is harmless.
    int lines = TIOCM_RTS | TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &lines);
    fd_ = fd;
    return true;
}

bool TSerialPort::SetSpeed(int baud) {
    speed_t speed;
    termios tio;
    if (fd_ < 0 || !BaudConstant(baud, speed) || ::tcgetattr(fd_, &tio) != 0)
        return false;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

bool TSerialPort::Close() {
    if (fd_ < 0)
        return true;
    ::ioctl(fd_, TIOCNXCL);
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    inputBegin_ = inputEnd_ = 0;
    return ok;
}

void TSerialPort::Purge() {
    inputBegin_ = inputEnd_ = 0;
    if (fd_ >= 0)
        ::tcflush(fd_, TCIOFLUSH);
}

bool TSerialPort::WaitFor(short events, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd_, events, 0};
        const int n = ::poll(&p, 1, RemainingMs(deadline));
        if (n > 0)
            return true;  // ready, or hung up: the next read or write tells which
        if (n == 0 || errno != EINTR)
            return false;
    }
}

int TSerialPort::Write(const uint8_t* data, size_t count) {
    if (fd_ < 0)
        return -1;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return -1;
        if (!WaitFor(POLLOUT, kWriteStallMs))
            return -1;
    }
    return static_cast<int>(done);
}

TSerialPort::TRead TSerialPort::Fill() {
    for (;;) {
        const ssize_t n = ::read(fd_, input_, sizeof input_);
        if (n > 0) {
            inputBegin_ = 0;
            inputEnd_ = static_cast<size_t>(n);
            return TRead::Byte;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return TRead::Timeout;  // nothing there yet
        return TRead::Error;        // a read error, or end of file on a hung-up line
    }
}

TSerialPort::TRead TSerialPort::ReadByte(uint8_t& byte, int timeoutMs) {
    if (fd_ < 0)
        return TRead::Error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool waited = false;
    while (inputBegin_ == inputEnd_) {
        const TRead r = Fill();
        if (r == TRead::Error)
            return r;
        if (r == TRead::Byte)
            break;
        // A line that keeps polling ready without data must still time out.
        if (waited && RemainingMs(deadline) == 0)
            return TRead::Timeout;
        if (!WaitFor(POLLIN, RemainingMs(deadline)))
            return TRead::Timeout;
        waited = true;
    }
    byte = input_[inputBegin_++];
    return TRead::Byte;
}

int TSerialPort::Read(uint8_t* buffer, size_t count, int timeoutMs) {
    if (fd_ < 0)
        return -1;
    // What an exchange left in the input buffer comes first.
    size_t done = std::min(count, inputEnd_ - inputBegin_);
    std::memcpy(buffer, input_ + inputBegin_, done);
    inputBegin_ += done;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done < count) {
        const ssize_t n = ::read(fd_, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            return done > 0 ? static_cast<int>(done) : -1;
        if (RemainingMs(deadline) == 0 || !WaitFor(POLLIN, RemainingMs(deadline)))
            break;
    }
    return static_cast<int>(done);
}

}  // namespace hdlc

