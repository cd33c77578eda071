#pragma once

#include "platform/file_system.h"

namespace quiva {

// POSIX file-system actions. A path is split into the folder that holds its
// entry, opened as the system resolves it, and the entry's name, which is
// acted on without following a final link ("link/" is the link). Tree walks
// act on entries through their folder's descriptor (openat/unlinkat/statx),
// never follow a symbolic link, never cross into another mount (mount IDs,
// so bind mounts count) and keep a bounded window of folders open.
class LinuxFileSystem : public FileSystem {
public:
    LinuxFileSystem() = default;
    // `after_removal` runs after each entry a tree removal unlinks below its
    // top, on the removing thread: tests change the tree at a set point.
    explicit LinuxFileSystem(std::function<void()> after_removal) : _after_removal(std::move(after_removal)) {}

    PathKind kind(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool is_link(const std::string& path) override;
    bool is_mount_point(const std::string& path) override;
    FsError remove_file(const std::string& path) override;
    FsError remove_file_unlocking_folder(const std::string& path) override;
    FsError make_owner_writable(const std::string& path) override;
    TreeRemoval remove_tree(const std::string& path, const TreeErrorHook& on_error, RemovalWatch* watch) override;
    void make_tree_writable(const std::string& path, std::stop_token stop) override;
    TreeRemoval force_remove_tree(const std::string& path, const TreeErrorHook& on_error,
                                  RemovalWatch* watch) override;
    std::optional<std::string> mount_point_below(const std::string& path) override;
    std::unique_ptr<ReachGuard> reach(const std::string& path) override;
    DenialCause denial_cause(const std::string& path) override;
    Outcome<std::string> absolute(const std::string& path) override;
    Outcome<std::string> resolved(const std::string& path) override;

private:
    std::function<void()> _after_removal;
};

}  // namespace quiva
