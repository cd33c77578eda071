#pragma once

#include "platform/process_runner.h"

namespace quiva {

// posix_spawn with stdin from /dev/null and both output streams captured.
class LinuxProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const CommandLine& command, std::chrono::milliseconds time_limit,
                      const std::atomic<bool>* stop = nullptr) override;
};

}  // namespace quiva
