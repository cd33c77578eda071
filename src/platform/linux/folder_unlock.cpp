/*
 * Widens the owner's permission bits on an open folder, either lastingly or just around one
 * unlinkat call.
 */
#include "platform/linux/folder_unlock.h"

#include "platform/linux/path_parent.h"
#include "platform/linux/posix_dir_entries.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiva::posix {

void unlock_folder(int dir_fd) {
    struct stat st {};
    if (fstat(dir_fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        fchmod_folder(dir_fd, (st.st_mode & 07777) | S_IRWXU);
}

FsError unlink_in_unlocked_folder(int dir_fd, const std::string& name, int flags, const std::string& path) {
    struct stat st {};
    const mode_t needed = S_IWUSR | S_IXUSR;
    // If fstat fails, the mode stays untouched, since there would be none to restore.
    const bool locked = fstat(dir_fd, &st) == 0 && (st.st_mode & needed) != needed;
    if (locked) fchmod_folder(dir_fd, (st.st_mode & 07777) | needed);
    const int rc = unlinkat(dir_fd, name.c_str(), flags);
    // Saved at once, because restoring the mode may overwrite errno.
    const int err = errno;
    if (locked) fchmod_folder(dir_fd, st.st_mode & 07777);
    // An entry that is already gone counts as removed.
    return rc == 0 || err == ENOENT ? FsError{} : errno_error(err, path);
}

}  // namespace quiva::posix
