#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quiva {

// A program and its arguments, started directly (never through a shell), with
// environment variables to set on top of the caller's own.
struct CommandLine {
    std::string program;  // looked up in PATH when it has no directory part
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ProcessResult {
    bool started = false;    // false: the program could not be started (see `error`)
    bool timed_out = false;  // the time limit passed; the child was killed
    bool stopped = false;    // the caller asked to stop; the child was killed
    bool exited = false;     // ended by itself with `exit_code` (not killed by a signal)
    int exit_code = -1;
    int pid = -1;            // the child's process id, once started
    std::string output;      // standard output, as bytes
    std::string error_output;
    std::string error;       // why it could not start, when it could not
};

// Runs a command to its end, to the time limit or until `stop` turns true
// (looked at every few milliseconds), capturing its output. On the limit or a
// stop the child (and the process group it leads) is killed and reaped.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const CommandLine& command, std::chrono::milliseconds time_limit,
                              const std::atomic<bool>* stop = nullptr) = 0;
};

// The real backend of this platform.
std::shared_ptr<ProcessRunner> default_process_runner();

}  // namespace quiva
