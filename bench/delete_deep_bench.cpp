// Deletes a chain of nested folders the way the disk page does and reports
// the wall time and the process's peak resident memory, which the chain
// itself (built before, through openat) hardly adds to.
#include "engines/fileops/file_operations.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The high-water mark of this program's own pages: getrusage's maximum
// would carry over the pages of whatever forked it.
long peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = -1;
    while (status >> key)
        if (key == "VmHWM:" && status >> kib) break;
    return kib;
}

// User and system processor seconds: on a busy machine, steadier than wall time.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

bool make_chain(const std::string& top, long levels) {
    if (mkdir(top.c_str(), 0755) != 0) return false;
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (long i = 0; fd >= 0 && i < levels; ++i) {
        const int next = mkdirat(fd, "d", 0755) == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(fd);
        fd = next;
    }
    if (fd < 0) return false;
    const int leaf = openat(fd, "leaf", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (leaf >= 0) close(leaf);
    close(fd);
    return leaf >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quiva-delete-deep FOLDER LEVELS [--force]\n");
        return 2;
    }
    const std::string top = std::string(argv[1]) + "/chain";
    const long levels = std::strtol(argv[2], nullptr, 10);
    const bool force = argc > 3 && std::strcmp(argv[3], "--force") == 0;
    if (!make_chain(top, levels)) {
        std::fprintf(stderr, "cannot make the chain in %s: %s\n", top.c_str(), std::strerror(errno));
        return 1;
    }
    const long before = peak_kib();
    const double cpu_before = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const quiva::FileOperations ops;
    const quiva::OperationResult result = force ? ops.force_delete(top) : ops.delete_path(top);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("levels: %ld\nmode: %s\nresult: %s\nseconds: %.3f\ncpu_seconds: %.3f\npeak_kib_before: %ld\n"
                "peak_kib: %ld\n",
                levels, force ? "force_delete" : "delete", result.second.c_str(), seconds, cpu_seconds() - cpu_before,
                before, peak_kib());
    return result.first ? 0 : 1;
}
