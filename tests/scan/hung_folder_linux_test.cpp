// A stop while a folder's listing hangs in the kernel: the scan says it waits,
// and ends once the folder returns, with every listing thread joined first.
#include "scan_test_support.h"
#include "support/held_listing.h"

#include "engines/scan/scan_supervisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace scan_test;

namespace {

// This process's threads now (Linux lists them under /proc/self/task).
std::size_t live_threads() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// What the scan thread reported, for the test thread to wait on.
struct Seen {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    int results = 0;
    std::size_t threads_at_end = 0;

    long waiting_lines() const { return std::count(lines.begin(), lines.end(), quiva::kWaitingOnFolderLine); }
};

}  // namespace

TEST(HungFolder, AStopWaitsOnTheFolderThenJoinsEveryThreadAndCancelsOnce) {
    auto fake = std::make_shared<FakeListing>();
    fake->dirs["/r"] = {{"a", true, 0}, {"held", true, 0}, {"f", false, 5}};
    fake->dirs["/r/a"] = {{"g", false, 3}};
    fake->dirs["/r/held"] = {{"deeper", true, 0}};
    fake->dirs["/r/held/deeper"] = {};
    auto held = std::make_shared<HeldListing>(fake, "/r/held");
    auto options = options_with(held);
    options.waiting_after = std::chrono::milliseconds(0);  // report as soon as a thread is still out
    quiva::ParallelScan scan("/r", 3, options);

    const std::size_t before = live_threads();
    Seen seen;
    quiva::ScanCallbacks callbacks;
    callbacks.progress = [&](int, const std::string& line, double) {
        {
            std::lock_guard<std::mutex> hold(seen.lock);
            seen.lines.push_back(line);
        }
        seen.changed.notify_all();
    };
    const auto ended = [&] {
        seen.threads_at_end = live_threads();
        EXPECT_TRUE(held->returned());
    };
    callbacks.result = [&](quiva::FileInfoPtr) {
        ended();
        std::lock_guard<std::mutex> hold(seen.lock);
        ++seen.results;
    };
    callbacks.error = [&](const std::string& message) {
        ended();
        std::lock_guard<std::mutex> hold(seen.lock);
        seen.errors.push_back(message);
    };
    std::thread scanning([&] { scan.run(callbacks); });

    held->wait_entered();
    scan.stop();
    {
        std::unique_lock<std::mutex> hold(seen.lock);
        seen.changed.wait(hold, [&] { return seen.waiting_lines() > 0; });
        EXPECT_TRUE(seen.errors.empty());  // nothing ends while the folder holds a thread
        EXPECT_EQ(seen.results, 0);
    }
    held->release();
    scanning.join();

    EXPECT_EQ(seen.waiting_lines(), 1);
    EXPECT_EQ(seen.errors, std::vector<std::string>{"扫描已取消"});
    EXPECT_EQ(seen.results, 0);
    // Only the thread that ran the scan was left when it ended: no listing thread went on alone.
    EXPECT_EQ(seen.threads_at_end, before + 1);
}
