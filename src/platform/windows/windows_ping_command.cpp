#include "platform/ping_command.h"

namespace quiva {

// ping.exe: one echo request, reply wait in milliseconds.
Outcome<CommandLine> ping_command(const std::string& host) {
    if (!is_valid_ping_host(host)) return Failure{"invalid ping host: " + host};
    return CommandLine{"ping", {"-n", "1", "-w", "2000", host}, {}};
}

}  // namespace quiva
