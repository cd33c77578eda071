// The kernel marks /proc/self/mounts with POLLPRI | POLLERR on every change
// of the mount table, so a change is seen at once and an idle watch costs
// nothing; an eventfd wakes the poll when the watch is stopped.

#include "platform/mount_watch.h"

#include "platform/linux/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quiva {
namespace {

class ProcMountsWatch : public MountWatch {
public:
    // Opening marks the current table as seen: only later changes wake the poll.
    ProcMountsWatch() : _mounts(::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC)) {}

    bool wait_for_change(std::stop_token stop) override {
        if (stop.stop_requested() || !_mounts.valid()) return false;
        const posix::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake.valid()) return false;
        const int wake_fd = wake.get();
        const std::stop_callback on_stop(stop, [wake_fd] {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wake_fd, &one, sizeof one);
        });
        pollfd fds[2] = {{_mounts.get(), POLLPRI, 0}, {wake_fd, POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || stop.stop_requested()) return false;
            if (fds[0].revents & (POLLPRI | POLLERR)) return true;
            if (fds[0].revents & POLLNVAL) return false;
        }
    }

private:
    posix::UniqueFd _mounts;
};

}  // namespace

std::shared_ptr<MountWatch> default_mount_watch() { return std::make_shared<ProcMountsWatch>(); }

}  // namespace quiva
