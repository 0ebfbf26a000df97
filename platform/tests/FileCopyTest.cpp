/*
 * Checks checksums, chunked copies, file replacement and a one-holder lock on real files in
 * temporary directories. The checksum tests go from a known CRC-32 value up to a file large enough
 * to be sampled instead of read whole. The copy and replace tests share one rule: the target holds
 * either its old bytes or the complete new ones, and a cancelled copy or failed replacement leaves
 * no part file. The lock test ties ownership to the lifetime of the object that took it.
 */
#include "platform/FileCopy.h"
#include "platform/SingleInstance.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;
using testutil::ReadAll;
using testutil::TempDir;

TEST(FileChecksum, SmallFilesGiveTheStandardCrc32) {
    TempDir dir;
    const auto r = FileChecksum(dir.Write("a", "123456789"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, 0xCBF43926u);  // the CRC-32 check value
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    // The finished CRC of "1234" goes back in as the third argument, so a caller can sum a buffer
    // piecewise without inverting anything between pieces.
    EXPECT_EQ(Crc32("56789", 5, Crc32("1234", 4)), 0xCBF43926u);  // chained

    const auto missing = FileChecksum(dir.File("none"));
    // When ok is false, value is a reason code and not a checksum: 1 for a file that does not
    // exist, 2 for an empty one.
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, 1u);
    const auto empty = FileChecksum(dir.Write("empty", ""));
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.value, 2u);
}

TEST(FileChecksum, MultiChunkFileMatchesTheWholeBufferCrc) {
    TempDir dir;
    std::string data(100000, '\0');
    // 100000 is 32 * 3125, so with any larger power-of-two chunk the last read is a short one.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + 3);
    const auto r = FileChecksum(dir.Write("big", data));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, Crc32(data.data(), data.size()));
}

TEST(FileChecksum, FilesAbove100MiBAreSampled) {
    TempDir dir;
    const std::string path = dir.File("sparse");
    const off_t size = off_t(201) * 1024 * 1024;  // F = 8
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    const auto before = FileChecksum(path);
    ASSERT_TRUE(before.ok);
    // A byte inside the first skipped stretch does not change the sample...
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        // Offset 32868 is inside the file, so the write changes content but not the size.
        ASSERT_EQ(::pwrite(fd, "x", 1, 32768 + 100), 1);
        ::close(fd);
    }
    EXPECT_EQ(FileChecksum(path).value, before.value);
    // ...a byte inside the first read chunk does.
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, "x", 1, 10), 1);
        ::close(fd);
    }
    EXPECT_NE(FileChecksum(path).value, before.value);
}

TEST(FileCopy, CopiesWithProgressAndReplacesTheTarget) {
    TempDir dir;
    const std::string data(3 * 1024 * 1024 + 17, 'j');
    const std::string src = dir.Write("src", data);
    const std::string dst = dir.Write("dst", "old contents");
    uint64_t total = 0;
    uint64_t last = 0;
    int chunks = 0;
    CopyProgress progress;
    progress.started = [&](uint64_t t) { total = t; };
    progress.chunk = [&](uint64_t copied) {
        EXPECT_GT(copied, last);
        last = copied;
        ++chunks;
        return true;
    };
    EXPECT_EQ(CopyFileChunked(src, dst, progress), 0);
    EXPECT_EQ(total, data.size());
    EXPECT_EQ(last, data.size());
    // Four calls fit pieces of 1 MiB: three full ones, then one for the remaining 17 bytes.
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(ReadAll(dst), data);
}

TEST(FileCopy, FailuresLeaveTheOldTargetWhole) {
    TempDir dir;
    const std::string src = dir.Write("src", std::string(3 * 1024 * 1024, 'n'));
    const std::string dst = dir.Write("dst", "keep me");
    CopyProgress cancel;
    cancel.chunk = [](uint64_t) { return false; };
    // Only chunk is set here, so the copy has to cope with an empty started callback. The first
    // false it gets back ends the copy with ECANCELED.
    EXPECT_EQ(CopyFileChunked(src, dst, cancel), ECANCELED);
    EXPECT_EQ(ReadAll(dst), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dst + ".part"));
    EXPECT_EQ(CopyFileChunked(dir.File("none"), dst), ENOENT);
    EXPECT_NE(CopyFileChunked(src, dir.File("no/such/folder/x")), 0);
    EXPECT_EQ(ReadAll(dst), "keep me");
}

TEST(FileCopy, DurableReplaceMovesTheFileOrLeavesTheOldOne) {
    TempDir dir;
    const std::string dst = dir.Write("dst", "old");
    const std::string part = dir.Write("dst.part", "new");
    EXPECT_EQ(ReplaceFileDurably(part, dst), 0);
    EXPECT_EQ(ReadAll(dst), "new");
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_EQ(ReplaceFileDurably(dir.File("none"), dst), ENOENT);
    const std::string stray = dir.Write("stray.part", "x");
    EXPECT_NE(ReplaceFileDurably(stray, dir.File("no/such/folder/x")), 0);
    // A failed replacement removes the part file too, so a caller cannot retry with the same one.
    EXPECT_FALSE(std::filesystem::exists(stray));
    EXPECT_EQ(ReadAll(dst), "new");
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds) {
    const std::string name = "ВОКТ Radio test " + std::to_string(::getpid());
    {
        TSingleInstance first(name);
        ASSERT_TRUE(first.Acquired());
        EXPECT_EQ(first.LockPath().find("/../"), std::string::npos);
        // Both objects live in one process, so a lock owned by the process as a whole, such as a
        // POSIX fcntl record lock, would wrongly admit the second.
        TSingleInstance second(name);
        EXPECT_FALSE(second.Acquired());
    }
    TSingleInstance again(name);
    EXPECT_TRUE(again.Acquired());
    ::unlink(again.LockPath().c_str());
}
