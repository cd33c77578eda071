/*
 * Answers the processor questions: how many there are, how busy they are and how fast they run.
 * Counts and clocks come from the per-CPU folders in sysfs and from cpuinfo, each source standing
 * in when the other has nothing. The load is the difference between two readings of the tick
 * counters in /proc/stat, so that call blocks for the interval. Nothing is kept between calls.
 */
#include "platform/linux/linux_system_stats.h"

#include "platform/linux/cpuinfo.h"
#include "platform/linux/sysfs_text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace quiva {

namespace {

// Accepts "cpu0" and "cpu12" but not "cpu", "cpufreq" or "cpuidle", which lie in the same folder.
bool is_cpu_folder(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "cpu") != 0) return false;
    for (std::size_t i = 3; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// The ten tick counters of the first "cpu" line of /proc/stat.
Outcome<std::array<double, 10>> read_cpu_ticks(const std::string& stat_path) {
    auto text = sysfs::read_text(stat_path);
    if (!text) return Failure{"cannot read " + stat_path};
    for (const auto& line : sysfs::split_lines(*text)) {
        // The blank after "cpu" picks the line with the sums and passes over "cpu0", "cpu1" and so
        // on.
        if (line.compare(0, 4, "cpu ") != 0) continue;
        std::istringstream in(line.substr(4));
        std::array<double, 10> ticks{};
        for (auto& t : ticks) {
            // A line with fewer than ten columns is accepted. Once one read fails the stream stays
            // failed, so the remaining counters become 0 too.
            if (!(in >> t)) t = 0;
        }
        return ticks;
    }
    return Failure{"no cpu line in " + stat_path};
}

// A clock in kHz; a value of 0 or below is no clock and counts as absent.
std::optional<std::int64_t> khz(const std::string& file) {
    auto value = sysfs::read_integer(file);
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

double round1(double value) { return std::round(value * 10.0) / 10.0; }

}  // namespace

// Logical processors are counted from the first source that gives more than 0: sysfs folders, then
// cpuinfo, then sysconf on the live root only. Physical cores are counted as distinct pairs of
// package and core.
Outcome<int> LinuxSystemStats::cpu_count(bool logical) {
    const std::string cpu_dir = path("/sys/devices/system/cpu");
    if (logical) {
        // Configured processors, as glibc's get_nprocs_conf counts them.
        int count = 0;
        for (const auto& name : sysfs::list_names(cpu_dir))
            if (is_cpu_folder(name)) ++count;
        if (count > 0) return count;
        auto text = sysfs::read_text(path("/proc/cpuinfo"));
        if (text) {
            for (const auto& block : parse_cpuinfo(*text))
                if (block.count("processor")) ++count;
        }
        if (count > 0) return count;
        if (_root == "/") {
            long n = sysconf(_SC_NPROCESSORS_CONF);
            if (n > 0) return static_cast<int>(n);
        }
        return Failure{"cannot count logical processors"};
    }

    // Core ids repeat from package to package, so the pair is the key, and threads of one core
    // fall together. Two packages of four cores with two threads each give 16 blocks but 8 pairs.
    std::set<std::pair<std::string, std::string>> cores;
    if (auto text = sysfs::read_text(path("/proc/cpuinfo"))) {
        for (const auto& block : parse_cpuinfo(*text)) {
            auto pkg = block.find("physical id");
            auto core = block.find("core id");
            if (pkg != block.end() && core != block.end()) cores.insert({pkg->second, core->second});
        }
    }
    if (cores.empty()) {
        // Architectures whose cpuinfo names no cores: the topology folders do.
        for (const auto& name : sysfs::list_names(cpu_dir)) {
            if (!is_cpu_folder(name)) continue;
            auto pkg = sysfs::read_line(cpu_dir + "/" + name + "/topology/physical_package_id");
            auto core = sysfs::read_line(cpu_dir + "/" + name + "/topology/core_id");
            if (pkg && core) cores.insert({*pkg, *core});
        }
    }
    // Unknown stays 0 rather than a guess.
    return static_cast<int>(cores.size());
}

Outcome<double> LinuxSystemStats::cpu_percent(double interval_seconds) {
    const std::string stat_path = path("/proc/stat");
    const auto first = read_cpu_ticks(stat_path);
    if (!first) return Failure{first.error()};
    // With an interval of 0 or less the two readings follow each other directly, and the result is
    // 0.0 if no tick passed between them.
    if (interval_seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(interval_seconds));
    const auto second = read_cpu_ticks(stat_path);
    if (!second) return Failure{second.error()};
    const std::array<double, 10>& before = *first;
    const std::array<double, 10>& after = *second;

    // Fields: user nice system idle iowait irq softirq steal guest guest_nice.
    std::array<double, 10> delta{};
    // A counter that went backwards counts as no change instead of lowering the total.
    for (std::size_t i = 0; i < delta.size(); ++i) delta[i] = std::max(0.0, after[i] - before[i]);
    double total = 0;
    for (double d : delta) total += d;
    total -= delta[8] + delta[9];  // guest time is already counted in user and nice
    // Idle and iowait both count as not busy. With deltas of user 30, system 10, idle 50 and
    // iowait 10, the total is 100, busy is 40 and the result 40.0.
    double busy = total - delta[3] - delta[4];
    // Must come before the division, which would otherwise have a zero divisor.
    if (total <= 0) return 0.0;
    return std::clamp(round1(busy / total * 100.0), 0.0, 100.0);
}

std::optional<CpuFreq> LinuxSystemStats::cpu_freq() {
    const std::string cpu_dir = path("/sys/devices/system/cpu");
    // cpufreq per CPU: mean over the CPUs that have it, in MHz.
    double cur = 0, min = 0, max = 0;
    int counted = 0;
    for (const auto& name : sysfs::list_names(cpu_dir)) {
        if (!is_cpu_folder(name)) continue;
        const std::string freq = cpu_dir + "/" + name + "/cpufreq/";
        // The scaling value is preferred and the cpuinfo value fills in. A CPU with neither
        // current clock is left out of the mean.
        auto c = khz(freq + "scaling_cur_freq");
        if (!c) c = khz(freq + "cpuinfo_cur_freq");
        if (!c) continue;
        auto hi = khz(freq + "scaling_max_freq");
        if (!hi) hi = khz(freq + "cpuinfo_max_freq");
        auto lo = khz(freq + "scaling_min_freq");
        if (!lo) lo = khz(freq + "cpuinfo_min_freq");
        // From kHz to MHz: 2400000 adds 2400.
        cur += *c / 1000.0;
        max += hi.value_or(0) / 1000.0;
        min += lo.value_or(0) / 1000.0;
        ++counted;
    }
    if (counted > 0) return CpuFreq{cur / counted, min / counted, max / counted};

    // Without cpufreq (virtual machines): the current clock from cpuinfo, no range.
    auto text = sysfs::read_text(path("/proc/cpuinfo"));
    if (!text) return std::nullopt;
    double sum = 0;
    int n = 0;
    for (const auto& block : parse_cpuinfo(*text)) {
        auto mhz = block.find("cpu MHz");
        if (mhz == block.end()) continue;
        // A text that stod cannot read throws and the block is skipped, so one bad entry does not
        // spoil the mean of the others.
        try {
            const double value = std::stod(mhz->second);
            if (!std::isfinite(value) || value <= 0) continue;
            sum += value;
            ++n;
        } catch (const std::exception&) {
        }
    }
    if (n == 0) return std::nullopt;
    return CpuFreq{sum / n, 0.0, 0.0};
}

}  // namespace quiva
