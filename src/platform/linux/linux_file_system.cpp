#include "platform/linux/linux_file_system.h"

#include "platform/linux/posix_dir_entries.h"
#include "platform/path_rules.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quiva {

PathKind LinuxFileSystem::kind(const std::string& path) {
    struct stat st {};
    if (posix::has_nul(path) || stat(path.c_str(), &st) != 0) return PathKind::missing;
    if (S_ISREG(st.st_mode)) return PathKind::file;
    if (S_ISDIR(st.st_mode)) return PathKind::directory;
    return PathKind::other;
}

bool LinuxFileSystem::is_link(const std::string& path) {
    struct stat st {};
    return !posix::has_nul(path) && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

FsError LinuxFileSystem::remove_file(const std::string& path) {
    if (posix::has_nul(path)) return posix::errno_error(EINVAL);
    return unlink(path.c_str()) == 0 ? FsError{} : posix::errno_error(errno);
}

FsError LinuxFileSystem::make_owner_writable(const std::string& path) {
    if (posix::has_nul(path)) return posix::errno_error(EINVAL);
    return posix::make_entry_owner_writable(AT_FDCWD, path);
}

std::string LinuxFileSystem::absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return posix_absolute(path, "/");
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
    if (!cwd) throw std::system_error(errno, std::generic_category());
    return posix_absolute(path, cwd.get());
}

std::shared_ptr<FileSystem> default_file_system() { return std::make_shared<LinuxFileSystem>(); }

}  // namespace quiva
