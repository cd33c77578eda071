#include "platform/linux/linux_file_system.h"
#include "platform/linux/path_parent.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace quiva {
namespace {

// Folders given search permission on the way to an entry, with their modes
// before; given back in reverse order.
class FolderUnlocks : public ReachGuard {
public:
    ~FolderUnlocks() override {
        for (auto it = _changed.rbegin(); it != _changed.rend(); ++it) posix::fchmod_folder(it->first.get(), it->second);
    }

    // Opens up the folder `dir_fd` when it is this user's and refuses search.
    bool unlock(int dir_fd) {
        struct stat st {};
        if (fstat(dir_fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & S_IXUSR)) return false;
        posix::UniqueFd kept(dup(dir_fd));
        if (!kept.valid() || posix::fchmod_folder(dir_fd, (st.st_mode & 07777) | S_IXUSR) != 0) return false;
        _changed.emplace_back(std::move(kept), st.st_mode & 07777);
        return true;
    }

    bool empty() const { return _changed.empty(); }

private:
    std::vector<std::pair<posix::UniqueFd, mode_t>> _changed;
};

}  // namespace

std::unique_ptr<ReachGuard> LinuxFileSystem::reach(const std::string& path) {
    const std::optional<posix::EntryParts> parts = posix::split_entry(path);
    if (!parts || parts->name.empty()) return nullptr;
    auto unlocks = std::make_unique<FolderUnlocks>();
    const posix::UniqueFd holder =
        posix::open_by_components(parts->folder, [&](int dir_fd) { return unlocks->unlock(dir_fd); });
    struct stat st {};
    if (holder.valid() && fstatat(holder.get(), parts->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == EACCES)
        unlocks->unlock(holder.get());
    if (unlocks->empty()) return nullptr;
    return unlocks;
}

}  // namespace quiva
