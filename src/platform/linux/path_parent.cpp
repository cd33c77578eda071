#include "platform/linux/path_parent.h"

#include "platform/linux/posix_dir_entries.h"
#include "platform/path_rules.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quiva::posix {

std::optional<PathParent> open_parent(const std::string& path) {
    const std::string entry = strip_trailing_separators(path, false);
    if (entry.empty() || has_nul(entry) || ends_in_dot_component(entry, false)) {
        errno = EINVAL;
        return std::nullopt;
    }
    const std::size_t slash = entry.rfind('/');
    std::string folder = slash == std::string::npos ? "." : entry.substr(0, slash + 1);
    PathParent parent;
    parent.name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    if (entry == "/") folder = "/";
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
