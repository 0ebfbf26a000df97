/*
 * Plays a serial device on the master end of a pseudo-terminal while the library opens the slave
 * end by its link. Once Serve is called, one thread reads bytes, decodes them with the library's
 * own receiver, records each completed frame and then writes whatever the handler returns. The
 * mutex guards only the recorded requests; master_ has no lock, so while serving it belongs to the
 * device thread. The frame builders below produce reply bytes with a separately computed check
 * sequence.
 */
#include "PtyDevice.h"

#include "Frame.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace hdlctest {

namespace {

// A speed outside this list gives 0, the same value Baud returns when the terminal settings cannot
// be read.
int BaudOf(speed_t s) {
    switch (s) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    default: return 0;
    }
}

}  // namespace

TPtyDevice::TPtyDevice(const std::string& comDir, int port) {
    char name[256];
    // The slave descriptor stays open for the object's whole life. Without it, reads on the master
    // would fail whenever the library closed the port, and Baud would have nothing to query.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    // Raw from the start, so nothing is echoed before the library opens it.
    termios tio;
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    link_ = comDir + "/com" + std::to_string(port);
    // create_symlink throws if the name exists, so a leftover link goes first. Removing a name
    // that is not there is no error.
    std::filesystem::remove(link_);
    std::filesystem::create_symlink(name, link_);
}

TPtyDevice::~TPtyDevice() {
    // The thread must have ended before the descriptors are closed. Its waits last at most 20 ms,
    // so it notices the flag soon, provided the handler returns.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    // The error_code form reports failure without throwing, as a destructor must.
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    if (master_ >= 0)
        ::close(master_);
    ::close(slave_);
}

void TPtyDevice::Serve(THandler handler) {
    // The handler is stored before the thread starts, so the thread can use it without a lock.
    // Serve is for one call per device: assigning over a running std::thread ends the process.
    handler_ = std::move(handler);
    thread_ = std::thread([this] { Run(); });
}

void TPtyDevice::CloseMaster() {
    // Called from the handler (the device thread) or while not serving.
    ::close(master_);
    // The value -1 ends the loops in Run and WriteAll, so a reply returned by a handler that has
    // just closed the line is dropped.
    master_ = -1;
}

int TPtyDevice::Baud() const {
    termios tio;
    // Both ends share one set of terminal settings, so the speed the library sets through its own
    // descriptor is visible here.
    if (::tcgetattr(slave_, &tio) != 0)
        return 0;
    return BaudOf(::cfgetospeed(&tio));
}

std::vector<TRequest> TPtyDevice::Requests() const {
    // The caller gets a copy and can walk it while the device thread goes on appending.
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t TPtyDevice::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

bool TPtyDevice::WaitForRequests(size_t count, std::chrono::milliseconds deadline) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        if (RequestCount() >= count)
            return true;
        std::this_thread::yield();
    }
    // One last look catches a request that arrived during the final yield, and makes a zero
    // deadline a single check.
    return RequestCount() >= count;
}

void TPtyDevice::WriteAll(const TBytes& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !stop_ && master_ >= 0) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // The master is non-blocking, so EAGAIN just means the buffer is full and the write is
        // retried after a short wait. Other errors abandon the rest of the bytes.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 20);
    }
}

void TPtyDevice::Write(const TBytes& bytes) { WriteAll(bytes); }

TBytes TPtyDevice::Read(size_t count, std::chrono::milliseconds deadline) {
    TBytes out;
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (out.size() < count && std::chrono::steady_clock::now() < until) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buffer[256];
        // Asking for no more than is still missing leaves later bytes in the terminal for the next
        // Read. On timeout the caller gets what has arrived, possibly nothing.
        const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - out.size()));
        if (n > 0)
            out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void TPtyDevice::Run() {
    // The receiver writes into this buffer, and the code below reads the finished frame straight
    // from it, so it must outlive the receiver.
    TBytes content(hdlc::kRxSize);
    hdlc::TReceiver receiver(content.data(), content.size());
    while (!stop_ && master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        for (ssize_t i = 0; i < n && master_ >= 0; ++i) {
            const auto state = receiver.Put(buffer[i]);
            // A frame too long for the buffer is dropped without being recorded, and decoding
            // starts afresh with the next byte.
            if (state == hdlc::TReceiver::TState::Overflow)
                receiver.Reset();
            if (state != hdlc::TReceiver::TState::Complete)
                continue;
            TRequest request;
            const size_t count = receiver.Count();
            request.Address = content[0];
            request.Command = count > 1 ? content[1] : 0;
            // Address, command and the two check bytes take four places, so data exists only from
            // five up. A count of 7 gives the three bytes at positions 2 to 4.
            if (count > 4)
                request.Data.assign(content.begin() + 2, content.begin() + static_cast<long>(count) - 2);
            // Running the check over the content together with its own check bytes gives a fixed
            // residue when the frame is intact. A damaged frame is still recorded and answered,
            // with FcsOk false.
            request.FcsOk = hdlc::Crc(content.data(), count) == hdlc::kGoodResidue;
            request.Baud = Baud();
            request.At = std::chrono::steady_clock::now();
            receiver.Reset();
            {
                // Recording comes before the reply, so a test that has received the answer will
                // also find the request. The lock is released before the handler runs, which lets
                // the handler call Requests itself.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const TBytes reply = handler_(request);
            if (!reply.empty())
                WriteAll(reply);
        }
    }
}

// Works from the low bit up, with the start value and the final inversion both 0xFFFF, so empty
// content gives 0. The ASCII digits 1 to 9 give 0x906E, which Frame appends as 6E 90.
uint16_t BitwiseFcs(const TBytes& content) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : content) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
    }
    return crc ^ 0xFFFF;
}

TBytes Frame(const TBytes& content, bool fcs) {
    TBytes body = content;
    if (fcs) {
        const uint16_t f = BitwiseFcs(content);
        body.push_back(static_cast<uint8_t>(f & 0xFF));
        body.push_back(static_cast<uint8_t>(f >> 8));
    }
    TBytes out{0x7E};
    // The check bytes are already in body, so they are escaped too; only the outer flags stay
    // bare. 0x7E becomes 7D 5E and 0x7D becomes 7D 5D.
    for (uint8_t b : body) {
        if (b == 0x7E || b == 0x7D) {
            out.push_back(0x7D);
            out.push_back(b ^ 0x20);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(0x7E);
    return out;
}

TBytes Reply0(uint8_t address, uint8_t command, const TBytes& data) {
    TBytes content{address, command};
    content.insert(content.end(), data.begin(), data.end());
    return Frame(content);
}

TBytes Concat(const TBytes& a, const TBytes& b) {
    TBytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace hdlctest
