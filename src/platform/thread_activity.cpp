/*
 * Turns the text of a thread's Linux syscall file into an activity, and two readings of the "cpu"
 * line into an idle share. Both functions work on text already read and keep no state, so the
 * caller holds the earlier reading and passes it in with the later one.
 */
#include "platform/thread_activity.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace quiva {

ThreadActivity thread_activity_from_syscall(const std::string& text, const std::vector<long>& file_calls) {
    if (text.rfind("running", 0) == 0) return ThreadActivity::running;
    long number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must end the text or be followed by a space or newline: "0 0x3" reads as call 0,
    // "12x" is unknown.
    if (ec != std::errc() || end == text.data() || (end != text.data() + text.size() && *end != ' ' && *end != '\n'))
        return ThreadActivity::unknown;
    // -1: asleep outside any call (a page fault); not a wait more threads would share.
    if (number < 0) return ThreadActivity::waiting;
    return std::find(file_calls.begin(), file_calls.end(), number) != file_calls.end() ? ThreadActivity::blocked
                                                                                       : ThreadActivity::waiting;
}

namespace {

struct CpuTimes {
    std::uint64_t idle = 0;  // idle and iowait
    std::uint64_t all = 0;
};

// The aggregate "cpu" line: user nice system idle iowait irq softirq steal ...
// (guest times are already inside user and nice).
std::optional<CpuTimes> cpu_times(const std::string& text) {
    if (text.rfind("cpu ", 0) != 0) return std::nullopt;
    const char* p = text.data() + 4;
    const char* const end = text.data() + text.size();
    std::vector<std::uint64_t> fields;
    // Stopping after eight fields leaves the guest times out of the total, where they would count
    // twice.
    while (p < end && *p != '\n' && fields.size() < 8) {
        while (p < end && *p == ' ') ++p;
        std::uint64_t value = 0;
        const auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || next == p) break;
        fields.push_back(value);
        p = next;
    }
    // Idle and iowait are the fourth and fifth fields, so a shorter line gives nothing.
    if (fields.size() < 5) return std::nullopt;
    CpuTimes times;
    times.idle = fields[3] + fields[4];
    for (const std::uint64_t f : fields) times.all += f;
    return times;
}

}  // namespace

double idle_share_between(const std::string& before, const std::string& after) {
    const auto a = cpu_times(before);
    const auto b = cpu_times(after);
    // The counters are unsigned, so one that went backwards would wrap to a huge difference. Idle
    // 100 to 130 with all 400 to 500 gives 0.3.
    if (!a || !b || b->all <= a->all || b->idle < a->idle) return -1.0;
    const double share = static_cast<double>(b->idle - a->idle) / static_cast<double>(b->all - a->all);
    return std::min(1.0, share);
}

}  // namespace quiva
