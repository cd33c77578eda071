#pragma once

#include "platform/file_system.h"

namespace quiva {

// POSIX file-system actions. Tree walks hold each folder open and act on its
// entries through that folder's descriptor (openat/unlinkat/fstatat), never
// following a symbolic link, so names are exact bytes and a link swapped in
// during a walk cannot redirect a removal.
class LinuxFileSystem : public FileSystem {
public:
    PathKind kind(const std::string& path) override;
    bool is_link(const std::string& path) override;
    FsError remove_file(const std::string& path) override;
    FsError make_owner_writable(const std::string& path) override;
    FsError remove_tree(const std::string& path, const TreeErrorHook& on_error) override;
    void make_tree_writable(const std::string& path) override;
    std::string absolute(const std::string& path) override;
};

}  // namespace quiva
