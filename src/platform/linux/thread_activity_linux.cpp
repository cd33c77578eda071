#include "platform/thread_activity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quiva {

namespace {

class ProcThreadActivity : public ThreadActivityReader {
public:
    explicit ProcThreadActivity(std::string root) : _task_dir(std::move(root)) {
        if (_task_dir.empty() || _task_dir.back() != '/') _task_dir.push_back('/');
        _task_dir += "proc/self/task/";
    }

    ThreadActivity read(ThreadId thread) override {
        if (thread <= 0) return ThreadActivity::unknown;
        const std::string path = _task_dir + std::to_string(thread) + "/stat";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return ThreadActivity::unknown;
        char buffer[512];
        ssize_t n;
        do {
            n = ::read(fd, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        ::close(fd);
        if (n <= 0) return ThreadActivity::unknown;
        return thread_activity_from_stat(std::string(buffer, static_cast<std::size_t>(n)));
    }

private:
    std::string _task_dir;
};

}  // namespace

ThreadId current_thread_id() { return static_cast<ThreadId>(::syscall(SYS_gettid)); }

std::shared_ptr<ThreadActivityReader> default_thread_activity(const std::string& root) {
    return std::make_shared<ProcThreadActivity>(root);
}

}  // namespace quiva
