/*
 * Copies files through a temporary that replaces the target only once it is complete and flushed,
 * and computes CRC-32 checksums of buffers and files. CopyFileChunked moves the data in 1 MiB
 * pieces, then hands the temporary to ReplaceFileDurably, which syncs it, renames it and syncs the
 * folder. These two return 0 or an errno value, whereas FileChecksum reports through its result
 * object.
 */
#include "platform/FileCopy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr size_t kCopyChunk = 1 << 20;
constexpr uint64_t kChecksumChunk = 32768;

// Each entry is the CRC of one byte value, worked out bit by bit, lowest bit first. The table is
// built on first use, and C++ guarantees that concurrent first calls build it once.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Works on the bare register without the inversions at start and end, which callers apply, so a
// file can be fed in several pieces.
uint32_t CrcUpdate(uint32_t c, const unsigned char* p, size_t n) {
    const auto& t = CrcTable();
    for (size_t i = 0; i < n; ++i)
        c = (c >> 8) ^ t[(c ^ p[i]) & 0xFF];
    return c;
}

// Reads exactly n bytes unless the file ends; -1 on a read error.
ssize_t ReadFull(int fd, unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, buf + done, n - done);
        // A signal that arrives before any data has moved is not a failure, so the read is
        // repeated.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += size_t(r);
    }
    return ssize_t(done);
}

bool WriteFull(int fd, const unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buf + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes counts as a failure too, since repeating it could loop
        // without end.
        if (w <= 0)
            return false;
        done += size_t(w);
    }
    return true;
}

// Owns one descriptor and closes it at the end of the scope. release gives up that ownership, so a
// caller can close by hand and check the result.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

// The first inversion undoes the last one of an earlier result, so calls can be chained: the CRC
// of `a` passed as `crc` with the data of `b` gives the CRC of both joined.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
    return CrcUpdate(crc ^ 0xFFFFFFFFu, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFFu;
}

int CopyFileChunked(const std::string& source, const std::string& target, const CopyProgress& progress) {
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errno;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return errno;
    const uint64_t total = uint64_t(st.st_size);
    if (progress.started)
        progress.started(total);

    // The temporary sits beside the target because rename works only within one file system.
    const std::string tmp = target + ".part";
    Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
    if (out.get() < 0)
        return errno;
    std::vector<unsigned char> buf(kCopyChunk);
    uint64_t copied = 0;
    int error = 0;
    for (;;) {
        const ssize_t n = ReadFull(in.get(), buf.data(), buf.size());
        if (n < 0) {
            error = errno ? errno : EIO;
            break;
        }
        if (n == 0)
            break;
        if (!WriteFull(out.get(), buf.data(), size_t(n))) {
            // EIO stands in when errno is 0, so a failed write is not returned as success.
            error = errno ? errno : EIO;
            break;
        }
        copied += uint64_t(n);
        // A false from the callback cancels the copy: the temporary is removed and the target
        // stays as it was.
        if (progress.chunk && !progress.chunk(copied)) {
            error = ECANCELED;
            break;
        }
    }
    // close can report a delayed write error, so its result counts, but it must not hide an
    // earlier error.
    if (::close(out.release()) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(tmp.c_str());
        return error;
    }
    return ReplaceFileDurably(tmp, target);
}

namespace {

int SyncPath(const std::string& path, int flags) {
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// "a.bin" gives ".", "/a.bin" gives "/" and "/x/a.bin" gives "/x".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int ReplaceFileDurably(const std::string& temporary, const std::string& target) {
    // The data must reach the disk before the name points to it, or a power cut could leave the
    // target with incomplete contents.
    int error = SyncPath(temporary, O_RDONLY);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself lives in the folder: until the folder reaches the
    // disk, a power cut may bring back the old name's entry.
    return SyncPath(FolderOf(target), O_RDONLY | O_DIRECTORY);
}

ChecksumResult FileChecksum(const std::string& path) {
    ChecksumResult r;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // On failure `value` holds a reason: 1 when the path cannot be opened or is not a regular
    // file, 2 when the file is empty or fails while being read.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        r.value = 1;
        return r;
    }
    const uint64_t size = uint64_t(st.st_size);
    if (size == 0) {  // an empty file has nothing worth comparing
        r.value = 2;
        return r;
    }
    // Files above 100 MiB are sampled: one chunk read, F chunks skipped.
    const uint64_t chunk = size <= kChecksumChunk ? size : kChecksumChunk;
    const uint64_t mib = size / 1024 / 1024;
    // Example: 250 MiB gives (250 / 100) * 4 = 8, so each 32 KiB read is followed by a skip of 256
    // KiB.
    const uint64_t skipFactor = (mib / 100) * 4;
    std::vector<unsigned char> buf(static_cast<size_t>(chunk));
    uint32_t c = 0xFFFFFFFFu;
    uint64_t remaining = size;
    for (uint64_t k = 0; remaining > 0; ++k) {
        uint64_t n = std::min(chunk, remaining);
        // Odd rounds skip. `mib` is rounded down, so a file of 100.5 MiB is still read in full.
        if ((k % 2) == 1 && mib > 100) {
            if (chunk < remaining)
                n = chunk * skipFactor;
            n = std::min(n, remaining);
            if (::lseek(fd.get(), off_t(n), SEEK_CUR) < 0) {
                r.value = 2;
                return r;
            }
        } else {
            const ssize_t got = ReadFull(fd.get(), buf.data(), size_t(n));
            // A file that shrank after fstat ends up here with a short read.
            if (got != ssize_t(n)) {
                r.value = 2;
                return r;
            }
            c = CrcUpdate(c, buf.data(), size_t(n));
        }
        remaining -= n;
    }
    r.ok = true;
    r.value = c ^ 0xFFFFFFFFu;
    return r;
}

}  // namespace platform
