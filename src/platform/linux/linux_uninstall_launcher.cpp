/*
 * Starts a program in the background and returns an error text if it could not be spawned or an
 * empty optional if it was, through a stateless launcher that sets up and frees its spawn settings
 * within each call.
 */
#include "platform/uninstall_launcher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace quiva {

namespace {

// posix_spawn runs the program directly (no shell), in a session of its own so
// that it survives the program's end and its terminal's hang-up.
class LinuxUninstallLauncher : public UninstallLauncher {
public:
    std::optional<std::string> start_detached(const std::string& program,
                                              const std::vector<std::string>& arguments) override {
        std::vector<std::string> argv_text{program};
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        // These pointers lead into argv_text, which must be complete by now: adding to it later
        // could move the strings.
        std::vector<char*> argv;
        for (auto& text : argv_text) argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The child reads end of file instead of competing for the terminal's input; its output
        // streams are inherited.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns its error number, so errno is not consulted.
        if (error != 0) return std::string(std::strerror(error));
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<UninstallLauncher> default_uninstall_launcher() {
    return std::make_shared<LinuxUninstallLauncher>();
}

}  // namespace quiva
