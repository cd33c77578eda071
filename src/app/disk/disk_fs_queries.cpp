/*
 * Answers questions about a single path with one or two filesystem calls each. Filesystem errors
 * go into a local error code, so a failed query comes back as an absent value or false, not as an
 * exception.
 */
#include "app/disk/disk_fs_queries.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace quiva {

std::optional<std::int64_t> modification_time(const std::string& path) {
    std::error_code ec;
    const auto stamp = fs::last_write_time(fs::path(path), ec);
    if (ec) return std::nullopt;
    // The file clock's epoch depends on the library, so the stamp is moved to the system clock
    // before its seconds are counted.
    const auto system = std::chrono::file_clock::to_sys(stamp);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

bool is_existing_directory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

bool path_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

bool entry_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(fs::path(path), ec));
}

std::optional<std::uint64_t> existing_file_size(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(path), ec);
    if (ec || !fs::exists(status)) return std::nullopt;
    // Only a regular file is asked for its size; a folder stops here with 0.
    if (!fs::is_regular_file(status)) return 0;
    const std::uintmax_t size = fs::file_size(fs::path(path), ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

}  // namespace quiva
