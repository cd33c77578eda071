// The mount watch on this machine: a mount made after the watch began wakes
// it, and a stop ends a wait with no change.
#include "platform/mount_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int kCannotMount = 77;

bool write_text(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In a child with mount and user namespaces of its own, so the mount touches
// nothing outside it: 0 when the watch saw the mount, kCannotMount when the
// system allows no such namespace.
int watch_a_mount_in_a_child(const std::string& mount_point) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);  // a watch that misses the change must not hang the test
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kCannotMount);
        if (!write_text("/proc/self/setgroups", "deny") || !write_text("/proc/self/uid_map", "0 " + uid + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + gid + " 1"))
            ::_exit(kCannotMount);
        const auto watch = quiva::default_mount_watch();
        if (::mount("none", mount_point.c_str(), "tmpfs", 0, nullptr) != 0) ::_exit(kCannotMount);
        std::stop_source stop;
        ::_exit(watch->wait_for_change(stop.get_token()) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(MountWatchLinux, AMountWakesTheWatch) {
    const auto dir = std::filesystem::temp_directory_path() / ("quiva-mount-watch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const int outcome = watch_a_mount_in_a_child(dir.string());
    std::filesystem::remove(dir);
    if (outcome == kCannotMount) GTEST_SKIP() << "no user namespaces here: a mount cannot be made without root";
    EXPECT_EQ(outcome, 0);
}

TEST(MountWatchLinux, AStopEndsAWaitWithNoChange) {
    const auto watch = quiva::default_mount_watch();
    std::stop_source stop;
    bool changed = true;
    std::thread waiter([&] { changed = watch->wait_for_change(stop.get_token()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // mostly inside poll() by then
    stop.request_stop();
    waiter.join();
    EXPECT_FALSE(changed);
    // A stopped watch answers at once.
    EXPECT_FALSE(watch->wait_for_change(stop.get_token()));
}
