/*
 * Answers questions about single paths and changes single entries, mostly by having open_parent
 * split a path into an open folder descriptor and a name, then acting on that name within the
 * folder. An empty name stands for the root, which has no parent, so several methods treat it
 * apart. Failures travel through errno, which is read straight after the failing call. The two
 * path-text methods, absolute and resolved, work without a descriptor.
 */
#include "platform/linux/linux_file_system.h"

#include "platform/linux/entry_identity.h"
#include "platform/linux/folder_unlock.h"
#include "platform/linux/path_parent.h"
#include "platform/linux/posix_dir_entries.h"
#include "platform/path_rules.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quiva {

namespace {

// Status of the entry a path names, read in the folder that holds it, so a
// path past PATH_MAX is answered too. `follow` follows a final link.
bool entry_status(const std::string& path, struct stat& st, bool follow) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) return false;
    if (parent->name.empty()) return stat("/", &st) == 0;
    return fstatat(parent->fd.get(), parent->name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

// The final link is followed, so a dangling link is missing here while exists still reports it. A
// folder that refuses search also gives missing.
PathKind LinuxFileSystem::kind(const std::string& path) {
    struct stat st {};
    if (!entry_status(path, st, true)) return PathKind::missing;
    if (S_ISREG(st.st_mode)) return PathKind::file;
    if (S_ISDIR(st.st_mode)) return PathKind::directory;
    return PathKind::other;
}

// An entry whose folder refuses to be searched is not known to be gone, and
// a delete must not call it missing.
bool LinuxFileSystem::exists(const std::string& path) {
    // entry_status leaves errno from the call that failed, and it is read only after a failure, so
    // a stale value cannot turn success into a refusal.
    struct stat st {};
    return entry_status(path, st, false) || errno == EACCES;
}

bool LinuxFileSystem::is_link(const std::string& path) {
    struct stat st {};
    return entry_status(path, st, false) && S_ISLNK(st.st_mode);
}

bool LinuxFileSystem::is_mount_point(const std::string& path) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) return false;
    if (parent->name.empty()) return true;  // "/"
    // The empty name asks for the identity of the opened folder itself, to compare with that of
    // the entry inside it.
    const std::optional<posix::EntryId> folder = posix::entry_id(parent->fd.get(), "");
    const std::optional<posix::EntryId> entry = posix::entry_id(parent->fd.get(), parent->name.c_str());
    // If either identity cannot be read the answer is false. A link is never a mount point here,
    // even when its target is one.
    return folder && entry && !S_ISLNK(entry->mode) && posix::is_mount_point_in(*folder, *entry);
}

FsError LinuxFileSystem::remove_file(const std::string& path) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) return posix::errno_error(errno);
    // Flag 0 makes unlinkat refuse a directory, so this cannot remove even an empty folder.
    return unlinkat(parent->fd.get(), parent->name.c_str(), 0) == 0 ? FsError{} : posix::errno_error(errno);
}

FsError LinuxFileSystem::remove_file_unlocking_folder(const std::string& path) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) return posix::errno_error(errno);
    return posix::unlink_in_unlocked_folder(parent->fd.get(), parent->name, 0, {});
}

FsError LinuxFileSystem::make_owner_writable(const std::string& path) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) return posix::errno_error(errno);
    if (parent->name.empty()) return posix::errno_error(EBUSY);  // "/"
    return posix::make_entry_owner_writable(parent->fd.get(), parent->name);
}

Outcome<std::string> LinuxFileSystem::absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return absolute_path(path, "/", linux_path_rules());
    // getcwd with a null buffer allocates the result with malloc, so it must be released with
    // free, not delete. An absolute path never gets here and does not depend on the working
    // directory.
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
    if (!cwd) return Failure{std::strerror(errno)};
    return absolute_path(path, cwd.get(), linux_path_rules());
}

Outcome<std::string> LinuxFileSystem::resolved(const std::string& path) {
    const std::optional<posix::EntryParts> parts = posix::split_entry(path);
    if (!parts) return Failure{std::strerror(EINVAL)};
    if (parts->name.empty()) return std::string("/");
    // Only the folder is resolved and must exist; the last name is kept as written. With /a/link
    // pointing to /b, "/a/link/x" gives "/b/x", even if x is itself a link or is absent.
    std::unique_ptr<char, void (*)(void*)> real(realpath(parts->folder.c_str(), nullptr), free);
    if (!real) return Failure{std::string(std::strerror(errno)) + ": '" + parts->folder + "'"};
    const std::string base(real.get());
    // A root base is dropped so that "x" in "/" gives "/x" and not "//x".
    return (base == "/" ? "" : base) + "/" + parts->name;
}

std::shared_ptr<FileSystem> default_file_system() { return std::make_shared<LinuxFileSystem>(); }

}  // namespace quiva
