#include "engines/fileops/file_operations.h"

#include "engines/fileops/delete_refusal.h"
#include "engines/fileops/file_operation_messages.h"
#include "engines/scan/format_size.h"
#include "platform/environment.h"
#include "platform/native_paths.h"
#include "platform/path_rules.h"

#include <exception>
#include <vector>

namespace quiva {

namespace text = fileops_text;

namespace {

OperationResult fail(const char* prefix, const std::string& error) { return {false, prefix + error}; }

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The user's words for why a step failed.
std::string reason_of(const FsError& error) {
    switch (error.cause) {
        case FsError::Cause::mount_point: return quoted(error.path) + text::is_mount_point;
        case FsError::Cause::moved: return quoted(error.path) + text::moved_away;
        case FsError::Cause::stopped: return text::stopped;
        case FsError::Cause::system: break;
    }
    return error.message;
}

// The entry a path names: "link/" and "link//" are the link itself.
std::string entry_of(const std::string& path) { return strip_trailing_separators(path, native_path_rules()); }

bool names_by_relation(const std::string& path) { return ends_in_dot_component(path, native_path_rules()); }

// Repeats a failed step once; its failures come back as the result.
FsError repeat_once(const FailedOperation& func, const std::string& path, const FsError& first_failure) {
    if (!func) return first_failure;
    try {  // the step is the caller's own
        return func(path);
    } catch (const std::exception& e) {
        FsError error;
        error.failed = true;
        error.message = e.what();
        return error;
    }
}

// A tree removal that did not remove the folder it started on: the path
// renamed or replaced meanwhile, then `what` was left (may be empty).
OperationResult tree_left(const std::string& entry, const TreeRemoval& removal, const std::string& what,
                          const char* failure) {
    if (removal.path_moved) {
        const std::string moved = quoted(entry) + text::no_longer_the_folder;
        return fail(failure, what.empty() ? moved : moved + text::then + what);
    }
    if (!what.empty()) return fail(failure, what);
    return fail(failure, quoted(entry) + text::still_exists);
}

// What a forced tree removal could not remove, as the hook met it.
struct Leftovers {
    std::size_t count = 0;
    std::string first_reason;
};

}  // namespace

FileOperations::FileOperations(std::shared_ptr<FileSystem> file_system, std::shared_ptr<FileShell> shell,
                               EnvLookup env)
    : _fs(std::move(file_system)), _shell(std::move(shell)), _env(std::move(env)) {}

OperationResult FileOperations::dispatch(const std::string& path, bool force, RemovalWatch* watch) const {
    const char* failure = force ? text::force_delete_failed : text::delete_failed;
    const std::string entry = entry_of(path);
    if (entry.empty()) return {false, text::not_found};
    if (names_by_relation(entry)) return fail(failure, text::dot_component);
    // The user's own folders that refuse the way are opened for a forced
    // delete and locked again after it.
    const std::unique_ptr<ReachGuard> way = force ? _fs->reach(entry) : nullptr;
    if (!_fs->exists(entry)) return {false, text::not_found};
    // A link to a folder goes to the folder delete, which removes the link.
    if (_fs->kind(entry) == PathKind::directory) return delete_folder(entry, force, watch);
    return delete_file(entry, force);
}

OperationResult FileOperations::delete_path(const std::string& path, RemovalWatch* watch) const {
    return dispatch(path, false, watch);
}

OperationResult FileOperations::force_delete(const std::string& path, RemovalWatch* watch) const {
    return dispatch(path, true, watch);
}

OperationResult FileOperations::delete_file(const std::string& path, bool force) const {
    const std::string entry = entry_of(path);
    if (entry.empty()) return {false, text::not_found};
    const char* refusal = force ? text::force_delete_failed : text::delete_failed;
    if (names_by_relation(entry)) return fail(refusal, text::dot_component);
    if (_fs->kind(entry) == PathKind::directory) return {false, text::is_a_folder};
    if (!_fs->exists(entry)) return {false, text::not_found};
    if (auto refused = refuse_mount_point(entry, refusal)) return *refused;
    // Clearing the attribute is best effort: only the removal decides, so
    // a forced delete never does worse than a plain one.
    if (force) _fs->make_owner_writable(entry);
    FsError error = _fs->remove_file(entry);
    if (!error) return confirm_gone(entry, {true, text::file_deleted}, text::delete_failed);
    if (!error.permission) return fail(text::delete_failed, reason_of(error));
    if (!force) return {false, permission_advice(entry, error)};
    return remove_file_once_more(entry);
}

OperationResult FileOperations::remove_file_once_more(const std::string& entry) const {
    _fs->make_owner_writable(entry);
    // On POSIX the folder decides whether its entries may go.
    FsError error = _fs->remove_file_unlocking_folder(entry);
    if (!error) return confirm_gone(entry, {true, text::file_force_deleted}, text::force_delete_failed);
    return fail(text::force_delete_failed, reason_of(error));
}

OperationResult FileOperations::delete_folder(const std::string& path, bool force, RemovalWatch* watch) const {
    const std::string entry = entry_of(path);
    const char* refusal = force ? text::force_delete_failed : text::delete_failed;
    if (names_by_relation(entry)) return fail(refusal, text::dot_component);
    if (entry.empty() || _fs->kind(entry) != PathKind::directory) return {false, text::not_a_folder};
    if (auto refused = refuse_mount_point(entry, refusal)) return *refused;
    if (_fs->is_link(entry)) return remove_folder_link(entry, force);
    if (auto refused = refuse_place(entry, refusal)) return *refused;
    if (force) return force_remove_tree(entry, watch);

    // Judged, like the forced delete, on the folder the walk opened.
    const TreeRemoval removal = _fs->remove_tree(entry, nullptr, watch);
    const FsError& error = removal.error;
    if (error.cause == FsError::Cause::stopped) return {false, text::stopped};
    if (removal.top_removed) return confirm_gone(entry, {true, text::folder_deleted}, text::delete_failed);
    if (!removal.path_moved && error.permission && error.cause == FsError::Cause::system)
        return {false, permission_advice(error.path.empty() ? entry : error.path, error)};
    return tree_left(entry, removal, error ? reason_of(error) : std::string(), text::delete_failed);
}

// A link to a folder goes as a link; the folder it names stays.
OperationResult FileOperations::remove_folder_link(const std::string& entry, bool force) const {
    FsError error = _fs->remove_file(entry);
    if (!force) {
        if (!error) return confirm_gone(entry, {true, text::folder_deleted}, text::delete_failed);
        if (error.permission) return {false, permission_advice(entry, error)};
        return fail(text::delete_failed, reason_of(error));
    }
    if (error) error = repeat_writable([this](const std::string& p) { return _fs->remove_file_unlocking_folder(p); },
                                       entry, error);
    if (error) return fail(text::force_delete_failed, reason_of(error));
    return confirm_gone(entry, {true, text::folder_force_deleted}, text::force_delete_failed);
}

OperationResult FileOperations::force_remove_tree(const std::string& entry, RemovalWatch* watch) const {
    Leftovers left;
    auto hook = [&left](const TreeStepFailure& step) {
        FsError outcome = step.error;
        // The step's own repeat clears what stands in its way; a mount point
        // or a moved folder is never retried.
        if (step.error.cause == FsError::Cause::system) outcome = repeat_once(step.repeat, step.path, step.error);
        if (!outcome) return;
        if (left.first_reason.empty()) left.first_reason = reason_of(outcome);
        // A folder that could not be listed is counted when its removal fails.
        if (step.step != TreeStepFailure::Step::list || step.error.cause != FsError::Cause::system) ++left.count;
    };
    // Judged on the folder the removal opened, never on what the path names
    // afterwards: a renamed parent leaves the path empty and the tree whole.
    const TreeRemoval removal = _fs->force_remove_tree(entry, hook, watch);
    if (removal.error.cause == FsError::Cause::stopped) return {false, text::stopped};
    if (removal.top_removed) return confirm_gone(entry, {true, text::folder_force_deleted}, text::force_delete_failed);
    std::string what;
    if (left.count > 0) what = std::to_string(left.count) + text::items_left + left.first_reason;
    else if (removal.error) what = reason_of(removal.error);
    return tree_left(entry, removal, what, text::force_delete_failed);
}

FsError FileOperations::repeat_writable(const FailedOperation& func, const std::string& path,
                                        const FsError& first_failure) const {
    _fs->make_owner_writable(path);
    return repeat_once(func, path, first_failure);
}

void FileOperations::remove_readonly(const FailedOperation& func, const std::string& path,
                                     const FsError& first_failure) const {
    repeat_writable(func, path, first_failure);
}

OperationResult FileOperations::confirm_gone(const std::string& entry, OperationResult done,
                                             const char* failure) const {
    if (_fs->exists(entry)) return fail(failure, quoted(entry) + text::still_exists);
    return done;
}

std::optional<OperationResult> FileOperations::refuse_place(const std::string& entry, const char* failure) const {
    if (auto reason = deletion_refusal(entry)) return fail(failure, *reason);
    return std::nullopt;
}

std::optional<std::string> FileOperations::deletion_refusal(const std::string& path) const {
    const std::string entry = entry_of(path);
    if (entry.empty()) return std::nullopt;
    // A link is removed as a link: the place it names is never touched.
    if (_fs->is_link(entry)) return std::nullopt;
    const Outcome<std::string> made_absolute = _fs->absolute(entry);
    // Without the current folder nothing can be judged, so nothing is done.
    if (!made_absolute) return made_absolute.error();
    const std::string& absolute = *made_absolute;
    if (_fs->is_mount_point(entry)) return quoted(absolute) + text::refused_root;
    // Both as written and as the system resolves them, so a link on the way
    // (/home -> /var/home) hides neither the home nor the entry. An
    // unresolvable home or entry leaves the forms as written.
    const std::string home = _env ? _env(home_variable()).value_or("") : "";
    std::vector<std::string> homes{home};
    std::vector<std::string> forms{absolute};
    const Outcome<std::string> real_home = home.empty() ? Outcome<std::string>(home) : _fs->resolved(home);
    if (real_home) {
        if (!home.empty()) homes.push_back(*real_home);
        if (Outcome<std::string> real = _fs->resolved(entry)) forms.push_back(*real);
    }
    for (const std::string& form : forms)
        for (const std::string& h : homes)
            if (auto place = refused_place(form, native_path_rules(), h, _env)) return quoted(absolute) + refusal_reason(*place);
    return std::nullopt;
}

std::string FileOperations::permission_advice(const std::string& blocked, const FsError& error) const {
    const DenialCause cause = error.denial != DenialCause::unknown ? error.denial : _fs->denial_cause(blocked);
    switch (cause) {
        case DenialCause::read_only: return text::permission_denied;
        case DenialCause::other_owner: return text::permission_prefix + quoted(blocked) + text::owned_by_other;
        case DenialCause::immutable: return text::permission_prefix + quoted(blocked) + text::immutable_entry;
        case DenialCause::unknown: break;
    }
    return text::permission_prefix + error.message;
}

std::optional<OperationResult> FileOperations::refuse_mount_point(const std::string& entry,
                                                                  const char* failure) const {
    if (!_fs->is_mount_point(entry)) return std::nullopt;
    return fail(failure, quoted(entry) + text::is_mount_point);
}

OperationResult FileOperations::move_to_recycle_bin(const std::string& path) const {
    const std::string entry = entry_of(path);
    if (entry.empty()) return {false, text::not_found};
    if (names_by_relation(entry)) return fail(text::recycle_failed, text::dot_component);
    if (!_fs->exists(entry)) return {false, text::not_found};
    if (auto refused = refuse_mount_point(entry, text::recycle_failed)) return *refused;
    if (auto refused = refuse_place(entry, text::recycle_failed)) return *refused;
    // The trash would carry a mounted file system along, and emptying
    // it would delete that file system's files.
    if (_fs->kind(entry) == PathKind::directory)
        if (auto mount = _fs->mount_point_below(entry))
            return fail(text::recycle_failed, quoted(*mount) + text::is_mount_point);
    const Outcome<std::string> target = _fs->resolved(entry);
    if (!target) return fail(text::recycle_failed, target.error());
    RecycleOutcome outcome = _shell->move_to_recycle_bin(*target);
    switch (outcome.kind) {
        case RecycleOutcome::Kind::done: break;
        case RecycleOutcome::Kind::shell_code:
            if (outcome.code == 0) break;
            return fail(text::recycle_code_failed, std::to_string(outcome.code));
        case RecycleOutcome::Kind::failure: return fail(text::recycle_failed, outcome.error);
    }
    return confirm_gone(*target, {true, text::recycled}, text::recycle_failed);
}

bool FileOperations::is_system_path(const std::string& path) const {
    const Outcome<std::string> absolute = _fs->absolute(path);
    return absolute && is_native_system_path(*absolute, _env);
}

std::optional<ShellIcon> FileOperations::get_file_icon(const std::string& path) const {
    return _shell->small_icon(path);
}

std::string FileOperations::format_size(std::uint64_t size_bytes) { return quiva::format_size(size_bytes); }

}  // namespace quiva
