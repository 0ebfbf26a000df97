/*
 * Takes a snapshot of the running processes from /proc, where each folder with an all-digit name
 * is a process. RunningProcesses fills an entry from that folder's comm, exe and cmdline through
 * the small readers above it. Processes come and go during the walk, so a failed read gives an
 * empty value and not an error.
 */
#include "platform/ProcessList.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <memory>

namespace platform {

namespace {

std::string ReadLink(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The command line's words are NUL-separated.
std::vector<std::string> FirstWords(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> words;
    std::string word;
    // The count is tested first, so no word beyond the limit is read.
    while (words.size() < count && std::getline(in, word, '\0'))
        words.push_back(word);
    return words;
}

bool AllDigits(const char* s) {
    // An empty string has no digits to fail the loop, so it is refused here; stoi in
    // RunningProcesses relies on at least one digit.
    if (!*s)
        return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s)))
            return false;
    return true;
}

}  // namespace

std::vector<TProcessEntry> RunningProcesses() {
    std::vector<TProcessEntry> list;
    // The unique_ptr closes the directory on each way out, exceptions included.
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
    if (!proc)
        return list;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (!AllDigits(entry->d_name))
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        TProcessEntry p;
        p.Pid = std::stoi(entry->d_name);
        p.Name = FirstLine(base + "/comm");
        // A process that ended between the listing and the reads is skipped.
        if (p.Name.empty())
            continue;
        // The link may be unreadable, as for another user's process; ExePath is then empty but the
        // entry stays in the list.
        p.ExePath = ReadLink(base + "/exe");
        p.Words = FirstWords(base + "/cmdline", 2);
        list.push_back(std::move(p));
    }
    return list;
}

}  // namespace platform
