#pragma once
#include <string>

namespace platform {

// The single-instance guard: an advisory lock on a file named after `name`
// in $XDG_RUNTIME_DIR (or /tmp), held for the life of this object.
class TSingleInstance {
public:
    explicit TSingleInstance(const std::string& name);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // False when another process holds the lock already.
    bool Acquired() const { return fd_ >= 0; }
    const std::string& LockPath() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace platform
