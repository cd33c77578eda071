#pragma once

// Questions about one path the disk browser asks directly (folders are read
// through engines/scan/folder_walk.h). Paths are exact bytes. No Qt here.

#include <cstdint>
#include <optional>
#include <string>

namespace quiva {

// Last modification, seconds since the epoch, links followed; absent when unreadable.
std::optional<std::int64_t> modification_time(const std::string& path);
// True when `path` names an existing folder (links followed).
bool is_existing_directory(const std::string& path);
// True when `path` exists (links followed; a dangling link does not).
bool path_exists(const std::string& path);
// True when `path` names anything, a dangling link included (links not followed).
bool entry_exists(const std::string& path);
// Size of an existing file, links followed (0 for a non-regular one); absent
// when it cannot be read.
std::optional<std::uint64_t> existing_file_size(const std::string& path);

}  // namespace quiva
