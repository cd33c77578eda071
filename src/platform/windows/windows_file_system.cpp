/*
 * Carries out file-system queries, removals and attribute changes through Win32 calls. Paths
 * mostly pass through win::extended_path first, and where the entry itself is meant rather than a
 * link's target, entry_of strips trailing separators before that. Both tree removals hand the work
 * to win::remove_started_tree, giving it this object, an absolute path and the hook kept since
 * construction. That hook is the one piece of state, so the calls need no particular order.
 */
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/windows/windows_file_system.h"
#include "platform/windows/windows_fs_error.h"
#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_mounts_below.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_text.h"
#include "platform/windows/windows_tree_removal.h"

#include <windows.h>

#include <vector>

namespace quiva {

namespace {

bool is_reparse_point(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Windows file-system actions. Symbolic links and junctions are reparse
// points: they are removed as links (a directory link with RemoveDirectoryW)
// and never entered.
class WindowsFileSystem : public FileSystem {
public:
    explicit WindowsFileSystem(std::function<void()> after_removal = {}) : _after_removal(std::move(after_removal)) {}

    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and an access of 0 is
    // enough to read attributes. Whatever cannot be opened, a dangling link included, is reported
    // as missing.
    PathKind kind(const std::string& path) override {
        // Links followed: open the target and ask it.
        const win::UniqueHandle h(CreateFileW(win::extended_path(path).c_str(), 0,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!h || !GetFileInformationByHandle(h.get(), &info)) return PathKind::missing;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::directory : PathKind::file;
    }

    bool exists(const std::string& path) override {
        // Without following a final reparse point: a dangling link exists.
        return GetFileAttributesW(win::extended_path(entry_of(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    bool is_mount_point(const std::string& path) override {
        // A drive root or a folder where a volume is mounted is its own volume path.
        const std::string absolute = win::absolute_path(entry_of(path));
        // GetVolumePathNameW can also answer for a path that does not exist, so existence is
        // settled first.
        if (GetFileAttributesW(win::extended_path(absolute).c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        const std::wstring entry = win::widen(absolute);
        // Two characters more than the entry: one for the backslash the call puts at the end of a
        // volume path, one for the terminating null.
        std::wstring volume(entry.size() + 2, L'\0');
        if (!GetVolumePathNameW(entry.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return false;
        // The buffer is usually longer than the answer; cutting it at the null makes back() see
        // the last real character.
        volume.resize(wcslen(volume.c_str()));
        if (!volume.empty() && volume.back() == L'\\' && !(entry.size() == 3 && entry[1] == L':')) volume.pop_back();
        return _wcsicmp(volume.c_str(), entry.c_str()) == 0;
    }

    bool is_link(const std::string& path) override {
        const DWORD a = GetFileAttributesW(win::extended_path(path).c_str());
        // The failure value has all bits set, so without the first test a missing path would read
        // as a link.
        return a != INVALID_FILE_ATTRIBUTES && is_reparse_point(a);
    }

    FsError remove_file(const std::string& path) override {
        const std::wstring w = win::extended_path(path);
        const DWORD a = GetFileAttributesW(w.c_str());
        // DeleteFileW refuses anything with the directory attribute, so a directory link needs
        // RemoveDirectoryW, which removes the link and leaves its target alone. A real folder is
        // no reparse point: it goes to DeleteFileW and comes back as an error, so this method does
        // not remove folders.
        const bool dir_link = a != INVALID_FILE_ATTRIBUTES && is_reparse_point(a) && (a & FILE_ATTRIBUTE_DIRECTORY);
        const BOOL ok = dir_link ? RemoveDirectoryW(w.c_str()) : DeleteFileW(w.c_str());
        return ok ? FsError{} : win::last_error();
    }

    // A folder's attributes do not govern removing its entries on Windows.
    FsError remove_file_unlocking_folder(const std::string& path) override { return remove_file(path); }

    FsError make_owner_writable(const std::string& path) override {
        const std::wstring w = win::extended_path(path);
        const DWORD a = GetFileAttributesW(w.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return win::last_error();
        if (!(a & FILE_ATTRIBUTE_READONLY)) return {};
        // Just the read-only bit is cleared: attributes 0x21, archive and read-only, become 0x20.
        return SetFileAttributesW(w.c_str(), a & ~FILE_ATTRIBUTE_READONLY) ? FsError{} : win::last_error();
    }

    TreeRemoval remove_tree(const std::string& path, const TreeErrorHook& hook, RemovalWatch* watch) override {
        return win::remove_started_tree(*this, win::absolute_path(path), hook, watch, false, _after_removal);
    }

    TreeRemoval force_remove_tree(const std::string& path, const TreeErrorHook& hook,
                                  RemovalWatch* watch) override {
        // The same walk as remove_tree, with the flag before the hook set to true for a forced
        // removal.
        return win::remove_started_tree(*this, win::absolute_path(path), hook, watch, true, _after_removal);
    }

    // Walks the tree with a stack of folders instead of recursion, so depth costs no call stack.
    // The attributes of `top` itself are not touched, and failures to change an entry are passed
    // over. A stop request is seen between folders, so the folder in hand is finished first.
    void make_tree_writable(const std::string& top, std::stop_token stop) override {
        std::vector<std::string> pending{win::absolute_path(top)};
        while (!pending.empty() && !stop.stop_requested()) {
            const std::string dir = pending.back();
            pending.pop_back();
            WIN32_FIND_DATAW data;
            HANDLE h = FindFirstFileExW(win::extended_pattern(dir).c_str(), FindExInfoBasic, &data,
                                        FindExSearchNameMatch, nullptr, 0);
            // A folder that cannot be listed is skipped and the rest of the tree still gets its
            // turn.
            if (h == INVALID_HANDLE_VALUE) continue;
            std::vector<std::string> dirs, files;
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::string child = dir + "\\" + win::narrow(name);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    dirs.push_back(child);
                    // A directory link has its own attribute cleared but is not queued, so the
                    // walk stays inside the tree and cannot circle through a link.
                    if (!is_reparse_point(data.dwFileAttributes)) pending.push_back(child);
                } else {
                    files.push_back(child);
                }
            } while (FindNextFileW(h, &data));
            // The listing is closed before attributes change, so no search handle is open on the
            // folder meanwhile.
            FindClose(h);
            for (const auto& d : dirs) make_owner_writable(d);
            for (const auto& f : files) make_owner_writable(f);
        }
    }

    std::optional<std::string> mount_point_below(const std::string& path) override {
        // A link is removed as a link, so volumes mounted below its target do not matter.
        if (is_link(path)) return std::nullopt;
        return win::mount_point_below(win::absolute_path(entry_of(path)));
    }

    // Only the read-only attribute is the forced delete's to clear; other
    // refusals (another user's entry, one held open) it cannot get past.
    DenialCause denial_cause(const std::string& path) override {
        const DWORD a = GetFileAttributesW(win::extended_path(entry_of(path)).c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return DenialCause::unknown;
        return (a & FILE_ATTRIBUTE_READONLY) ? DenialCause::read_only : DenialCause::unknown;
    }

    Outcome<std::string> absolute(const std::string& path) override { return win::absolute_path(path); }

    // Win32 itself resolves ".." by the text of the path, so the lexical
    // absolute path is the system's own resolution here.
    Outcome<std::string> resolved(const std::string& path) override { return win::absolute_path(entry_of(path)); }

private:
    static std::string entry_of(const std::string& path) { return strip_trailing_separators(path, windows_path_rules()); }

    std::function<void()> _after_removal;
};

}  // namespace

std::shared_ptr<FileSystem> default_file_system() { return std::make_shared<WindowsFileSystem>(); }

std::shared_ptr<FileSystem> win::file_system_with_hook(std::function<void()> after_removal) {
    return std::make_shared<WindowsFileSystem>(std::move(after_removal));
}

}  // namespace quiva
