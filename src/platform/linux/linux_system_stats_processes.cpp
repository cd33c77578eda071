#include "platform/linux/linux_system_stats.h"

#include "platform/linux/sysfs_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace quiva {

Outcome<std::vector<int>> LinuxSystemStats::pids() {
    const std::string proc = path("/proc");
    auto names = sysfs::list_names(proc);
    if (names.empty()) return Failure{"cannot list " + proc};
    std::vector<int> result;
    for (const auto& name : names) {
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        int pid = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (ec == std::errc() && end == name.data() + name.size()) result.push_back(pid);
    }
    std::sort(result.begin(), result.end());
    return result;
}

Outcome<std::string> LinuxSystemStats::process_name(int pid) {
    const std::string base = path("/proc/" + std::to_string(pid));
    auto stat = sysfs::read_text(base + "/stat");
    if (!stat) return Failure{"no such process: " + std::to_string(pid)};
    // The name sits between the first "(" and the last ")"; it may hold either.
    auto open = stat->find('(');
    auto close = stat->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return Failure{"unreadable stat of process " + std::to_string(pid)};
    std::string name = stat->substr(open + 1, close - open - 1);
    // The kernel cuts names at 15 bytes; the command line may hold the whole one.
    if (name.size() >= 15) {
        if (auto cmdline = sysfs::read_text(base + "/cmdline")) {
            std::string first = cmdline->substr(0, cmdline->find('\0'));
            auto slash = first.rfind('/');
            std::string exe = slash == std::string::npos ? first : first.substr(slash + 1);
            if (exe.size() > name.size() && exe.compare(0, name.size(), name) == 0) name = exe;
        }
    }
    return name;
}

Outcome<double> LinuxSystemStats::boot_time() {
    const std::string file = path("/proc/stat");
    auto text = sysfs::read_text(file);
    if (!text) return Failure{"cannot read " + file};
    const auto now = static_cast<double>(std::time(nullptr));
    for (const auto& line : sysfs::split_lines(*text)) {
        if (line.compare(0, 6, "btime ") != 0) continue;
        const std::string value = sysfs::trim(line.substr(6));
        std::int64_t seconds = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // Before 1970 or more than a day ahead of the clock is no boot time.
        if (ec == std::errc() && end == value.data() + value.size() && seconds > 0 &&
            static_cast<double>(seconds) <= now + 86400)
            return static_cast<double>(seconds);
        break;
    }
    // The clock less the time since boot stands in for a missing or absurd btime.
    if (auto uptime = sysfs::read_line(path("/proc/uptime"))) {
        char* end = nullptr;
        const double up = std::strtod(uptime->c_str(), &end);
        if (end != uptime->c_str() && std::isfinite(up) && up >= 0 && up < now) return std::floor(now - up);
    }
    return Failure{"no usable btime in " + file};
}

}  // namespace quiva
