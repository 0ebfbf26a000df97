#pragma once
// A child process owned by an object: started with its arguments and extra
// environment, its standard output read line by line with a deadline, stopped
// with SIGTERM and a bounded wait. Whatever is still running when the object
// goes away is killed and reaped, so a failing test leaves no process behind.
// On Linux the child is also killed when the thread that started it ends.
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts `program` (a path, or a name looked up in PATH) with `args`
    // (without the program name). `env` holds "NAME=value" entries that are
    // added to, or replace, the current environment. Standard input is
    // /dev/null, standard error is inherited, standard output is a pipe read
    // by ReadLine. Returns false with a message in `error` when the program
    // cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {}, std::string* error = nullptr);

    // The next line of standard output without its line end; nothing when no
    // whole line arrived within `timeoutMs` or the output was closed.
    std::optional<std::string> ReadLine(int timeoutMs);

    // True while the child has not been reaped.
    bool Running();

    // Waits up to `timeoutMs` for the child to end. The exit code, or
    // 128 + signal number for a child ended by a signal; nothing on time-out.
    std::optional<int> Wait(int timeoutMs);

    // SIGTERM, then waits up to `waitMs`; a child that does not end by then
    // is killed. Returns the exit status as Wait does (-1 when nothing ran).
    int Terminate(int waitMs = 5000);

    // SIGKILL and reap. Nothing happens when the child already ended.
    void Kill();

    int Pid() const { return pid_; }
    // The status of the ended child (as Wait returns it), or nothing.
    std::optional<int> ExitStatus() const { return status_; }

private:
    bool Reap(bool block);
    void CloseOutput();

    int pid_ = -1;
    int out_ = -1;  // read end of the child's standard output
    std::string buffer_;
    std::optional<int> status_;
};

}  // namespace platform
