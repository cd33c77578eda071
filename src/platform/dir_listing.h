#pragma once

#include "platform/folder_identity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quiva {

// One entry as the enumeration of its directory gives it.
struct DirEntryInfo {
    std::string_view name;   // exact bytes; valid only during the callback
    bool is_dir = false;     // judged without following a symbolic link
    std::uint64_t size = 0;  // the entry's own status size; 0 for a directory
    FolderIdentity folder;   // for a directory: where it lives, read without entering it
    // Figures of the entry's own status record, where the system gives them.
    std::uint64_t allocated = 0;  // blocks × 512 of a file (a directory's is in `folder`)
    std::uint64_t device = 0;     // with the inode: the file behind several links
    std::uint64_t inode = 0;
    std::uint32_t links = 1;
    bool regular = false;  // a regular file (not a link, pipe, socket or device)
};

enum class ListOutcome {
    complete,  // every entry was passed on
    failed,    // opening or reading the directory failed; entries passed on are void
    stopped,   // the callback asked to stop
};

using DirEntryCallback = std::function<bool(const DirEntryInfo&)>;

// Lists directories with a single enumeration each: kinds come with the entries
// and a file's size from its status relative to the open directory; no file is
// opened. An entry whose status cannot be read is skipped.
//
// A walk opens its start by path and every folder below it relative to its
// parent's handle, never following a link, so a folder swapped for a link
// between two listings is not followed. Handles may be used from several
// threads at once; each is closed once.
class DirListing {
public:
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

    virtual ~DirListing() = default;

    // Calls `on_entry` for each entry in the order the system returns them
    // ("." and ".." left out); a false return stops the listing.
    virtual ListOutcome list(const std::string& path, const DirEntryCallback& on_entry) = 0;

    // Opens the folder at `path` (links in it followed, as the user gave it) and
    // tells where it lives. kNoHandle with a reason in `error` on failure.
    virtual Handle open_root(const std::string& path, FolderIdentity& identity, std::string& error);
    // Opens the folder `name` of the open folder `parent` without following a link.
    // On failure `errno` holds the system's reason.
    virtual Handle open_child(Handle parent, std::string_view name);
    // Like open_child, but a folder with another file system mounted on it is
    // not opened (kNoHandle, errno EXDEV). `checked` tells whether the open
    // itself could tell; where it could not, identify() must.
    virtual Handle open_child_in_mount(Handle parent, std::string_view name, bool& checked);
    // Lists an open folder once, like list().
    virtual ListOutcome list_open(Handle dir, const DirEntryCallback& on_entry);
    // Where an open folder lives now; a file system mounted on it after its
    // parent was listed shows here. Unknown (known false) where the system cannot say.
    virtual FolderIdentity identify(Handle dir);
    virtual void close(Handle dir);

private:
    // The path-based fallback behind the handle calls: a handle names a path.
    std::mutex _paths_lock;
    std::vector<std::string> _paths;
    std::vector<Handle> _free;
};

// The backend of this platform.
std::shared_ptr<DirListing> default_dir_listing();

}  // namespace quiva
