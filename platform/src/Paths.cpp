/*
 * Answers where things are on disk: the program's folder, the path a setting means, whether a file
 * or folder exists, and the device behind a COM number. ProgramFolder reads OVIT_HOME on each call
 * and falls back to the running executable's folder, so SetProgramFolder works just by changing
 * the environment. ResolvePath builds on ProgramFolder and JoinPath. No result is cached here.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminating NUL, so the string below is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string StripTrailingSlash(std::string s) {
    // The size test keeps the root: "/" stays "/", while "/srv/stand//" becomes "/srv/stand".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

}  // namespace

std::string ProgramFolder() {
    const char* home = std::getenv("OVIT_HOME");
    if (home && *home)
        return StripTrailingSlash(home);
    return ExecutableFolder();
}

void SetProgramFolder(const std::string& folder) { ::setenv("OVIT_HOME", folder.c_str(), 1); }

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    if (out.back() != '/')
        out += '/';
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    out += name;
    return out;
}

std::string ResolvePath(std::string_view settingPath, std::string_view base) {
    std::string p(settingPath);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // Tested after the backslashes are turned, so "\data" counts as absolute too.
    if (!p.empty() && p.front() == '/')
        return p;
    return JoinPath(base.empty() ? ProgramFolder() : std::string(base), p);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EnsureDirectory(const std::string& path) {
    if (path.empty() || DirectoryExists(path))
        return !path.empty();
    std::string partial;
    size_t pos = 0;
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one comes from the leading slash
    // and is skipped.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        partial = path.substr(0, next);
        if (!partial.empty() && !DirectoryExists(partial)) {
            // EEXIST is let through because another process may make the folder after the check. A
            // plain file of that name also gives EEXIST, and then a deeper mkdir or the final
            // check fails.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        pos = next + 1;
    }
    return DirectoryExists(path);
}

long long FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

std::string ComDevicePath(int n) {
    const char* dir = std::getenv("OVIT_COM_DIR");
    if (dir && *dir) {
        const std::string candidate = JoinPath(dir, "com" + std::to_string(n));
        struct stat st {};
        // lstat looks at the entry itself, so a symlink counts even when its target is absent.
        if (::lstat(candidate.c_str(), &st) == 0)
            return candidate;
    }
    // COM numbers start at 1 and ttyS numbers at 0: COM3 is /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace platform
