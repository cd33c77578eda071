#include "platform/thread_activity.h"

namespace quiva {

ThreadActivity thread_activity_from_stat(const std::string& stat_text) {
    // The name may hold spaces and parentheses: the state follows the last ')'.
    const std::size_t close = stat_text.rfind(')');
    if (close == std::string::npos || close + 2 >= stat_text.size() || stat_text[close + 1] != ' ')
        return ThreadActivity::unknown;
    switch (stat_text[close + 2]) {
    case 'R':
        return ThreadActivity::running;
    case 'D':
        return ThreadActivity::blocked;
    case 'S':
    case 'I':
        return ThreadActivity::waiting;
    default:
        return ThreadActivity::unknown;
    }
}

}  // namespace quiva
