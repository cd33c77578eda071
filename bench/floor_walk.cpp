// The floor of the scan benchmark: the least work that measures a tree the same
// way (one getdents64 pass per directory, fstatat relative to it for everything
// that is not a directory, symbolic links not followed), on N threads, with no
// tree, no progress and no names kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <dirent.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Walks a directory tree with a pool of equal workers and prints its bytes, directories and files.
// Each worker takes a path from pending, reads that directory through Dirent64, which has the
// layout of the kernel's getdents64 records, and puts the subfolders it found back. The mutex
// named lock guards pending, busy and the totals, while links_lock guards linked. Counts stay
// local to a worker until it ends, so main prints the totals only after joining the pool.
struct Dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

std::mutex lock;
std::condition_variable cv;
std::vector<std::string> pending;
int busy = 0;
std::uint64_t total_bytes = 0, total_dirs = 0, total_files = 0;
// Files with several links count once, as in the scan (rare: a lock is cheap enough).
std::mutex links_lock;
std::set<std::pair<dev_t, ino_t>> linked;

void walk() {
    std::uint64_t bytes = 0, dirs = 0, files = 0;
    alignas(8) char buf[32768];
    std::vector<std::string> found;
    for (;;) {
        std::string path;
        {
            std::unique_lock<std::mutex> l(lock);
            // An empty list alone does not mean the end, since a busy worker may still add
            // subfolders. The walk is over only when nothing is pending and nobody is busy.
            cv.wait(l, [] { return !pending.empty() || busy == 0; });
            if (pending.empty()) break;
            path = std::move(pending.back());
            pending.pop_back();
            ++busy;
        }
        ++dirs;
        found.clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            long n;
            while ((n = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
                for (long pos = 0; pos < n;) {
                    const auto* d = reinterpret_cast<const Dirent64*>(buf + pos);
                    pos += d->d_reclen;
                    const char* name = d->d_name;
                    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                    if (d->d_type == DT_DIR) {
                        found.push_back(path + "/" + name);
                        continue;
                    }
                    // Reached for non-directories and for file systems that leave d_type unknown,
                    // so the mode is checked for a directory again.
                    struct stat st;
                    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                    if (S_ISDIR(st.st_mode)) {
                        found.push_back(path + "/" + name);
                    } else {
                        ++files;
                        if (st.st_nlink > 1) {
                            std::lock_guard<std::mutex> l(links_lock);
                            // A further name of a known inode has already been counted as a file
                            // but adds no bytes: two links to a 10-byte file give 2 files and 10
                            // bytes.
                            if (!linked.insert({st.st_dev, st.st_ino}).second) continue;
                        }
                        bytes += static_cast<std::uint64_t>(st.st_size);
                    }
                }
            }
            ::close(fd);
        }
        {
            std::lock_guard<std::mutex> l(lock);
            // The subfolders go in before busy drops, under the same lock. Otherwise the other
            // workers could see an empty list with nobody busy and quit early.
            for (auto& f : found) pending.push_back(std::move(f));
            --busy;
        }
        cv.notify_all();
    }
    std::lock_guard<std::mutex> l(lock);
    total_bytes += bytes;
    total_dirs += dirs;
    total_files += files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "Usage: quiva-floor-walk PATH [THREADS]\n");
        return 2;
    }
    // Text that is not a number reads as 0 and becomes 1. The main thread walks too, so only
    // threads - 1 are started.
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    pending.push_back(argv[1]);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(walk);
    walk();
    for (auto& t : pool) t.join();
    std::printf("total: %llu bytes\ndirectories: %llu\nfiles: %llu\n", static_cast<unsigned long long>(total_bytes),
                static_cast<unsigned long long>(total_dirs), static_cast<unsigned long long>(total_files));
    return 0;
}
