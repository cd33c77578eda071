#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quiva {

// Paths are byte strings on every call: a name that is not valid UTF-8 is
// handled by its exact bytes.

// The outcome of one file-system action; empty message means success.
struct FsError {
    bool failed = false;
    bool permission = false;  // access denied or operation not permitted
    std::string message;      // the operating system's own description

    explicit operator bool() const { return failed; }
};

enum class PathKind { missing, file, directory, other };

// One step of a tree removal that failed. `repeat` performs the same step on
// the same entry again; it stays bound to the folder the walker was in, so a
// parent renamed meanwhile cannot redirect it.
struct TreeStepFailure {
    enum class Step { list, remove_file, remove_dir } step = Step::list;
    std::string path;
    FsError error;
    std::function<FsError(const std::string& path)> repeat;
};

// Called for each failing step of a tree removal; the walk then goes on with
// the next entry. Without a hook the first failure ends the walk.
using TreeErrorHook = std::function<void(const TreeStepFailure&)>;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // What the path names, symbolic links followed (a dangling link is missing).
    virtual PathKind kind(const std::string& path) = 0;
    // True when the path itself is a symbolic link (or a junction on Windows).
    virtual bool is_link(const std::string& path) = 0;
    // Removes a file or a symbolic link; never touches a link's target.
    virtual FsError remove_file(const std::string& path) = 0;
    // Gives the path's owner write permission (clears the read-only attribute).
    // A symbolic link is left alone: it has no permission of its own.
    virtual FsError make_owner_writable(const std::string& path) = 0;
    // Removes the tree depth first, each folder's entries in listing order, a
    // folder after its content; symbolic links inside are removed as links.
    virtual FsError remove_tree(const std::string& path, const TreeErrorHook& on_error) = 0;
    // Walks the tree top-down without following links and, in each folder it
    // can list, makes every subfolder and then every file owner-writable.
    // Failures are ignored; the top folder itself is not changed.
    virtual void make_tree_writable(const std::string& path) = 0;
    // The path made absolute against the current folder and normalised.
    virtual std::string absolute(const std::string& path) = 0;
};

std::shared_ptr<FileSystem> default_file_system();

}  // namespace quiva
