#include "platform/thread_activity.h"

#include "scan_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Reads `thread` until it shows `wanted`, for a generous while: a thread may
// need long to reach its state on a busy machine.
quiva::ThreadActivity seen_as(quiva::ThreadActivityReader& reader, const std::atomic<quiva::ThreadId>& thread,
                              quiva::ThreadActivity wanted) {
    quiva::ThreadActivity seen = quiva::ThreadActivity::unknown;
    for (int i = 0; i < 4000 && seen != wanted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = reader.read(thread.load());
    }
    return seen;
}

}  // namespace

TEST(ThreadActivityLinux, BusyWaitingOnALockAndBlockedInAFileSystemCall) {
    auto reader = quiva::default_thread_activity();
    EXPECT_EQ(reader->read(0), quiva::ThreadActivity::unknown);

    // Spinning: on a processor or ready for one.
    std::atomic<bool> spin{true};
    std::atomic<quiva::ThreadId> spinner_id{0};
    std::thread spinner([&] {
        spinner_id = quiva::current_thread_id();
        while (spin.load()) {
        }
    });
    EXPECT_EQ(seen_as(*reader, spinner_id, quiva::ThreadActivity::running), quiva::ThreadActivity::running);
    spin = false;
    spinner.join();
    EXPECT_EQ(reader->read(spinner_id.load()), quiva::ThreadActivity::unknown);  // ended

    // Asleep on a condition: a lock's wait, not the device's.
    std::mutex lock;
    std::condition_variable cv;
    bool release = false;
    std::atomic<quiva::ThreadId> sleeper_id{0};
    std::thread sleeper([&] {
        sleeper_id = quiva::current_thread_id();
        std::unique_lock<std::mutex> hold(lock);
        cv.wait(hold, [&] { return release; });
    });
    EXPECT_EQ(seen_as(*reader, sleeper_id, quiva::ThreadActivity::waiting), quiva::ThreadActivity::waiting);
    {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    cv.notify_all();
    sleeper.join();

    // Asleep inside open(): a FIFO opened for reading waits for a writer.
    scan_test::TempDir tmp;
    const std::string fifo = tmp.path + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<quiva::ThreadId> opener_id{0};
    std::thread opener([&] {
        opener_id = quiva::current_thread_id();
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    });
    EXPECT_EQ(seen_as(*reader, opener_id, quiva::ThreadActivity::blocked), quiva::ThreadActivity::blocked);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    opener.join();
    if (writer >= 0) ::close(writer);

    // A /proc that is not there says nothing.
    EXPECT_EQ(quiva::default_thread_activity("/nonexistent-quiva-root")->read(quiva::current_thread_id()),
              quiva::ThreadActivity::unknown);
}
