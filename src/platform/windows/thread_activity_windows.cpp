#include "platform/thread_activity.h"

#include <windows.h>

#include <cstdint>

namespace quiva {

namespace {

std::uint64_t ticks(const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// No cheap per-thread wait reason is exposed: every thread reads as unknown,
// and only the machine's idle time tells a walk waiting on the device.
class SystemIdleActivity : public ThreadActivityReader {
public:
    ThreadActivity read(ThreadId) override { return ThreadActivity::unknown; }

    double idle_share() override {
        FILETIME idle, kernel, user;
        if (!::GetSystemTimes(&idle, &kernel, &user)) return -1.0;
        // Kernel time includes the idle time.
        const std::uint64_t now_idle = ticks(idle);
        const std::uint64_t now_all = ticks(kernel) + ticks(user);
        const bool first = _all == 0;
        const std::uint64_t d_idle = now_idle - _idle;
        const std::uint64_t d_all = now_all - _all;
        const bool valid = !first && now_all > _all && now_idle >= _idle && d_idle <= d_all;
        _idle = now_idle;
        _all = now_all;
        return valid ? static_cast<double>(d_idle) / static_cast<double>(d_all) : -1.0;
    }

private:
    std::uint64_t _idle = 0;
    std::uint64_t _all = 0;
};

}  // namespace

ThreadId current_thread_id() { return static_cast<ThreadId>(::GetCurrentThreadId()); }

std::shared_ptr<ThreadActivityReader> default_thread_activity(const std::string&) {
    return std::make_shared<SystemIdleActivity>();
}

}  // namespace quiva
