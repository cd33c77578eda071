#include "platform/ping_command.h"
#include "platform/windows/windows_text.h"

#include <stdexcept>

namespace quiva {

// ping.exe: one echo request, reply wait in milliseconds.
CommandLine ping_command(const std::string& host) {
    if (!is_valid_ping_host(host)) throw std::invalid_argument("invalid ping host: " + host);
    return CommandLine{"ping", {"-n", "1", "-w", "2000", host}, {}};
}

// ping.exe writes in the console's code page, the OEM one when it has no console.
std::string ping_output_text(const std::string& raw) {
    if (raw.empty()) return {};
    const int size = static_cast<int>(raw.size());
    const int n = MultiByteToWideChar(CP_OEMCP, 0, raw.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, raw.data(), size, wide.data(), n);
    return win::narrow(wide);
}

}  // namespace quiva
