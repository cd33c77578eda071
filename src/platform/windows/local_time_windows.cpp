/*
 * Turns a calendar time into local broken-down time, true on success.
 */
#include "platform/local_time.h"

namespace quiva {

bool to_local_time(std::time_t time, std::tm& local) { return localtime_s(&local, &time) == 0; }

}  // namespace quiva
