#pragma once

#include "platform/environment.h"
#include "platform/file_shell.h"
#include "platform/file_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quiva {

// Success flag and the Chinese message shown to the user.
using OperationResult = std::pair<bool, std::string>;

// A failed step handed to remove_readonly: repeating it on a path.
using FailedOperation = std::function<FsError(const std::string& path)>;

// Delete, force delete and recycle one path. Every operation returning an
// OperationResult reports its failures in it. Paths are exact bytes.
//
// Before acting, a path loses its trailing separators ("link/" is the link)
// and is refused when empty, when its last component is "." or "..", or when
// it is a mount point, a root, the user's home (or a folder holding it) or
// a system folder itself; existence is that of the entry itself, so a
// dangling link, a FIFO or a socket can be deleted. Success is reported only
// when the entry is really gone afterwards; a folder delete is judged on the
// folder it opened, so a path renamed or replaced meanwhile never passes for it.
//
// A folder delete given a RemovalWatch can be followed and stopped from
// another thread; a stopped one returns (false, "删除已停止").
class FileOperations {
public:
    // `env` gives the user's home ($HOME, %USERPROFILE%) and the Windows
    // system folders.
    explicit FileOperations(std::shared_ptr<FileSystem> file_system = default_file_system(),
                            std::shared_ptr<FileShell> shell = default_file_shell(),
                            EnvLookup env = process_environment());

    // `delete` in the original naming; renamed because delete is a C++ keyword.
    OperationResult delete_path(const std::string& path, RemovalWatch* watch = nullptr) const;
    OperationResult force_delete(const std::string& path, RemovalWatch* watch = nullptr) const;
    OperationResult delete_file(const std::string& path, bool force = false) const;
    OperationResult delete_folder(const std::string& path, bool force = false, RemovalWatch* watch = nullptr) const;
    // Why no delete or recycle-bin move may take this path (a root or mount
    // point, the user's home, a system folder), as the message to show, or
    // the system's own text when the path cannot be made absolute; absent
    // when it may be asked about.
    std::optional<std::string> deletion_refusal(const std::string& path) const;
    // Trashes the entry the path names as the system resolves it (links and
    // ".." in its folder part followed, never lexically). A folder holding a
    // mount point is refused, as a mount point itself is: the trash would
    // carry the mounted file system along.
    OperationResult move_to_recycle_bin(const std::string& path) const;

    // Makes `path` owner-writable (on POSIX only a folder changes: see
    // FileSystem::make_owner_writable), then repeats `func` on it once; both
    // failures are ignored, as is `first_failure`. A forced tree removal instead
    // repeats each failed step through the step's own repeat, which clears
    // the way through the folder it is bound to, never through a path.
    void remove_readonly(const FailedOperation& func, const std::string& path, const FsError& first_failure) const;

    // True for the operating system's own top folders themselves (see path_rules.h).
    bool is_system_path(const std::string& path) const;
    // The shell's small icon for the path; absent where the shell has none (Linux).
    std::optional<ShellIcon> get_file_icon(const std::string& path) const;
    static std::string format_size(std::uint64_t size_bytes);

private:
    OperationResult dispatch(const std::string& path, bool force, RemovalWatch* watch) const;
    OperationResult remove_file_once_more(const std::string& entry) const;
    OperationResult remove_folder_link(const std::string& entry, bool force) const;
    OperationResult force_remove_tree(const std::string& entry, RemovalWatch* watch) const;
    // What a plain delete refused by the system tells the user: to try the
    // forced delete only where it can get past the refusal.
    std::string permission_advice(const std::string& blocked, const FsError& error) const;
    // remove_readonly's work, returning how the repeat ended.
    FsError repeat_writable(const FailedOperation& func, const std::string& path, const FsError& first_failure) const;
    // `done` when the entry is gone, else a failure saying it is still there.
    OperationResult confirm_gone(const std::string& entry, OperationResult done, const char* failure) const;
    // A failure when the entry is a mount point.
    std::optional<OperationResult> refuse_mount_point(const std::string& entry, const char* failure) const;
    // A failure when the entry is a place no delete may take.
    std::optional<OperationResult> refuse_place(const std::string& entry, const char* failure) const;

    std::shared_ptr<FileSystem> _fs;
    std::shared_ptr<FileShell> _shell;
    EnvLookup _env;
};

}  // namespace quiva
