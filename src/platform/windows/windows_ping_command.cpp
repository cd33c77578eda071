#include "platform/ping_command.h"

#include <stdexcept>

namespace quiva {

// ping.exe: one echo request, reply wait in milliseconds.
CommandLine ping_command(const std::string& host) {
    if (!is_valid_ping_host(host)) throw std::invalid_argument("invalid ping host: " + host);
    return CommandLine{"ping", {"-n", "1", "-w", "2000", host}, {}};
}

}  // namespace quiva
