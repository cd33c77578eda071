#pragma once

#include "platform/outcome.h"
#include "platform/process_runner.h"

#include <string>

namespace quiva {

// True when `host` can only ever be read as a host name or address by ping:
// letters, digits and . : - _ % only, and not starting with '-' (no option).
bool is_valid_ping_host(const std::string& host);

// The system ping command for one echo request with a 2-second reply wait.
// A failure for a host that fails is_valid_ping_host.
Outcome<CommandLine> ping_command(const std::string& host);

}  // namespace quiva
