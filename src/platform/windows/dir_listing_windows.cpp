#include "platform/dir_listing.h"

#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <string>

namespace quiva {

namespace {

std::string narrow(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// FindFirstFileEx gives kind, size and reparse tag with each entry: one enumeration.
// Directory junctions and other directory reparse points count as links (files of
// their own size), so the walk never leaves the tree through them.
class WindowsDirListing : public DirListing {
public:
    // Other handle calls come from the path-based defaults: a folder reached
    // through a reparse point is never listed, so no link is followed there either.
    Handle open_root(const std::string& path, FolderIdentity& identity, std::string& error) override {
        // Resolved once: the folders below are named from this absolute path.
        const std::string absolute = win::absolute_path(path);
        const DWORD attributes = GetFileAttributesW(win::extended_path(absolute).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            error = win::error_text(GetLastError());
            return kNoHandle;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = win::error_text(ERROR_DIRECTORY);
            return kNoHandle;
        }
        return DirListing::open_root(absolute, identity, error);
    }

    ListOutcome list(const std::string& path, const DirEntryCallback& on_entry) override {
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileExW(win::extended_pattern(path).c_str(), FindExInfoBasic, &data,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) {
            return GetLastError() == ERROR_FILE_NOT_FOUND ? ListOutcome::complete : ListOutcome::failed;
        }
        ListOutcome outcome = ListOutcome::complete;
        for (;;) {
            const wchar_t* w = data.cFileName;
            const bool dot = w[0] == L'.' && (w[1] == 0 || (w[1] == L'.' && w[2] == 0));
            if (!dot) {
                const std::string name = narrow(w);
                DirEntryInfo entry;
                entry.name = name;
                const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
                entry.is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !reparse;
                if (!entry.is_dir) {
                    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
                    // The listing gives no allocation or link count: the length stands for both.
                    entry.allocated = entry.size;
                    entry.regular = !reparse;
                }
                if (!on_entry(entry)) {
                    outcome = ListOutcome::stopped;
                    break;
                }
            }
            if (!FindNextFileW(h, &data)) {
                if (GetLastError() != ERROR_NO_MORE_FILES) outcome = ListOutcome::failed;
                break;
            }
        }
        FindClose(h);
        return outcome;
    }
};

}  // namespace

std::shared_ptr<DirListing> default_dir_listing() { return std::make_shared<WindowsDirListing>(); }

}  // namespace quiva
