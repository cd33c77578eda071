#include "engines/fileops/file_operations.h"

#include "engines/fileops/file_operation_messages.h"
#include "engines/scan/format_size.h"
#include "platform/environment.h"
#include "platform/path_rules.h"

#include <exception>

namespace quiva {

namespace text = fileops_text;

namespace {

std::string what_of(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

OperationResult fail(const char* prefix, const std::string& error) { return {false, prefix + error}; }

}  // namespace

FileOperations::FileOperations(std::shared_ptr<FileSystem> file_system, std::shared_ptr<FileShell> shell)
    : _fs(std::move(file_system)), _shell(std::move(shell)) {}

OperationResult FileOperations::dispatch(const std::string& path, bool force) const {
    try {
        switch (_fs->kind(path)) {
            case PathKind::file: return delete_file(path, force);
            case PathKind::directory: return delete_folder(path, force);
            default: return {false, text::not_found};
        }
    } catch (...) {
        return fail(force ? text::force_delete_failed : text::delete_failed, what_of(std::current_exception()));
    }
}

OperationResult FileOperations::delete_path(const std::string& path) const { return dispatch(path, false); }

OperationResult FileOperations::force_delete(const std::string& path) const { return dispatch(path, true); }

OperationResult FileOperations::delete_file(const std::string& path, bool force) const {
    try {
        switch (_fs->kind(path)) {
            case PathKind::file: break;
            case PathKind::directory: return {false, text::is_a_folder};
            default: return {false, text::not_found};
        }
        // Clearing the attribute is best effort: only the removal decides, so
        // a forced delete never does worse than a plain one.
        if (force) _fs->make_owner_writable(path);
        FsError error = _fs->remove_file(path);
        if (!error) return {true, text::file_deleted};
        if (!error.permission) return fail(text::delete_failed, error.message);
        if (!force) return {false, text::permission_denied};
        return remove_file_once_more(path);
    } catch (...) {
        return fail(text::delete_failed, what_of(std::current_exception()));
    }
}

OperationResult FileOperations::remove_file_once_more(const std::string& path) const {
    try {
        _fs->make_owner_writable(path);
        FsError error = _fs->remove_file(path);
        if (!error) return {true, text::file_force_deleted};
        return fail(text::force_delete_failed, error.message);
    } catch (...) {
        return fail(text::force_delete_failed, what_of(std::current_exception()));
    }
}

OperationResult FileOperations::delete_folder(const std::string& path, bool force) const {
    try {
        if (_fs->kind(path) != PathKind::directory) return {false, text::not_a_folder};

        if (force) {
            auto hook = [this](const TreeStepFailure& step) { remove_readonly(step.repeat, step.path, step.error); };
            if (_fs->is_link(path)) {
                // A link to a folder goes as a link; the folder it names stays.
                if (FsError error = _fs->remove_file(path)) {
                    remove_readonly([this](const std::string& p) { return _fs->remove_file(p); }, path, error);
                }
            } else {
                _fs->make_tree_writable(path);
                _fs->remove_tree(path, hook);
            }
            return {true, text::folder_force_deleted};
        }

        FsError error = _fs->is_link(path) ? _fs->remove_file(path) : _fs->remove_tree(path, nullptr);
        if (!error) return {true, text::folder_deleted};
        if (error.permission) return {false, text::permission_denied};
        return fail(text::delete_failed, error.message);
    } catch (...) {
        return fail(text::delete_failed, what_of(std::current_exception()));
    }
}

void FileOperations::remove_readonly(const FailedOperation& func, const std::string& path,
                                     const FsError& /*excinfo*/) const {
    try {
        _fs->make_owner_writable(path);
        if (func) func(path);
    } catch (...) {
    }
}

OperationResult FileOperations::move_to_recycle_bin(const std::string& path) const {
    try {
        if (_fs->kind(path) == PathKind::missing) return {false, text::not_found};
        const std::string absolute = _fs->absolute(path);
        RecycleOutcome outcome = _shell->move_to_recycle_bin(absolute);
        switch (outcome.kind) {
            case RecycleOutcome::Kind::done: return {true, text::recycled};
            case RecycleOutcome::Kind::shell_code:
                if (outcome.code == 0) return {true, text::recycled};
                return fail(text::recycle_code_failed, std::to_string(outcome.code));
            case RecycleOutcome::Kind::failure: return fail(text::recycle_failed, outcome.error);
        }
        return fail(text::recycle_failed, "unknown result");
    } catch (...) {
        return fail(text::recycle_failed, what_of(std::current_exception()));
    }
}

bool FileOperations::is_system_path(const std::string& path) const {
    try {
        const std::string absolute = _fs->absolute(path);
#ifdef _WIN32
        return is_windows_system_path(absolute, absolute, process_environment());
#else
        return is_posix_system_path(absolute, "/");
#endif
    } catch (...) {
        return false;
    }
}

std::optional<ShellIcon> FileOperations::get_file_icon(const std::string& path) const {
    try {
        return _shell->small_icon(path);
    } catch (...) {
        return std::nullopt;
    }
}

std::string FileOperations::format_size(std::uint64_t size_bytes) { return quiva::format_size(size_bytes); }

}  // namespace quiva
