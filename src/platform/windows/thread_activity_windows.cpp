#include "platform/thread_activity.h"

#include <windows.h>

namespace quiva {

namespace {

// No cheap per-thread wait reason is exposed: every thread reads as unknown,
// so listing keeps the count it started with.
class NoThreadActivity : public ThreadActivityReader {
public:
    ThreadActivity read(ThreadId) override { return ThreadActivity::unknown; }
};

}  // namespace

ThreadId current_thread_id() { return static_cast<ThreadId>(::GetCurrentThreadId()); }

std::shared_ptr<ThreadActivityReader> default_thread_activity(const std::string&) {
    return std::make_shared<NoThreadActivity>();
}

}  // namespace quiva
