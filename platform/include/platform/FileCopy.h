#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Progress of a copy: total size first (once), then bytes copied after each
// chunk. Returning false cancels the copy.
struct CopyProgress {
    std::function<void(uint64_t total)> started;
    std::function<bool(uint64_t copied)> chunk;
};

// Copies `source` to `target` in chunks, replacing the target atomically
// (written to a temporary file beside it, synced, renamed), so a copy cut
// short never leaves a half-written target. Returns 0 on success, else an
// errno value (ECANCELED when progress cancelled it).
int CopyFileChunked(const std::string& source, const std::string& target,
                    const CopyProgress& progress = {});

// Result of FileChecksum: ok with the checksum in `value`, or a failure code
// in `value`: 1 the file cannot be opened, 2 the checksum cannot be computed
// (read error or empty file). Files up to 100 MiB give the standard CRC-32 of
// their bytes; larger ones are sampled (32 KiB read, 32 KiB x F skipped,
// F = 4 per whole 100 MiB) so a multi-gigabyte journal is checked quickly.
struct ChecksumResult {
    bool ok = false;
    uint32_t value = 0;
};
ChecksumResult FileChecksum(const std::string& path);

// Puts a finished file in place of `target` so that a power cut leaves the
// old file or the new one under that name, never an empty or partial one:
// the file's data is synced, it is renamed, and the folder is synced. Returns
// 0 or an errno value; on failure `temporary` is removed.
int ReplaceFileDurably(const std::string& temporary, const std::string& target);

// Standard CRC-32 (IEEE, reflected, as zlib computes it) of a buffer,
// continuing from `crc` (0 to start).
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace platform
