#include "platform/thread_activity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

TEST(ThreadActivityLinux, RunningWaitingAndEndedThreadsOfThisProcess) {
    auto reader = quiva::default_thread_activity();
    EXPECT_EQ(reader->read(quiva::current_thread_id()), quiva::ThreadActivity::running);
    EXPECT_EQ(reader->read(0), quiva::ThreadActivity::unknown);

    std::mutex lock;
    std::condition_variable cv;
    bool release = false;
    std::atomic<quiva::ThreadId> id{0};
    std::thread sleeper([&] {
        id = quiva::current_thread_id();
        std::unique_lock<std::mutex> hold(lock);
        cv.wait(hold, [&] { return release; });
    });
    // Generous: the thread may need a while to reach its wait on a busy machine.
    quiva::ThreadActivity seen = quiva::ThreadActivity::unknown;
    for (int i = 0; i < 2000 && seen != quiva::ThreadActivity::waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = reader->read(id.load());
    }
    EXPECT_EQ(seen, quiva::ThreadActivity::waiting);
    {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    cv.notify_all();
    sleeper.join();
    EXPECT_EQ(reader->read(id.load()), quiva::ThreadActivity::unknown);  // ended

    // A /proc that is not there says nothing.
    EXPECT_EQ(quiva::default_thread_activity("/nonexistent-quiva-root")->read(quiva::current_thread_id()),
              quiva::ThreadActivity::unknown);
}
