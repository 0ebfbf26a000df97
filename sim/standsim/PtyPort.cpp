/*
 * Presents a simulated serial port as a pseudo-terminal behind a symbolic link, and times what is
 * written to it. Send files bytes in held_ under their due time, Flush moves the due ones to
 * writing_ and writes what the master takes, and DropOutput empties both. Open and Close may
 * alternate as the port comes and goes, and the frame receiver is reset so that half a frame
 * doesn't carry over.
 */
#include "PtyPort.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace standsim {

TPtyPort::TPtyPort(int number, std::string portsDir)
    : number_(number), portsDir_(std::move(portsDir)), linkPath_(portsDir_ + "/com" + std::to_string(number)) {}

TPtyPort::~TPtyPort() {
    Close();
}

bool TPtyPort::Open(std::string& error) {
    Close();
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        error = "openpty: " + std::string(std::strerror(errno));
        master_ = slave_ = -1;
        return false;
    }
    termios tio{};
    tcgetattr(slave_, &tio);
    // Raw mode turns off echo, line buffering and newline translation, which would alter binary
    // frames.
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    // The read loop in ReadAvailable and the write loop in Flush both rely on this to stop instead
    // of waiting.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);

    // Point the link at the new terminal in one step, so a client never
    // finds the name missing or half made.
    std::string temp = linkPath_ + ".new";
    // A leftover temporary link would make symlink() fail with EEXIST.
    unlink(temp.c_str());
    if (symlink(name, temp.c_str()) != 0 || rename(temp.c_str(), linkPath_.c_str()) != 0) {
        error = linkPath_ + ": " + std::strerror(errno);
        unlink(temp.c_str());
        Close();
        return false;
    }
    receiver.Reset();
    return true;
}

void TPtyPort::Close() {
    if (master_ < 0) return;
    unlink(linkPath_.c_str());
    close(master_);
    close(slave_);
    master_ = slave_ = -1;
    DropOutput();
    receiver.Reset();
}

std::vector<uint8_t> TPtyPort::ReadAvailable() {
    std::vector<uint8_t> bytes;
    if (master_ < 0) return bytes;
    uint8_t chunk[4096];
    for (;;) {
        ssize_t n = read(master_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

void TPtyPort::Send(std::vector<uint8_t> bytes, uint64_t dueMs) {
    // Entries with the same due time keep the order in which they were sent.
    held_.emplace(dueMs, std::move(bytes));
}

void TPtyPort::DropOutput() {
    writing_.clear();
    held_.clear();
}

bool TPtyPort::Flush(uint64_t nowMs) {
    // held_ is sorted by time, so the first entry is the earliest: with entries at 100 and 150 and
    // nowMs 120, only the first moves.
    while (!held_.empty() && held_.begin()->first <= nowMs) {
        auto& bytes = held_.begin()->second;
        writing_.insert(writing_.end(), bytes.begin(), bytes.end());
        held_.erase(held_.begin());
    }
    if (master_ < 0) {
        // Output that falls due while the port is closed is lost; entries due later stay in held_.
        writing_.clear();
        return false;
    }
    while (!writing_.empty()) {
        ssize_t n = write(master_, writing_.data(), writing_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the line is full; poll says when it takes more
        writing_.erase(writing_.begin(), writing_.begin() + n);
    }
    return !writing_.empty();
}

uint64_t TPtyPort::NextDue() const {
    return held_.empty() ? 0 : held_.begin()->first;
}

}  // namespace standsim
