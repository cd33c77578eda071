#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quiva {

// A path's status with symbolic links followed to their final target.
struct FollowedStatus {
    bool is_directory = false;
    std::uint64_t size = 0;
    // The target's identity where the system gives it: a file with several
    // hard links is one file.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t links = 1;
};

class FollowedStatusReader {
public:
    virtual ~FollowedStatusReader() = default;
    // Absent when the target cannot be read (dangling link, link loop, no access).
    virtual std::optional<FollowedStatus> read(const std::string& path) = 0;
};

// The backend of this platform.
std::shared_ptr<FollowedStatusReader> default_followed_status_reader();

}  // namespace quiva
