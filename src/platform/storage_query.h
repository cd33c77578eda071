#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quiva {

// What a storage device says about itself.
struct StorageFacts {
    bool solid_state = false;  // no seek penalty (Windows) / not rotational (Linux)
    bool nvme = false;         // attached over NVMe
};

class StorageQuery {
public:
    virtual ~StorageQuery() = default;
    // Whether a drive text of the statistics facility names the system drive
    // (a "C:" root on Windows, "/" on Linux).
    virtual bool is_system_drive(const std::string& drive) = 0;
    // The facts of the device that holds the drive; nothing when it cannot be asked.
    virtual std::optional<StorageFacts> query(const std::string& drive) = 0;
};

std::shared_ptr<StorageQuery> default_storage_query();

}  // namespace quiva
