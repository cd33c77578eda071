/*
 * Reads folders through DirListing, either a single one or a whole tree depth first. Both entry
 * points open the start folder, keep its identity as the reference for spotting other mounts, and
 * share one helper that lists an open handle. The walk keeps a stack of open folders, so each
 * child is opened relative to its parent's handle, and a handle is closed once its folder has no
 * more sub-folders to enter.
 */
#include "engines/scan/folder_walk.h"

namespace quiva {

namespace {

// Lists an open folder; entries of another file system than `start` are marked.
std::optional<std::vector<FolderEntry>> list_handle(DirListing& listing, DirListing::Handle dir,
                                                    const FolderIdentity& start, const std::stop_token& stop) {
    std::vector<FolderEntry> entries;
    const ListOutcome outcome = listing.list_open(dir, [&](const DirEntryInfo& e) {
        // Returning false breaks off the enumeration, so a stop yields no entries at all rather
        // than a partial list.
        if (stop.stop_requested()) return false;
        entries.push_back({std::string(e.name), e.is_dir, e.is_dir ? 0 : e.size,
                           e.is_dir && is_other_mount(start, e.folder)});
        return true;
    });
    if (outcome != ListOutcome::complete) return std::nullopt;
    return entries;
}

}  // namespace

std::optional<std::vector<FolderEntry>> read_folder(DirListing& listing, const std::string& path,
                                                    std::stop_token stop) {
    FolderIdentity identity;
    std::string error;
    const DirListing::Handle dir = listing.open_root(path, identity, error);
    if (dir == DirListing::kNoHandle) return std::nullopt;
    auto entries = list_handle(listing, dir, identity, stop);
    // The helper leaves the handle open on success and on failure alike, so it is closed here
    // before the result is looked at.
    listing.close(dir);
    return entries;
}

void walk_folders(DirListing& listing, const std::string& top, const PathRules& rules, const FolderVisit& visit,
                  std::stop_token stop) {
    FolderIdentity start;
    std::string error;
    const DirListing::Handle root = listing.open_root(top, start, error);
    if (root == DirListing::kNoHandle) return;

    // One frame per open folder on the way down: its handle, path and the
    // sub-folders still to walk. Handles open at once: the depth.
    struct Frame {
        DirListing::Handle dir;
        std::string prefix;
        std::vector<std::string> subfolders;
        std::size_t next = 0;
    };
    std::vector<Frame> frames;
    // Takes over the handle: it is closed here when the listing fails, otherwise the new frame
    // owns it until it is popped.
    auto enter = [&](DirListing::Handle dir, const std::string& path) {
        auto entries = list_handle(listing, dir, start, stop);
        if (!entries) {
            listing.close(dir);
            return;
        }
        // The visitor must run before the loop below, which moves the sub-folder names out of the
        // entries.
        visit(path, *entries);
        Frame frame{dir, child_prefix(path, rules), {}, 0};
        for (auto& e : *entries)
            if (e.is_directory && !e.other_mount) frame.subfolders.push_back(std::move(e.name));
        frames.push_back(std::move(frame));
    };
    enter(root, top);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        // A stop takes the same way out as a finished folder, so the stack unwinds and every open
        // handle is closed.
        if (stop.stop_requested() || frame.next == frame.subfolders.size()) {
            listing.close(frame.dir);
            frames.pop_back();
            continue;
        }
        // `frame` and `name` point into the stack; entering the child may reallocate it, so
        // neither may be used after that call.
        const std::string& name = frame.subfolders[frame.next++];
        bool mount_checked = false;
        const DirListing::Handle child = listing.open_child_in_mount(frame.dir, name, mount_checked);
        if (child == DirListing::kNoHandle) continue;
        // Mounted on since its parent was listed: another file system, left unentered.
        if (!mount_checked && is_other_mount(start, listing.identify(child))) {
            listing.close(child);
            continue;
        }
        enter(child, frame.prefix + name);
    }
}

}  // namespace quiva
