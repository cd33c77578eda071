/*
 * Removes a folder tree depth first with an explicit stack of listed folders instead of recursion.
 * The entry point opens the top folder, notes its identity, optionally makes the tree writable,
 * and then runs one Removal over it. Entries below the top are removed by path; the top goes
 * through a handle whose identity is compared with the one noted at the start. Failed steps are
 * passed to the caller's hook together with a way to repeat them, and without a hook the first
 * failure ends the walk. A stop request is looked at between entries and reported as its own kind
 * of error.
 */
#include "platform/windows/windows_tree_removal.h"

#include "platform/watched_removal.h"
#include "platform/windows/windows_fs_error.h"
#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_paths.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

namespace quiva::win {
namespace {

using Step = TreeStepFailure::Step;
using Repeat = std::function<FsError(const std::string&)>;

bool is_reparse_point(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Who a file is: its volume and its index there.
struct FileId {
    DWORD volume = 0;
    ULONGLONG index = 0;
    // Both parts must match, since an index is unique only within its volume.
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> file_id(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The entry itself (a final link not followed), shared with everyone.
UniqueHandle open_entry(const std::string& path, DWORD access) {
    // Backup semantics are required to open a folder at all. Sharing delete access lets the handle
    // held by remove_started_tree coexist with the one that removes the top.
    return UniqueHandle(CreateFileW(extended_path(path).c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Tells whether the path still leads to the folder the walk started on; false too when the path
// cannot be opened or identified.
bool names(const std::string& path, const FileId& started) {
    const UniqueHandle now = open_entry(path, FILE_READ_ATTRIBUTES);
    const std::optional<FileId> id = now ? file_id(now.get()) : std::nullopt;
    return id && *id == started;
}

// Clears the read-only attribute through the handle; failures are left to
// the removal that follows.
void clear_read_only(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return;
    if (!(basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) return;
    FILE_BASIC_INFO change{};  // zero times stay as they are
    change.FileAttributes = basic.FileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    SetFileInformationByHandle(handle, FileBasicInfo, &change, sizeof change);
}

// One folder on the walk's stack: its entries as listed once on entry, and the position of the
// next one to handle.
struct Frame {
    std::string path;
    std::vector<std::pair<std::string, DWORD>> entries;
    std::size_t next = 0;
};

// Fills the frame with names and attributes. Returns true only if the listing reached its end; a
// listing broken off halfway counts as failed.
bool list(const std::string& dir, Frame& frame) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(extended_pattern(dir).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return false;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        frame.entries.emplace_back(narrow(name), data.dwFileAttributes);
    } while (FindNextFileW(h, &data));
    // FindClose may overwrite the last error, so it is saved and put back for callers that build
    // their message from it.
    const DWORD end = GetLastError();
    FindClose(h);
    SetLastError(end);
    return end == ERROR_NO_MORE_FILES;
}

FsError stopped_at(const std::string& top) {
    FsError stopped;
    stopped.failed = true;
    stopped.cause = FsError::Cause::stopped;
    stopped.path = top;
    return stopped;
}

// Holds references to the caller's path, hook and callback, so these must outlive it. It is made
// for one run, after which result() and top_removed() tell how it went.
class Removal {
public:
    Removal(FileSystem& files, const std::string& top, FileId started, const TreeErrorHook& hook,
            RemovalWatch* watch, const std::function<void()>& after_removal)
        : _files(files), _top(top), _started(started), _hook(hook), _watch(watch), _after_removal(after_removal) {}

    // Removes the content depth first, then the top; false when a failure
    // without a hook or a stop ended the walk.
    bool run() {
        std::vector<Frame> stack;
        Frame first{_top, {}, 0};
        if (!list(_top, first)) {
            // When the hook takes the failure, the top is still tried, since the hook may have
            // dealt with the content.
            if (!fail(Step::list, _top, last_error(_top), list_again())) return false;
            return remove_top();
        }
        stack.push_back(std::move(first));
        while (!stack.empty()) {
            if (_watch.stopping()) return false;
            Frame& frame = stack.back();
            if (frame.next < frame.entries.size()) {
                // Name and attributes are copied and the position moves on first, so an entry is
                // not visited again even if its removal fails.
                const auto [name, attributes] = frame.entries[frame.next++];
                const std::string child = frame.path + "\\" + name;
                // A folder that is a reparse point, such as a junction, is removed as an entry and
                // not entered, so the walk does not reach into the link's target.
                if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || is_reparse_point(attributes)) {
                    if (!remove_entry(child)) return false;
                    continue;
                }
                Frame sub{child, {}, 0};
                if (list(child, sub)) {
                    // Pushing may move the frames and leave the reference frame dangling; the loop
                    // fetches it anew on its next round.
                    stack.push_back(std::move(sub));
                } else if (!fail(Step::list, child, last_error(child), list_again()) || !remove_folder(child)) {
                    return false;
                }
                continue;
            }
            // The path is copied because popping destroys the frame that holds it.
            const std::string done = frame.path;
            stack.pop_back();
            // An empty stack means the frame just finished was the top, which goes its own checked
            // way.
            if (!(stack.empty() ? remove_top() : remove_folder(done))) return false;
        }
        return true;
    }

    FsError result() const {
        // A stop takes precedence over a failure recorded earlier.
        if (_watch.stopped()) return stopped_at(_top);
        return _failed ? _error : FsError{};
    }
    bool top_removed() const { return _top_removed; }

private:
    // Called for entries below the top only; the top's removal is told through _top_removed.
    void went() {
        _watch.removed_one();
        if (_after_removal) _after_removal();
    }

    // Repeats clear the entry's read-only attribute first.
    bool remove_entry(const std::string& path) {
        FsError e = _files.remove_file(path);
        if (!e) {
            went();
            return true;
        }
        e.message += ": '" + path + "'";
        return fail(Step::remove_file, path, e, [this](const std::string& p) {
            _files.make_owner_writable(p);
            return _files.remove_file(p);
        });
    }

    bool remove_folder(const std::string& path) {
        // Works only on an empty folder, so when the hook leaves an entry in place, the parent
        // fails here as well and reaches the hook in turn.
        if (RemoveDirectoryW(extended_path(path).c_str())) {
            went();
            return true;
        }
        return fail(Step::remove_dir, path, last_error(path), [this](const std::string& p) {
            _files.make_owner_writable(p);
            return RemoveDirectoryW(extended_path(p).c_str()) ? FsError{} : last_error(p);
        });
    }

    // The top goes only through a handle that is the folder the walk started
    // on; one renamed away or replaced is left as it is, for the caller to tell.
    bool remove_top() {
        if (_watch.stopping()) return false;
        const FsError e = remove_started(false);
        if (!e) return true;
        return fail(Step::remove_dir, _top, e, [this](const std::string&) { return remove_started(true); });
    }

    FsError remove_started(bool clearing) {
        const UniqueHandle h = open_entry(_top, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
        if (!h) {
            const DWORD code = GetLastError();
            // A top that is already gone counts as no error, yet _top_removed stays false.
            return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? FsError{} : last_error(_top);
        }
        const std::optional<FileId> now = file_id(h.get());
        // Another entry now has this path, so it is left alone; success without _top_removed lets
        // the caller look into it.
        if (!now || !(*now == _started)) return {};
        if (clearing) clear_read_only(h.get());
        // Marks the folder for deletion; it disappears once the open handles to it are closed,
        // including the one held by remove_started_tree.
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (!SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition))
            return last_error(_top);
        _top_removed = true;
        return {};
    }

    // The repeat lists into a scratch frame, so it only tells whether listing works now; its
    // entries do not join the walk.
    Repeat list_again() const {
        return [](const std::string& p) {
            Frame scratch;
            return list(p, scratch) ? FsError{} : last_error(p);
        };
    }

    // Records a failed step; true when a hook took it and the walk goes on.
    bool fail(Step step, const std::string& path, FsError error, Repeat repeat) {
        error.path = path;
        // Each failure replaces the one before, so result() returns the latest.
        _error = error;
        _failed = true;
        if (!_hook) return false;
        _hook(TreeStepFailure{step, path, error, std::move(repeat)});
        return true;
    }

    FileSystem& _files;
    const std::string& _top;
    const FileId _started;
    const TreeErrorHook& _hook;
    WatchedRemoval _watch;
    const std::function<void()>& _after_removal;
    FsError _error;
    bool _failed = false;
    bool _top_removed = false;
};

}  // namespace

TreeRemoval remove_started_tree(FileSystem& files, const std::string& top, const TreeErrorHook& hook,
                                RemovalWatch* watch, bool forced, const std::function<void()>& after_removal) {
    TreeRemoval outcome;
    // Held for the whole removal, so that the folder's index cannot pass to
    // another entry before the top is checked against it.
    const UniqueHandle held = open_entry(top, FILE_READ_ATTRIBUTES);
    const std::optional<FileId> started = held ? file_id(held.get()) : std::nullopt;
    if (!started) {
        outcome.error = last_error(top);
        outcome.error.path = top;
        return outcome;
    }
    if (forced) {
        // Without a watch the empty token never reports a stop, which is why watch can be used
        // unchecked in the branch below.
        const std::stop_token stop = watch ? watch->stop : std::stop_token{};
        files.make_tree_writable(top, stop);
        if (stop.stop_requested()) {
            watch->stopped.store(true);
            outcome.error = stopped_at(top);
            return outcome;
        }
    }
    Removal removal(files, top, *started, hook, watch, after_removal);
    // The return value is not needed, as the removal object keeps the error and the state of the
    // top.
    removal.run();
    outcome.error = removal.result();
    outcome.top_removed = removal.top_removed();
    // Asked while the first handle is still open, so an equal identity can only mean the same
    // folder.
    if (!outcome.top_removed) outcome.path_moved = !names(top, *started);
    return outcome;
}

}  // namespace quiva::win
