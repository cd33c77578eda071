#pragma once

#include "platform/storage_query.h"

namespace quiva {

// Solid-state and NVMe facts from sysfs: queue/rotational and the disk's transport.
class LinuxStorageQuery : public StorageQuery {
public:
    explicit LinuxStorageQuery(std::string root = "/") : _root(std::move(root)) {}
    bool is_system_drive(const std::string& drive) override { return drive == "/"; }
    std::optional<StorageFacts> query(const std::string& drive) override;

private:
    std::string _root;
};

}  // namespace quiva
