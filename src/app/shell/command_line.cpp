/*
 * Scans the arguments in plain C++, with no Qt object needed, and prints the help text or the
 * version. The first match wins: `quiva --version --help` prints the version alone. Other
 * arguments are passed over, and with no match the caller gets nullopt and carries on starting.
 */
#include "app/shell/command_line.h"
#include "quiva_version.h"

#include <string_view>

namespace {

const char* const kHelp =
    "Usage: quiva [Qt options] [FILE]\n"
    "\n"
    "QUIVA, the desktop system toolbox: hardware, disk analysis, network monitor.\n"
    "FILE: an exported scan (quiva-scan -o, ncdu -o or gdu -o; plain or gzip) to\n"
    "browse on the disk page.\n"
    "The About page shows the logo image/4.png, looked for in the working folder,\n"
    "beside the program, then in the installed data folder (share/quiva).\n"
    "\n"
    "Options:\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Environment: QUIVA_PING_HOST  host the latency probe pings while the network\n"
    "                              page is shown (default 8.8.8.8)\n"
    "             QUIVA_WEB_URL    web address on the About page\n";

}  // namespace

std::optional<int> answer_information_options(int argc, const char* const* argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        // A string_view makes the comparisons below compare characters; two raw char pointers
        // would compare addresses.
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            out << "quiva " << QUIVA_VERSION << "\n";
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            out << kHelp;
            return 0;
        }
    }
    return std::nullopt;
}
