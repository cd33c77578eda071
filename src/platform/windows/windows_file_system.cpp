#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <vector>

namespace quiva {

namespace {

FsError last_error(const std::string& path = {}) {
    const DWORD code = GetLastError();
    FsError e;
    e.failed = true;
    e.permission = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
    e.message = win::error_text(code);
    if (!path.empty()) e.message += ": '" + path + "'";
    return e;
}

bool is_reparse_point(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Windows file-system actions. Symbolic links and junctions are reparse
// points: they are removed as links (a directory link with RemoveDirectoryW)
// and never entered.
class WindowsFileSystem : public FileSystem {
public:
    PathKind kind(const std::string& path) override {
        // Links followed: open the target and ask it.
        HANDLE h = CreateFileW(win::extended_path(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return PathKind::missing;
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL ok = GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        if (!ok) return PathKind::missing;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::directory : PathKind::file;
    }

    bool exists(const std::string& path) override {
        // Without following a final reparse point: a dangling link exists.
        return GetFileAttributesW(win::extended_path(entry_of(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    bool is_mount_point(const std::string& path) override {
        // A drive root or a folder where a volume is mounted is its own volume path.
        const std::string absolute = win::absolute_path(entry_of(path));
        if (GetFileAttributesW(win::extended_path(absolute).c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        const std::wstring entry = win::widen(absolute);
        std::wstring volume(entry.size() + 2, L'\0');
        if (!GetVolumePathNameW(entry.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return false;
        volume.resize(wcslen(volume.c_str()));
        if (!volume.empty() && volume.back() == L'\\' && !(entry.size() == 3 && entry[1] == L':')) volume.pop_back();
        return _wcsicmp(volume.c_str(), entry.c_str()) == 0;
    }

    bool is_link(const std::string& path) override {
        const DWORD a = GetFileAttributesW(win::extended_path(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && is_reparse_point(a);
    }

    FsError remove_file(const std::string& path) override {
        const std::wstring w = win::extended_path(path);
        const DWORD a = GetFileAttributesW(w.c_str());
        const bool dir_link = a != INVALID_FILE_ATTRIBUTES && is_reparse_point(a) && (a & FILE_ATTRIBUTE_DIRECTORY);
        const BOOL ok = dir_link ? RemoveDirectoryW(w.c_str()) : DeleteFileW(w.c_str());
        return ok ? FsError{} : last_error();
    }

    // A folder's attributes do not govern removing its entries on Windows.
    FsError remove_file_unlocking_folder(const std::string& path) override { return remove_file(path); }

    FsError make_owner_writable(const std::string& path) override {
        const std::wstring w = win::extended_path(path);
        const DWORD a = GetFileAttributesW(w.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return last_error();
        if (!(a & FILE_ATTRIBUTE_READONLY)) return {};
        return SetFileAttributesW(w.c_str(), a & ~FILE_ATTRIBUTE_READONLY) ? FsError{} : last_error();
    }

    FsError remove_tree(const std::string& given, const TreeErrorHook& hook, RemovalWatch* watch) override {
        // Resolved once: every entry below is reached from this one absolute path.
        const std::string top = win::absolute_path(given);
        struct Frame {
            std::string path;
            std::vector<std::pair<std::string, DWORD>> entries;
            std::size_t next = 0;
        };
        bool failed = false;
        FsError error;
        // Returns whether the walk goes on.
        auto fail = [&](TreeStepFailure::Step step, const std::string& path,
                        std::function<FsError(const std::string&)> repeat) {
            error = last_error(path);
            error.path = path;
            failed = true;
            if (!hook) return false;
            hook(TreeStepFailure{step, path, error, std::move(repeat)});
            return true;
        };
        // Repeats clear the entry's read-only attribute first.
        auto remove_dir = [this](const std::string& p) {
            make_owner_writable(p);
            return RemoveDirectoryW(win::extended_path(p).c_str()) ? FsError{} : last_error();
        };
        auto remove_entry = [this](const std::string& p) {
            make_owner_writable(p);
            return remove_file(p);
        };
        auto list = [](const std::string& dir, Frame& frame) {
            WIN32_FIND_DATAW data;
            HANDLE h = FindFirstFileExW(win::extended_pattern(dir).c_str(), FindExInfoBasic, &data,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
            if (h == INVALID_HANDLE_VALUE) return false;
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                frame.entries.emplace_back(win::narrow(name), data.dwFileAttributes);
            } while (FindNextFileW(h, &data));
            const DWORD end = GetLastError();
            FindClose(h);
            SetLastError(end);
            return end == ERROR_NO_MORE_FILES;
        };
        auto list_again = [list](const std::string& p) {
            Frame scratch;
            return list(p, scratch) ? FsError{} : last_error();
        };

        std::vector<Frame> stack;
        Frame first{top, {}, 0};
        if (list(top, first)) {
            stack.push_back(std::move(first));
        } else {
            if (!fail(TreeStepFailure::Step::list, top, list_again)) return error;
            if (!RemoveDirectoryW(win::extended_path(top).c_str()) &&
                !fail(TreeStepFailure::Step::remove_dir, top, remove_dir))
                return error;
            return failed ? error : FsError{};
        }
        auto went = [watch] {
            if (watch) watch->removed.fetch_add(1, std::memory_order_relaxed);
        };
        while (!stack.empty()) {
            if (watch && watch->stop_requested()) {
                watch->stopped.store(true);
                FsError stopped;
                stopped.failed = true;
                stopped.cause = FsError::Cause::stopped;
                stopped.path = top;
                return stopped;
            }
            Frame& frame = stack.back();
            if (frame.next < frame.entries.size()) {
                const auto [name, attributes] = frame.entries[frame.next++];
                const std::string child = frame.path + "\\" + name;
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !is_reparse_point(attributes)) {
                    Frame sub{child, {}, 0};
                    if (list(child, sub)) {
                        stack.push_back(std::move(sub));
                    } else {
                        if (!fail(TreeStepFailure::Step::list, child, list_again)) return error;
                        if (RemoveDirectoryW(win::extended_path(child).c_str())) {
                            went();
                        } else if (!fail(TreeStepFailure::Step::remove_dir, child, remove_dir)) {
                            return error;
                        }
                    }
                } else if (FsError e = remove_file(child); !e) {
                    went();
                } else if (!fail(TreeStepFailure::Step::remove_file, child, remove_entry)) {
                    return error;
                }
                continue;
            }
            const std::string done = frame.path;
            stack.pop_back();
            if (RemoveDirectoryW(win::extended_path(done).c_str())) {
                if (!stack.empty()) went();
            } else if (!fail(TreeStepFailure::Step::remove_dir, done, remove_dir)) {
                return error;
            }
        }
        return failed ? error : FsError{};
    }

    void make_tree_writable(const std::string& top, std::stop_token stop) override {
        std::vector<std::string> pending{win::absolute_path(top)};
        while (!pending.empty() && !stop.stop_requested()) {
            const std::string dir = pending.back();
            pending.pop_back();
            WIN32_FIND_DATAW data;
            HANDLE h = FindFirstFileExW(win::extended_pattern(dir).c_str(), FindExInfoBasic, &data,
                                        FindExSearchNameMatch, nullptr, 0);
            if (h == INVALID_HANDLE_VALUE) continue;
            std::vector<std::string> dirs, files;
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::string child = dir + "\\" + win::narrow(name);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    dirs.push_back(child);
                    if (!is_reparse_point(data.dwFileAttributes)) pending.push_back(child);
                } else {
                    files.push_back(child);
                }
            } while (FindNextFileW(h, &data));
            FindClose(h);
            for (const auto& d : dirs) make_owner_writable(d);
            for (const auto& f : files) make_owner_writable(f);
        }
    }

    // Volumes mounted on folders are not looked for here yet.
    std::optional<std::string> mount_point_below(const std::string&) override { return std::nullopt; }

    // Only the read-only attribute is the forced delete's to clear; other
    // refusals (another user's entry, one held open) it cannot get past.
    DenialCause denial_cause(const std::string& path) override {
        const DWORD a = GetFileAttributesW(win::extended_path(entry_of(path)).c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return DenialCause::unknown;
        return (a & FILE_ATTRIBUTE_READONLY) ? DenialCause::read_only : DenialCause::unknown;
    }

    std::string absolute(const std::string& path) override { return win::absolute_path(path); }

    // Win32 itself resolves ".." by the text of the path, so the lexical
    // absolute path is the system's own resolution here.
    std::string resolved(const std::string& path) override { return win::absolute_path(entry_of(path)); }

private:
    static std::string entry_of(const std::string& path) { return strip_trailing_separators(path, true); }
};

}  // namespace

std::shared_ptr<FileSystem> default_file_system() { return std::make_shared<WindowsFileSystem>(); }

}  // namespace quiva
