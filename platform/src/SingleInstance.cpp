#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// Lock file names keep letters and digits (UTF-8 bytes included) and turn
// everything else into '_', so a name can never leave the runtime folder.
std::string LockFileName(const std::string& name) {
    std::string out = "ovit-";
    for (unsigned char c : name)
        out += (c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? char(c) : '_';
    return out + ".lock";
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = (runtime && *runtime && DirectoryExists(runtime)) ? runtime : "/tmp";
    path_ = JoinPath(folder, LockFileName(name));
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

TSingleInstance::~TSingleInstance() {
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace platform
