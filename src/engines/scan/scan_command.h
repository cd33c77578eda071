#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quiva {

// Exit statuses of quiva-scan.
enum ScanCommandStatus {
    kScanFinished = 0,
    kScanFailed = 1,
    kScanUsageError = 2,
    kScanCutByTimeLimit = 3,
    kScanSomeUnreadable = 4,  // finished, but folders could not be read (named on standard error)
};

// quiva-scan with its arguments (program name left out): parses them, scans,
// writes the report or the JSON tree to `out` and messages to `err`, and
// returns the exit status.
int run_scan_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Flushes `out`; when that fails, says so on `err` ("cannot write the output:
// No space left on device") and returns kScanFailed, otherwise `status`.
int finish_output(std::ostream& out, std::ostream& err, int status);

}  // namespace quiva
