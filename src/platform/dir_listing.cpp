/*
 * Implements the handle calls on top of the path-based list(), with a handle being an index into a
 * shared table of paths. Opening stores a path, listing looks it up again, and closing frees the
 * slot for reuse. One mutex guards both the table and the free list.
 */
#include "platform/dir_listing.h"

#include "platform/native_paths.h"

namespace quiva {

namespace {

bool is_separator(char c) { return c == '/' || (native_path_rules().windows && c == '\\'); }
// Windows takes both separators; a path written with "/" alone keeps to it, so
// the children of a listing's path read like the path it was given.
char separator_for(const std::string& path) {
    if (!native_path_rules().windows) return '/';
    // "C:/a" keeps "/", while "C:\a", a mix of both or a bare "C:" gets "\".
    return path.find('\\') == std::string::npos && path.find('/') != std::string::npos ? '/' : '\\';
}

}  // namespace

DirListing::Handle DirListing::open_root(const std::string& path, FolderIdentity& identity, std::string& error) {
    identity = {};
    error.clear();
    std::lock_guard<std::mutex> lock(_paths_lock);
    if (!_free.empty()) {
        const Handle h = _free.back();
        _free.pop_back();
        _paths[static_cast<std::size_t>(h)] = path;
        return h;
    }
    _paths.push_back(path);
    return static_cast<Handle>(_paths.size() - 1);
}

DirListing::Handle DirListing::open_child(Handle parent, std::string_view name) {
    std::string path;
    {
        // The lock ends with this block because open_root takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(_paths_lock);
        path = _paths.at(static_cast<std::size_t>(parent));
    }
    if (path.empty() || !is_separator(path.back())) path.push_back(separator_for(path));
    path.append(name);
    FolderIdentity ignored;
    std::string no_error;
    return open_root(path, ignored, no_error);
}

DirListing::Handle DirListing::open_child_in_mount(Handle parent, std::string_view name, bool& checked) {
    checked = false;
    return open_child(parent, name);
}

ListOutcome DirListing::list_open(Handle dir, const DirEntryCallback& on_entry) {
    std::string path;
    {
        // The path is copied so that list() runs unlocked and its callback can open or close other
        // handles.
        std::lock_guard<std::mutex> lock(_paths_lock);
        path = _paths.at(static_cast<std::size_t>(dir));
    }
    return list(path, on_entry);
}

FolderIdentity DirListing::identify(Handle) { return {}; }

void DirListing::close(Handle dir) {
    std::lock_guard<std::mutex> lock(_paths_lock);
    // The slot stays in place, since erasing it would shift the indices other handles hold.
    _paths.at(static_cast<std::size_t>(dir)).clear();
    _paths.at(static_cast<std::size_t>(dir)).shrink_to_fit();
    _free.push_back(dir);
}

}  // namespace quiva
