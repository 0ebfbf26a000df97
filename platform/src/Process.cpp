/*
 * Runs one child process at a time, with its input from /dev/null and its standard output in a
 * pipe that is read line by line. Start prepares the path, arguments and environment, forks, and
 * then learns from a second pipe whether exec worked. A positive pid_ means a child not yet
 * reaped; Reap clears it and stores the exit code in status_, and Running, Wait, Terminate and
 * Kill rely on that. The output pipe is independent of reaping, so lines left by an ended child
 * can still be read.
 */
#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// A negative time-out counts as zero, which means one immediate check and not an endless wait.
SteadyTime DeadlineAfter(int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

int MsLeft(SteadyTime deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Clamped at zero because poll takes a negative time-out as "wait forever".
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The program's path: as given when it names a path, else the first
// executable match in PATH. Resolved before fork, where lookup is not safe.
std::string ResolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // An empty PATH entry means the current directory: with ":/bin", "./name" is tried before
        // "/bin/name".
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    // With no match the bare name goes to execve, which does not search PATH; its error then
    // reaches the caller through the error pipe.
    return program;
}

std::string EnvName(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Inherited entries whose name also occurs in extra are dropped before extra is appended:
// inherited A=1 with extra A=2 leaves just A=2.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const auto& x : extra) {
            if (EnvName(x) == EnvName(entry)) replaced = true;
        }
        if (!replaced) result.push_back(entry);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// The pointers lead into the strings of items, so items must outlive the result and stay
// unchanged. The closing null is the end mark execve needs.
std::vector<char*> PointerArray(std::vector<std::string>& items) {
    std::vector<char*> result;
    for (auto& s : items) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

int StatusCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's convention: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

constexpr unsigned kCloseRangeCloexec = 1u << 2;  // CLOSE_RANGE_CLOEXEC

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void RunChild(const char* path, char* const* argv, char* const* envp, int outWrite,
                           int errorWrite, pid_t parent) {
    // Asks the kernel to kill the child when its parent dies, so no orphan is left running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the prctl, that signal would never come; a changed parent id shows
    // this, and the child leaves at once.
    if (getppid() != parent) _exit(127);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // The copy made by dup2 does not inherit close-on-exec, so standard output survives the exec
    // while the original pipe end is closed by it.
    dup2(outWrite, STDOUT_FILENO);
    // Descriptors the parent opened without close-on-exec (ports, sockets)
    // are none of the child's business.
    syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec);
    // A blocked signal mask and ignored signals would pass through exec, and the new program might
    // then not react to SIGTERM.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    execve(path, argv, envp);
    // execve returns only on failure. The errno is sent to the parent, which is waiting in Start.
    int e = errno;
    (void)!write(errorWrite, &e, sizeof e);
    _exit(127);
}

}  // namespace

TChildProcess::~TChildProcess() {
    Kill();
    CloseOutput();
}

bool TChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    // Running also reaps a child that has ended, so the object can be started again without a Wait
    // in between.
    if (pid_ > 0 && Running()) return fail("process already running");
    CloseOutput();
    buffer_.clear();
    status_.reset();

    // Everything that allocates memory is done here, before the fork, so that the child needs only
    // the ready pointers.
    std::string path = ResolveProgram(program);
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<std::string> envText = MergedEnvironment(env);
    std::vector<char*> argv = PointerArray(argvText);
    std::vector<char*> envp = PointerArray(envText);

    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return fail(std::strerror(errno));
    // Close-on-exec on this pipe is what reports success: exec closes the child's write end and
    // the parent reads end of file.
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return fail(std::strerror(errno));
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) RunChild(path.c_str(), argv.data(), envp.data(), outPipe[1], errPipe[1], parent);
    // The parent must drop its own write ends, or its reads would never see end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return fail(std::strerror(errno));
    }
    pid_ = pid;
    out_ = outPipe[0];

    // The error pipe closes on a successful exec; an errno arrives otherwise.
    int childErrno = 0;
    ssize_t n;
    // Blocks until the child has either run exec, giving 0 bytes, or failed, giving a whole int.
    do {
        n = read(errPipe[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    close(errPipe[0]);
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
        // The child is already on its way to _exit, so a blocking reap is short and leaves no
        // zombie.
        Reap(true);
        CloseOutput();
        return fail("cannot start " + program + ": " + std::strerror(childErrno));
    }
    return true;
}

// Lines already buffered are returned first, even when the pipe is closed or the time-out is 0. An
// empty optional means either that time ran out or that the output ended. The deadline covers the
// whole call, however many chunks a line arrives in.
std::optional<std::string> TChildProcess::ReadLine(int timeoutMs) {
    SteadyTime deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        size_t eol = buffer_.find('\n');
        if (eol != std::string::npos) {
            std::string line = buffer_.substr(0, eol);
            buffer_.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (out_ < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        int r = poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        char chunk[4096];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of file or a read error closes the pipe; the next pass then leaves through the out_
        // test.
        if (n <= 0) {
            CloseOutput();
            continue;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

bool TChildProcess::Reap(bool block) {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child is still running. pid_ stays as it is.
    if (r == 0) return false;
    // waitpid can fail, for instance when the child was collected elsewhere; the code is then
    // unknown and stored as -1.
    status_ = r == pid_ ? StatusCode(status) : -1;
    pid_ = -1;
    return true;
}

bool TChildProcess::Running() {
    return pid_ > 0 && !Reap(false);
}

// Without a live child this returns the last stored code at once, or nothing if there is none. A
// time-out of 0 makes a single check.
std::optional<int> TChildProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return status_;
    SteadyTime deadline = DeadlineAfter(timeoutMs);
    // A pidfd lets us sleep in poll until the child ends; without one, look
    // again every few milliseconds.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    for (;;) {
        if (Reap(false)) break;
        int left = MsLeft(deadline);
        if (left == 0) break;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, left);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 5 ? left : 5));
        }
    }
    if (pidfd >= 0) close(pidfd);
    // pid_ is still set only when the deadline passed first.
    if (pid_ > 0) return std::nullopt;
    return status_;
}

// Gives the child waitMs to end by itself, then kills it. A child that leaves SIGTERM at its
// default returns 143, that is 128 + 15.
int TChildProcess::Terminate(int waitMs) {
    if (pid_ <= 0) return status_.value_or(-1);
    kill(pid_, SIGTERM);
    if (auto status = Wait(waitMs)) return *status;
    Kill();
    return status_.value_or(-1);
}

void TChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so waiting without a limit is acceptable here. Reaping
    // also frees the pid, which must not be signalled again afterwards.
    Reap(true);
}

void TChildProcess::CloseOutput() {
    if (out_ >= 0) close(out_);
    out_ = -1;
}

}  // namespace platform
