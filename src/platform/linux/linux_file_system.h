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
    PathKind kind(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool is_link(const std::string& path) override;
    bool is_mount_point(const std::string& path) override;
    FsError remove_file(const std::string& path) override;
    FsError remove_file_unlocking_folder(const std::string& path) override;
    FsError make_owner_writable(const std::string& path) override;
    FsError remove_tree(const std::string& path, const TreeErrorHook& on_error, RemovalWatch* watch) override;
    void make_tree_writable(const std::string& path, std::stop_token stop) override;
    DenialCause denial_cause(const std::string& path) override;
    std::string absolute(const std::string& path) override;
    std::string resolved(const std::string& path) override;
};

}  // namespace quiva
