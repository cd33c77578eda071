// quiva-scan: the parallel scan of the disk page on the command line.
#include "engines/scan/scan_command.h"
#include "platform/program_arguments.h"
#include "quiva_version.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    quiva::use_utf8_console();
    const std::vector<std::string> args = quiva::program_arguments(argc, argv);
    for (const std::string& arg : args) {
        if (arg == "--" || arg == "--help" || arg == "-h") break;
        if (arg == "--version") {
            std::cout << "quiva-scan " QUIVA_VERSION "\n";
            const int status = quiva::finish_output(std::cout, std::cerr, quiva::kScanFinished);
            std::cerr.flush();
            std::_Exit(status);
        }
    }
    const int status = quiva::run_scan_command(args, std::cout, std::cerr);
    std::cerr.flush();
    // The tree dies with the process; releasing it first would only delay the exit.
    std::_Exit(status);
}
