/*
 * Lists folders, opens them without following links and widens a folder's owner permissions,
 * working relative to open folder descriptors. Opening and listing report failure through errno,
 * while the permission change returns an error record. Because of that, errno is saved around each
 * cleanup call that could overwrite it.
 */
#include "platform/linux/posix_dir_entries.h"

#include "platform/linux/path_parent.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiva::posix {

FsError errno_error(int err, const std::string& path) {
    FsError e;
    e.failed = true;
    e.permission = err == EACCES || err == EPERM;
    e.message = std::strerror(err);
    if (!path.empty()) e.message += ": '" + path + "'";
    return e;
}

bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

FsError make_entry_owner_writable(int dir_fd, const std::string& name) {
    struct stat st {};
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno_error(errno);
    // A folder's content can only be listed and removed with all three.
    if (!S_ISDIR(st.st_mode) || (st.st_mode & S_IRWXU) == S_IRWXU) return {};
    // The mask keeps the set-ID and sticky bits along with the permissions, and only owner bits
    // are added: 0550 becomes 0750.
    const mode_t mode = (st.st_mode & 07777) | S_IRWXU;
    if (fchmodat(dir_fd, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0) return {};
    if (errno != ENOTSUP && errno != EOPNOTSUPP) return errno_error(errno);
    // No-follow chmod needs /proc; fall back to the folder opened without following.
    int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder its owner cannot read still opens path-only, and fchmod_folder accepts such a
    // descriptor.
    if (fd < 0) fd = openat(dir_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno_error(errno);
    int rc = fchmod_folder(fd, mode);
    int err = errno;
    close(fd);
    return rc == 0 ? FsError{} : errno_error(err);
}

int open_dir_nofollow(int dir_fd, const std::string& name) {
    return openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool read_entries(int fd, std::vector<DirEntry>& out) {
    out.clear();
    // closedir also closes the descriptor its stream was built on, so the stream gets a duplicate
    // and the caller's stays open.
    int own = dup(fd);
    if (own < 0) return false;
    DIR* dir = fdopendir(own);
    if (!dir) {
        int err = errno;
        close(own);
        errno = err;
        return false;
    }
    // A duplicate shares its read position with the original, so an earlier listing would
    // otherwise leave this one at the end.
    rewinddir(dir);
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, and
        // the fstatat below may have set it in the previous round.
        errno = 0;
        dirent* d = readdir(dir);
        if (!d) break;
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        DirEntry e;
        e.name = d->d_name;
        // Some file systems do not report entry types, so the entry is examined itself. If that
        // fails, it is still listed, with both flags false.
        if (d->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                e.is_dir = S_ISDIR(st.st_mode);
                e.is_link = S_ISLNK(st.st_mode);
            }
        } else {
            e.is_dir = d->d_type == DT_DIR;
            e.is_link = d->d_type == DT_LNK;
        }
        out.push_back(std::move(e));
    }
    int err = errno;
    closedir(dir);
    errno = err;
    return err == 0;
}

}  // namespace quiva::posix
