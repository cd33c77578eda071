#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quiva {

// One entry as the enumeration of its directory gives it.
struct DirEntryInfo {
    std::string_view name;   // exact bytes; valid only during the callback
    bool is_dir = false;     // judged without following a symbolic link
    std::uint64_t size = 0;  // the entry's own status size; 0 for a directory
};

enum class ListOutcome {
    complete,  // every entry was passed on
    failed,    // opening or reading the directory failed; entries passed on are void
    stopped,   // the callback asked to stop
};

// Lists one directory with a single enumeration: kinds come with the entries and a
// file's size from its status relative to the open directory; no file is opened.
// An entry whose status cannot be read is skipped.
class DirListing {
public:
    virtual ~DirListing() = default;
    // Calls `on_entry` for each entry in the order the system returns them
    // ("." and ".." left out); a false return stops the listing.
    virtual ListOutcome list(const std::string& path,
                             const std::function<bool(const DirEntryInfo&)>& on_entry) = 0;
};

// The backend of this platform.
std::shared_ptr<DirListing> default_dir_listing();

}  // namespace quiva
