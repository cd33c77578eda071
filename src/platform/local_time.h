#pragma once

#include <ctime>

namespace quiva {

// The calendar time in the local time zone, thread-safe; false when out of range.
bool to_local_time(std::time_t time, std::tm& local);

}  // namespace quiva
