#include "platform/dir_listing.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

class FdCloser {
public:
    explicit FdCloser(int fd) : _fd(fd) {}
    ~FdCloser() {
        if (_fd >= 0) ::close(_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int _fd;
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

class LinuxDirListing : public DirListing {
public:
    ListOutcome list(const std::string& path,
                     const std::function<bool(const DirEntryInfo&)>& on_entry) override {
        int fd = ::open(path.c_str(), kOpenFlags);
        if (fd < 0 && errno == ENAMETOOLONG) fd = open_long_directory(path);
        if (fd < 0) return ListOutcome::failed;
        FdCloser closer(fd);
        alignas(8) char buffer[32768];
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
                DirEntryInfo entry;
                entry.name = std::string_view(name, std::strlen(name));
                if (d->d_type == DT_DIR) {
                    entry.is_dir = true;
                } else {
                    struct stat st;
                    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                    if (S_ISDIR(st.st_mode)) {
                        entry.is_dir = true;  // DT_UNKNOWN on file systems without types
                    } else {
                        entry.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
                    }
                }
                if (!on_entry(entry)) return ListOutcome::stopped;
            }
        }
    }
};

}  // namespace

std::shared_ptr<DirListing> default_dir_listing() { return std::make_shared<LinuxDirListing>(); }

}  // namespace quiva
