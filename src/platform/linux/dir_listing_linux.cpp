#include "platform/dir_listing.h"

#include "platform/linux/entry_identity.h"
#include "platform/linux/unique_fd.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quiva {

namespace {

// The record getdents64 fills; glibc before 2.30 declares no wrapper.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

// Opens a directory whose path is longer than the kernel takes in one call
// (deep trees): the path is opened piece by piece, each piece relative to the
// directory before it.
int open_long_directory(const std::string& path) {
    constexpr std::size_t kPiece = 3000;
    int dir_fd = AT_FDCWD;
    std::size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        dir_fd = ::open("/", kOpenFlags);
        pos = 1;
        if (dir_fd < 0) return -1;
    }
    while (pos < path.size()) {
        std::size_t end = path.size();
        if (end - pos > kPiece) {
            end = path.rfind('/', pos + kPiece);
            if (end == std::string::npos || end <= pos) {
                if (dir_fd != AT_FDCWD) ::close(dir_fd);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const std::string piece = path.substr(pos, end - pos);
        const int next = ::openat(dir_fd, piece.empty() ? "." : piece.c_str(), kOpenFlags);
        if (dir_fd != AT_FDCWD) ::close(dir_fd);
        if (next < 0) return -1;
        dir_fd = next;
        pos = end;
        while (pos < path.size() && path[pos] == '/') ++pos;
    }
    return dir_fd == AT_FDCWD ? ::open(".", kOpenFlags) : dir_fd;
}

int open_path(const std::string& path) {
    int fd = ::open(path.c_str(), kOpenFlags);
    if (fd < 0 && errno == ENAMETOOLONG) fd = open_long_directory(path);
    return fd;
}

// Where `name` in `dir_fd` (or `dir_fd` itself for an empty name) lives, read
// without following a link or triggering an automount, with its own length and
// allocated space.
FolderIdentity read_identity(int dir_fd, const char* name) {
    const std::optional<posix::EntryId> entry = posix::entry_id(dir_fd, name);
    return entry ? posix::folder_identity(*entry) : FolderIdentity{};
}

// Reads one entry's status into `entry`; false when it cannot be read (the entry is skipped).
bool read_entry(int fd, const LinuxDirent64& d, DirEntryInfo& entry) {
    const char* name = d.d_name;
    entry = DirEntryInfo{};
    entry.name = std::string_view(name, std::strlen(name));
    if (d.d_type == DT_DIR) {
        entry.is_dir = true;
    } else {
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            entry.is_dir = true;  // DT_UNKNOWN on file systems without types
        } else {
            entry.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
            entry.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
            entry.device = st.st_dev;
            entry.inode = st.st_ino;
            entry.links = static_cast<std::uint32_t>(st.st_nlink);
            entry.regular = S_ISREG(st.st_mode);
        }
    }
    if (entry.is_dir) entry.folder = read_identity(fd, name);
    return true;
}

ListOutcome list_fd(int fd, const DirEntryCallback& on_entry) {
    alignas(8) char buffer[32768];
    // Status calls first, then the callbacks, a batch at a time: what the
    // callbacks touch stays warm instead of being fetched again after every call.
    constexpr int kBatch = 64;
    DirEntryInfo batch[kBatch];
    int held = 0;
    auto hand_over = [&] {
        for (int i = 0; i < held; ++i) {
            if (!on_entry(batch[i])) return false;
        }
        held = 0;
        return true;
    };
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n == 0) return ListOutcome::complete;
        if (n < 0) {
            if (errno == EINTR) continue;
            return ListOutcome::failed;
        }
        for (long pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + pos);
            pos += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            if (!read_entry(fd, *d, batch[held])) continue;
            if (++held == kBatch && !hand_over()) return ListOutcome::stopped;
        }
        // Names point into the buffer: handed over before it is read again.
        if (!hand_over()) return ListOutcome::stopped;
    }
}

// An entry name as the system calls take it; names hold no NUL, and a short
// copy keeps the call free of the heap.
class ShortName {
public:
    explicit ShortName(std::string_view name) {
        if (name.size() < sizeof _buffer) {
            std::memcpy(_buffer, name.data(), name.size());
            _buffer[name.size()] = 0;
        } else {
            _long.assign(name);
        }
    }
    const char* get() const { return _long.empty() ? _buffer : _long.c_str(); }

private:
    char _buffer[256];
    std::string _long;
};

class LinuxDirListing : public DirListing {
public:
    ListOutcome list(const std::string& path, const DirEntryCallback& on_entry) override {
        const int fd = open_path(path);
        if (fd < 0) return ListOutcome::failed;
        const posix::UniqueFd closer(fd);
        return list_fd(fd, on_entry);
    }

    Handle open_root(const std::string& path, FolderIdentity& identity, std::string& error) override {
        identity = {};
        error.clear();
        const int fd = open_path(path);
        if (fd < 0) {
            error = std::strerror(errno);
            return kNoHandle;
        }
        identity = read_identity(fd, "");
        return fd;
    }

    Handle open_child(Handle parent, std::string_view name) override {
        const ShortName c_name(name);
        const int fd = ::openat(static_cast<int>(parent), c_name.get(), kOpenFlags | O_NOFOLLOW);
        return fd < 0 ? kNoHandle : fd;
    }

    Handle open_child_in_mount(Handle parent, std::string_view name, bool& checked) override {
        // The kernel refuses the mount crossing during the open itself, which
        // saves a status call per folder; kernels before 5.6 (or filters that
        // refuse the call) leave the check to identify().
        checked = false;
        if (!_openat2_missing.load(std::memory_order_relaxed)) {
            const ShortName c_name(name);
            open_how how{};
            how.flags = kOpenFlags | O_NOFOLLOW;
            how.resolve = RESOLVE_NO_XDEV;
            const long fd = ::syscall(SYS_openat2, static_cast<int>(parent), c_name.get(), &how, sizeof how);
            if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
                checked = true;
                return fd < 0 ? kNoHandle : static_cast<Handle>(fd);
            }
            if (errno == ENOSYS) _openat2_missing.store(true, std::memory_order_relaxed);
        }
        return open_child(parent, name);
    }

    ListOutcome list_open(Handle dir, const DirEntryCallback& on_entry) override {
        return list_fd(static_cast<int>(dir), on_entry);
    }

    FolderIdentity identify(Handle dir) override { return read_identity(static_cast<int>(dir), ""); }

    void close(Handle dir) override {
        if (dir >= 0) ::close(static_cast<int>(dir));
    }

private:
    std::atomic<bool> _openat2_missing{false};
};

}  // namespace

std::shared_ptr<DirListing> default_dir_listing() { return std::make_shared<LinuxDirListing>(); }

}  // namespace quiva
