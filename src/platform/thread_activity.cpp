#include "platform/thread_activity.h"

#include <algorithm>
#include <charconv>

namespace quiva {

ThreadActivity thread_activity_from_syscall(const std::string& text, const std::vector<long>& file_calls) {
    if (text.rfind("running", 0) == 0) return ThreadActivity::running;
    long number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end == text.data() || (end != text.data() + text.size() && *end != ' ' && *end != '\n'))
        return ThreadActivity::unknown;
    // -1: asleep outside any call (a page fault); not a wait more threads would share.
    if (number < 0) return ThreadActivity::waiting;
    return std::find(file_calls.begin(), file_calls.end(), number) != file_calls.end() ? ThreadActivity::blocked
                                                                                       : ThreadActivity::waiting;
}

}  // namespace quiva
