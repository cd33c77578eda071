#pragma once

#include "platform/linux/unique_fd.h"

#include <functional>
#include <optional>
#include <string>

namespace quiva::posix {

// The folder holding the entry that a path names, and the entry's name in it.
struct PathParent {
    UniqueFd fd;       // the folder, opened by the system's own resolution
    std::string name;  // the last component; empty when the path is "/"
};

// A path split into the folder holding its entry and the entry's name.
struct EntryParts {
    std::string folder;  // "." for a bare name, "/" for "/" itself
    std::string name;    // empty for "/"
};

// Splits `path` once its trailing slashes are dropped ("link/" names the
// link). Absent with errno EINVAL for an empty path, one with a NUL, or one
// whose last component is "." or "..".
std::optional<EntryParts> split_entry(const std::string& path);

// Opens the folder part of `path` (trailing slashes dropped first, so that
// "link/" names the link), following links and ".." as the system does.
// Absent with errno set: EINVAL for an empty path, one with a NUL, or one
// whose last component is "." or "..". The folder is opened for reading
// where permitted, else as a path-only descriptor; one past PATH_MAX is
// opened component by component.
std::optional<PathParent> open_parent(const std::string& path);

// Opens the folder `folder` one component at a time, from "/" or the working
// folder, as a path-only descriptor, following links and ".." as the system
// does: a folder past PATH_MAX is reached too. When a folder refuses a step,
// `on_denied(dir_fd)` may open it up and return true to try the step again.
// Invalid with errno set on failure.
UniqueFd open_by_components(const std::string& folder, const std::function<bool(int dir_fd)>& on_denied);

// Changes the mode of an open folder, also when `fd` is path-only.
int fchmod_folder(int fd, mode_t mode);

}  // namespace quiva::posix
