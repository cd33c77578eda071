// Deletes that another thread follows and stops, and what a plain delete
// advises when the system refuses it.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using quiva::FileOperations;
using quiva::OperationResult;
using quiva::RemovalWatch;

namespace {

// `folders` folders of `files` files each below `top`: folders * (files + 1) entries.
void make_wide_tree(const std::string& top, int folders, int files) {
    for (int d = 0; d < folders; ++d) {
        const std::string dir = top + "/d" + std::to_string(d);
        std::filesystem::create_directories(dir);
        for (int f = 0; f < files; ++f) sandbox::write_file(dir + "/f" + std::to_string(f));
    }
}

std::uint64_t entries_below(const std::string& top) {
    std::uint64_t n = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(top); it != std::filesystem::recursive_directory_iterator();
         ++it)
        ++n;
    return n;
}

struct StoppedRun {
    OperationResult result;
    std::uint64_t removed = 0;
    bool stopped = false;
    std::chrono::milliseconds stop_took{0};
};

// Runs `op` on a thread and stops it once `stop_at` entries went.
template <class Op>
StoppedRun stop_half_way(Op op, std::uint64_t stop_at) {
    std::stop_source source;
    RemovalWatch watch;
    watch.stop = source.get_token();
    auto done = std::async(std::launch::async, [&] { return op(&watch); });
    while (watch.removed.load() < stop_at && done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    const auto asked = std::chrono::steady_clock::now();
    source.request_stop();
    StoppedRun run{done.get()};
    run.stop_took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    run.removed = watch.removed.load();
    run.stopped = watch.stopped.load();
    return run;
}

}  // namespace

TEST(DeleteStop, AStopHalfWayThroughAHundredThousandEntriesKeepsWhatIsLeftAndCountsWhatWent) {
    const std::string top = sandbox::fresh_dir("stop-100k") + "/top";
    make_wide_tree(top, 100, 999);
    const std::uint64_t total = entries_below(top);
    ASSERT_EQ(total, 100000u);

    const FileOperations ops;
    const StoppedRun run = stop_half_way([&](RemovalWatch* w) { return ops.delete_path(top, w); }, total / 2);
    EXPECT_EQ(run.result, OperationResult(false, "删除已停止"));
    EXPECT_TRUE(run.stopped);
    // The walk checks the token before every entry, so it ends within
    // microseconds; the bound is generous for a busy machine (the benchmark
    // measures the real figure).
    EXPECT_LT(run.stop_took.count(), 5000);
    RecordProperty("stop_ms", static_cast<int>(run.stop_took.count()));
    EXPECT_GE(run.removed, total / 2);
    EXPECT_LT(run.removed, total);
    EXPECT_EQ(entries_below(top), total - run.removed);
}

TEST(DeleteStop, AForcedDeleteStopsTooAndADeleteThatRunsOutCountsEveryEntry) {
    const std::string top = sandbox::fresh_dir("stop-forced") + "/top";
    make_wide_tree(top, 20, 499);
    const FileOperations ops;
    const StoppedRun run = stop_half_way([&](RemovalWatch* w) { return ops.force_delete(top, w); }, 5000);
    EXPECT_EQ(run.result, OperationResult(false, "删除已停止"));
    EXPECT_EQ(entries_below(top), 10000 - run.removed);

    RemovalWatch watch;
    EXPECT_EQ(ops.delete_path(top, &watch), OperationResult(true, "文件夹已删除"));
    EXPECT_EQ(watch.removed.load() + run.removed, 10000u);
    EXPECT_FALSE(watch.stopped.load());
}

TEST(DeleteStop, AStopAskedBeforeTheStartTouchesNothing) {
    const std::string top = sandbox::fresh_dir("stop-first") + "/top";
    make_wide_tree(top, 2, 3);
    std::stop_source source;
    source.request_stop();
    RemovalWatch watch;
    watch.stop = source.get_token();
    EXPECT_EQ(FileOperations().delete_path(top, &watch), OperationResult(false, "删除已停止"));
    EXPECT_EQ(watch.removed.load(), 0u);
    EXPECT_EQ(entries_below(top), 8u);
}

// Root ignores permission bits: each case runs as uid 65534 in a child.
TEST(DeleteAdvice, TheForcedDeleteIsAdvisedOnlyWhereItCanGetPast) {
    const std::string base = sandbox::fresh_dir("advice");
    // The unprivileged user's own read-only folder: the forced delete unlocks it.
    const std::string own = base + "/own";
    std::filesystem::create_directories(own + "/ro");
    sandbox::write_file(own + "/ro/f");
    sandbox::chown_tree(base);
    chmod((own + "/ro").c_str(), 0555);
    // A folder of root's inside it, and a sticky shared folder of root's.
    std::filesystem::create_directories(base + "/roots");
    sandbox::write_file(base + "/roots/held");
    std::filesystem::create_directories(base + "/shared");
    chmod((base + "/shared").c_str(), 01777);
    sandbox::write_file(base + "/shared/theirs");

    const std::string other = " 属于其他用户，强制删除也无法删除";
    struct Case {
        std::string path;
        OperationResult expected;
    };
    const std::vector<Case> cases = {
        {own + "/ro/f", {false, "权限不足，请尝试强制删除"}},
        {own, {false, "权限不足，请尝试强制删除"}},
        {base + "/roots/held", {false, "权限不足: '" + base + "/roots/held'" + other}},
        {base + "/roots", {false, "权限不足: '" + base + "/roots/held'" + other}},
        {base + "/shared/theirs", {false, "权限不足: '" + base + "/shared/theirs'" + other}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sandbox::as_nobody([&] { return FileOperations().delete_path(c.path); }), c.expected) << c.path;
    // Where the advice is given, it holds.
    EXPECT_EQ(sandbox::as_nobody([&] { return FileOperations().force_delete(own); }),
              OperationResult(true, "文件夹已强制删除"));
    EXPECT_TRUE(sandbox::exists(base + "/roots/held"));
    EXPECT_TRUE(sandbox::exists(base + "/shared/theirs"));
}
