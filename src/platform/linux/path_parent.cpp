/*
 * Splits a path into a folder and an entry name and opens the folder, so that callers can act on
 * the entry relative to a descriptor. Opening tries a readable descriptor first, then a path-only
 * one or a walk by components, with errno choosing the fallback. Changing a folder's mode has its
 * own fallback for path-only descriptors.
 */
#include "platform/linux/path_parent.h"

#include "platform/linux/posix_dir_entries.h"
#include "platform/path_rules.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quiva::posix {

UniqueFd open_by_components(const std::string& folder, const std::function<bool(int dir_fd)>& on_denied) {
    UniqueFd fd(open(!folder.empty() && folder[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::size_t at = 0;
    while (fd.valid() && at < folder.size()) {
        std::size_t end = folder.find('/', at);
        if (end == std::string::npos) end = folder.size();
        const std::string component = folder.substr(at, end - at);
        at = end + 1;
        // Leading and doubled slashes give empty components: "/a//b" steps through "a" and "b"
        // only.
        if (component.empty()) continue;
        int next = openat(fd.get(), component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // The callback gets the folder that refused the step, and the step is repeated once at
        // most.
        if (next < 0 && errno == EACCES && on_denied && on_denied(fd.get()))
            next = openat(fd.get(), component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Replacing the descriptor closes the previous folder, which may change errno, so the
        // result of openat is kept for the caller. A failed step stores -1, which ends the loop.
        const int err = errno;
        fd.reset(next);
        errno = err;
    }
    return fd;
}

std::optional<EntryParts> split_entry(const std::string& path) {
    const std::string entry = strip_trailing_separators(path, linux_path_rules());
    if (entry.empty() || has_nul(entry) || ends_in_dot_component(entry, linux_path_rules())) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::optional<std::string> folder = parent_path(entry, linux_path_rules());
    if (!folder) return EntryParts{"/", ""};
    return EntryParts{std::move(*folder), directory_name(entry, linux_path_rules())};
}

std::optional<PathParent> open_parent(const std::string& path) {
    const std::optional<EntryParts> parts = split_entry(path);
    if (!parts) return std::nullopt;
    const std::string& folder = parts->folder;
    PathParent parent;
    parent.name = parts->name;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Opening for reading needs read permission on the folder itself; a path-only descriptor does
    // not.
    if (fd < 0 && errno == EACCES) fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENAMETOOLONG) fd = open_by_components(folder, nullptr).release();
    if (fd < 0) return std::nullopt;
    parent.fd.reset(fd);
    return parent;
}

int fchmod_folder(int fd, mode_t mode) {
    if (fchmod(fd, mode) == 0) return 0;
    if (errno != EBADF) return -1;
    // A path-only descriptor refuses fchmod; its /proc entry names the folder.
    return chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode);
}

}  // namespace quiva::posix
