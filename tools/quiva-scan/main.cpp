// quiva-scan: the parallel scan of the disk page on the command line.
#include "engines/scan/scan_command.h"
#include "quiva_version.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--" || arg == "--help" || arg == "-h") break;
        if (arg == "--version") {
            std::cout << "quiva-scan " QUIVA_VERSION "\n";
            return 0;
        }
    }
    const int status = quiva::run_scan_command(args, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    // The tree dies with the process; releasing it first would only delay the exit.
    std::_Exit(std::cout.good() ? status : quiva::kScanFailed);
}
