/*
 * Gathers who owns and what locks an entry and its folder after an access was refused, and hands
 * these facts to classify_denial. denial_cause first opens the folder that holds the entry; if
 * that works, denial_cause_at inspects both through the descriptor. If a folder on the way
 * refuses, ownership of a folder reached by walking the path decides instead.
 */
#include "platform/linux/denial_facts.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/path_parent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiva {
namespace {

// The mask tells which attributes the file system reports at all; one that reports neither counts
// as not fixed.
bool fixed_in_place(const struct statx& st) {
    const std::uint64_t fixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    return (st.stx_attributes_mask & fixed) && (st.stx_attributes & fixed);
}

}  // namespace

namespace posix {

DenialCause denial_cause_at(int dir, const std::string& name) {
    struct statx folder {};
    struct statx entry {};
    if (statx(dir, "", AT_EMPTY_PATH, STATX_UID | STATX_MODE, &folder) != 0) return DenialCause::unknown;
    DenialFacts facts;
    facts.me = geteuid();
    facts.folder_owner = folder.stx_uid;
    // A folder that cannot be searched hides its entries: its owner decides.
    if (statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_UID | STATX_MODE, &entry) != 0)
        return errno == EACCES ? classify_denial(facts) : DenialCause::unknown;
    facts.entry_immutable = fixed_in_place(entry);
    facts.folder_immutable = fixed_in_place(folder);
    // A folder that cannot be listed refuses its own content: its owner decides.
    const bool unlistable = S_ISDIR(entry.stx_mode) &&
                            faccessat(dir, name.c_str(), R_OK | X_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0;
    // classify_denial sees one owner only, so the refusing folder's own owner replaces that of its
    // parent.
    if (unlistable) facts.folder_owner = entry.stx_uid;
    return classify_denial(facts);
}

}  // namespace posix

DenialCause LinuxFileSystem::denial_cause(const std::string& path) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    // errno must still be the one open_parent left, so nothing may run between the two.
    if (!parent && errno == EACCES) {
        // A folder on the way refuses search: its owner decides.
        DenialCause cause = DenialCause::unknown;
        if (const std::optional<posix::EntryParts> parts = posix::split_entry(path))
            posix::open_by_components(parts->folder, [&cause](int dir_fd) {
                // A failed fstat leaves cause as it was, so unknown remains if no folder could be
                // read.
                struct stat st {};
                if (fstat(dir_fd, &st) == 0) cause = posix::classify_denial({geteuid(), st.st_uid, false, false});
                return false;
            });
        return cause;
    }
    if (!parent || parent->name.empty()) return DenialCause::unknown;
    return posix::denial_cause_at(parent->fd.get(), parent->name);
}

}  // namespace quiva
