#include "platform/thread_activity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quiva {

namespace {

// The calls a listing thread makes on the file system. A wait inside one of
// them is the device's (a disk read, a network file system's reply, whichever
// sleep state the file system uses); a wait anywhere else is a lock's.
std::vector<long> file_system_calls() {
    std::vector<long> calls;
#ifdef SYS_openat
    calls.push_back(SYS_openat);
#endif
#ifdef SYS_open
    calls.push_back(SYS_open);
#endif
#ifdef SYS_getdents64
    calls.push_back(SYS_getdents64);
#endif
#ifdef SYS_newfstatat
    calls.push_back(SYS_newfstatat);
#endif
#ifdef SYS_fstatat64
    calls.push_back(SYS_fstatat64);
#endif
#ifdef SYS_statx
    calls.push_back(SYS_statx);
#endif
#ifdef SYS_fstat
    calls.push_back(SYS_fstat);
#endif
#ifdef SYS_close
    calls.push_back(SYS_close);
#endif
    return calls;
}

// The first bytes of a /proc file (its first line is all that is read); empty on failure.
std::string read_small_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[256];
    ssize_t n;
    do {
        n = ::read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

class ProcThreadActivity : public ThreadActivityReader {
public:
    explicit ProcThreadActivity(std::string root) : _task_dir(std::move(root)), _file_calls(file_system_calls()) {
        if (_task_dir.empty() || _task_dir.back() != '/') _task_dir.push_back('/');
        _stat_path = _task_dir + "proc/stat";
        _task_dir += "proc/self/task/";
    }

    ThreadActivity read(ThreadId thread) override {
        if (thread <= 0) return ThreadActivity::unknown;
        const std::string path = _task_dir + std::to_string(thread) + "/syscall";
        const std::string text = read_small_file(path);
        if (text.empty()) return ThreadActivity::unknown;
        return thread_activity_from_syscall(text, _file_calls);
    }

    double idle_share() override {
        std::string now = read_small_file(_stat_path);
        const double share = idle_share_between(_last_stat, now);
        _last_stat = std::move(now);
        return share;
    }

private:
    std::string _task_dir;
    std::string _stat_path;
    std::string _last_stat;
    std::vector<long> _file_calls;
};

}  // namespace

ThreadId current_thread_id() { return static_cast<ThreadId>(::syscall(SYS_gettid)); }

std::shared_ptr<ThreadActivityReader> default_thread_activity(const std::string& root) {
    return std::make_shared<ProcThreadActivity>(root);
}

}  // namespace quiva
