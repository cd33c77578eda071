#include "platform/file_opener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace quiva {

namespace {

// xdg-open hands the file to the desktop's handler and exits: 0 when it was
// handed over, 1 to 4 with a message on its error output otherwise (3: no
// application for the type). Where it runs the application itself, it does not
// exit soon; it is then left running in its own session, never killed.
class XdgFileOpener : public FileOpener {
public:
    OpenOutcome open(const std::string& path) override {
        int err_pipe[2];
        if (::pipe2(err_pipe, O_CLOEXEC) != 0) return {false, std::strerror(errno)};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        std::string program = "xdg-open";
        std::string argument = path;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = -1;
        const int spawned = ::posix_spawnp(&pid, "xdg-open", &actions, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(err_pipe[1]);
        if (spawned != 0) {
            ::close(err_pipe[0]);
            return {false, std::strerror(spawned)};
        }
        std::string message;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < give_up) {
            pollfd p{err_pipe[0], POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[512];
                const ssize_t n = ::read(err_pipe[0], buf, sizeof buf);
                if (n > 0) message.append(buf, std::size_t(n));
            }
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
        }
        // What is left in the pipe; an application it started may hold it open, so never wait.
        for (pollfd p{err_pipe[0], POLLIN, 0}; ended && ::poll(&p, 1, 0) > 0;) {
            char buf[512];
            const ssize_t n = ::read(err_pipe[0], buf, sizeof buf);
            if (n <= 0) break;
            message.append(buf, std::size_t(n));
        }
        ::close(err_pipe[0]);
        if (!ended) return {true, {}};
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, {}};
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (message.empty())
            message = "xdg-open exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return {false, message};
    }
};

}  // namespace

std::shared_ptr<FileOpener> default_file_opener() { return std::make_shared<XdgFileOpener>(); }

}  // namespace quiva
