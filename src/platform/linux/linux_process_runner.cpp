/*
 * Runs one child process to its end, a deadline or a stop request, and collects what it writes.
 * The child is spawned with its output on two pipes; the parent then loops over poll, drains both
 * pipes and checks for the exit without blocking. Leaving the loop early kills the whole process
 * group and reaps the child. Start failures are reported through the error text with started left
 * unset.
 */
#include "platform/linux/linux_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

extern char** environ;

namespace quiva {

namespace {

constexpr std::size_t max_captured = 1 << 20;  // a runaway child must not fill memory

// Sole owner of a file descriptor, with -1 for none. Copying is deleted because two owners would
// close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : _fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return _fd; }
    void reset(int fd = -1) {
        if (_fd >= 0) ::close(_fd);
        _fd = fd;
    }

private:
    int _fd;
};

// The command's own variables are applied after the inherited ones and so replace them. The map
// keeps one entry per key; inherited entries without "=" are dropped.
std::vector<std::string> merged_environment(const CommandLine& command) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : command.environment) vars[key] = value;
    std::vector<std::string> out;
    out.reserve(vars.size());
    for (const auto& [key, value] : vars) out.push_back(key + "=" + value);
    return out;
}

// The result points into the given strings and ends with the null that exec-style calls expect.
// The strings must stay alive and unchanged while the pointers are in use.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Reads what is available; returns false at end of file or on error.
bool drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // Past the limit the data is still read but thrown away; otherwise the pipe would fill
            // up and the child would block in its write.
            if (into.size() < max_captured) into.append(buffer, std::min<std::size_t>(n, max_captured - into.size()));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // An empty pipe that is still open. This relies on the descriptor being non-blocking; a
        // blocking one would hang in read.
        if (n < 0 && errno == EAGAIN) return true;
        return false;
    }
}

// A result of -1, from the missing call number or from a failed call, makes run poll waitpid
// instead.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Without wait, waitpid returns 0 for a child that is still running, which gives false here. The
// status is only meaningful after true.
bool reap(pid_t pid, int& status, bool wait) {
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno == EINTR) continue;
        return false;
    }
}

}  // namespace

ProcessResult LinuxProcessRunner::run(const CommandLine& command, std::chrono::milliseconds time_limit,
                                       const std::atomic<bool>* stop) {
    using clock = std::chrono::steady_clock;
    ProcessResult result;
    if (command.program.empty()) {
        result.error = "no program given";
        return result;
    }

    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    // Owned at once, so the early returns below close them.
    Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    Fd err_read(err_pipe[0]), err_write(err_pipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps 1 and 2 while the
    // original pipe ends vanish at exec.
    posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);

    // Its own process group, so a timeout can take down whatever the child started;
    // default signal handling and an empty mask whatever the caller (Qt) set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t empty_mask, defaults;
    sigemptyset(&empty_mask);
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &empty_mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv_texts{command.program};
    argv_texts.insert(argv_texts.end(), command.arguments.begin(), command.arguments.end());
    std::vector<std::string> env_texts = merged_environment(command);
    auto argv = pointers(argv_texts);
    auto envp = pointers(env_texts);

    pid_t pid = -1;
    const int spawn_error = ::posix_spawnp(&pid, command.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must give up its write ends, or the pipes would never report end of file.
    out_write.reset();
    err_write.reset();
    if (spawn_error != 0) {
        result.error = command.program + ": " + std::strerror(spawn_error);
        return result;
    }
    result.started = true;
    result.pid = pid;

    ::fcntl(out_read.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(err_read.get(), F_SETFL, O_NONBLOCK);
    Fd pidfd(open_pidfd(pid));

    const auto deadline = clock::now() + time_limit;
    bool out_open = true, err_open = true, exited = false;
    int status = 0;
    while (!exited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        if (stop && stop->load()) {
            result.stopped = true;
            break;
        }
        // Rebuilt in each pass, because a stream at end of file must drop out: poll would report
        // its hang-up at once every time and the loop would spin.
        pollfd fds[3];
        nfds_t n = 0;
        if (out_open) fds[n++] = {out_read.get(), POLLIN, 0};
        if (err_open) fds[n++] = {err_read.get(), POLLIN, 0};
        if (pidfd.get() >= 0) fds[n++] = {pidfd.get(), POLLIN, 0};
        // Without a pidfd the exit is noticed by polling waitpid every 20 ms,
        // and a stop request by waking as often.
        const bool poll_often = pidfd.get() < 0 || stop;
        // With 500 ms left and a stop flag the wait is 20 ms; with 7 ms left it is 7 ms, so the
        // deadline is not overslept.
        const int wait_ms = static_cast<int>(poll_often ? std::min<long long>(left, 20) : left);
        const int ready = ::poll(fds, n, wait_ms);
        if (ready < 0 && errno != EINTR) break;
        if (out_open) out_open = drain(out_read.get(), result.output);
        if (err_open) err_open = drain(err_read.get(), result.error_output);
        // The exit of the child ends the loop, not end of file, since a grandchild may hold the
        // pipes open for longer.
        exited = reap(pid, status, false);
    }

    if (exited) {
        // Whatever the child wrote before it ended is in the pipes already.
        if (out_open) drain(out_read.get(), result.output);
        if (err_open) drain(err_read.get(), result.error_output);
    } else {
        result.timed_out = !result.stopped;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait collects the child and leaves no zombie.
        reap(pid, status, true);
    }
    // A child ended by a signal leaves result.exited unset, and its exit code must not be read.
    if (exited && WIFEXITED(status)) {
        result.exited = true;
        result.exit_code = WEXITSTATUS(status);
    }
    return result;
}

std::shared_ptr<ProcessRunner> default_process_runner() { return std::make_shared<LinuxProcessRunner>(); }

}  // namespace quiva
