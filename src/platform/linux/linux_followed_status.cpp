/*
 * Reads type, size and identity of what a path finally leads to, using stat so that links are
 * followed; any failure, a dangling link included, gives no status.
 */
#include "platform/followed_status.h"

#include <sys/stat.h>

namespace quiva {

namespace {

class LinuxFollowedStatusReader : public FollowedStatusReader {
public:
    std::optional<FollowedStatus> read(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return std::nullopt;
        FollowedStatus status;
        status.is_directory = S_ISDIR(info.st_mode);
        // st_size is signed, and a negative value cast to unsigned would become a huge size.
        status.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        status.device = info.st_dev;
        status.inode = info.st_ino;
        status.links = static_cast<std::uint32_t>(info.st_nlink);
        return status;
    }
};

}  // namespace

std::shared_ptr<FollowedStatusReader> default_followed_status_reader() {
    return std::make_shared<LinuxFollowedStatusReader>();
}

}  // namespace quiva
