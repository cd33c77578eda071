#include "platform/ping_command.h"

namespace quiva {

// iputils: -n keeps reverse-DNS names out of the reply line, -W is the reply wait
// in seconds; LC_ALL=C keeps the reply in English where ping is localized.
Outcome<CommandLine> ping_command(const std::string& host) {
    if (!is_valid_ping_host(host)) return Failure{"invalid ping host: " + host};
    return CommandLine{"ping", {"-n", "-c", "1", "-W", "2", host}, {{"LC_ALL", "C"}}};
}

}  // namespace quiva
