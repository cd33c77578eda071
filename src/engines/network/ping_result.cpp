#include "engines/network/ping_result.h"

#include <cmath>
#include <regex>

namespace quiva {

namespace {

int whole_milliseconds(const std::string& digits) {
    const double ms = std::stod(digits);
    if (!std::isfinite(ms) || ms < 0 || ms > 1e9) return -1;
    if (ms < 1.0) return 1;
    return static_cast<int>(ms);
}

}  // namespace

int parse_ping_output(int exit_code, const std::string& output) {
    if (exit_code != 0) return -1;
    static const std::regex localized("时间[<=]([0-9]+)ms");
    static const std::regex english("time[<=]([0-9]+(?:\\.[0-9]+)?) ?ms");
    try {
        std::smatch m;
        if (std::regex_search(output, m, localized)) return std::stoi(m[1].str());
        if (std::regex_search(output, m, english)) return whole_milliseconds(m[1].str());
    } catch (const std::exception&) {  // digits beyond int
    }
    return -1;
}

}  // namespace quiva
