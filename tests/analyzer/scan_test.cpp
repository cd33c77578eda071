/*
 * Runs full scans on small temporary trees and checks the resulting tree, the exact progress
 * reports, and what a stop, a time limit or an exception leaves behind. Time comes from the rig's
 * clock, so limits and estimates are reached by moving it and not by waiting. HookedListing moves
 * the clock or stops the analyzer at the moment a chosen folder is being listed. A stopped
 * analyzer gives nothing until reset is called.
 */
#include "analyzer_test_support.h"

#include "engines/scan/scan_supervisor.h"
#include "platform/dir_listing.h"
#include "support/held_listing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using quiva::DiskAnalyzer;
using quiva::FileInfoPtr;

// The real listing, with a hook that runs while one chosen folder is listed.
class HookedListing : public quiva::DirListing {
public:
    HookedListing(std::string at, std::function<void()> hook) : _at(std::move(at)), _hook(std::move(hook)) {}

    // Runs the hook once for each entry of the chosen folder, before the entry is passed on. A
    // folder without entries never triggers it, and the path must match exactly, so tests put
    // something inside the folder they choose.
    quiva::ListOutcome list(const std::string& path,
                            const std::function<bool(const quiva::DirEntryInfo&)>& on_entry) override {
        return _real->list(path, [&](const quiva::DirEntryInfo& entry) {
            if (path == _at) _hook();
            return on_entry(entry);
        });
    }

private:
    std::shared_ptr<quiva::DirListing> _real = quiva::default_dir_listing();
    std::string _at;
    std::function<void()> _hook;
};

// "sub/f" of 4 bytes and "g" of 2 below `root`.
void make_sub_and_file(const std::string& root) {
    make_dir(root + "/sub");
    write_bytes(root + "/sub/f", 4);
    write_bytes(root + "/g", 2);
}

// Takes direct children only and keeps their order, so a comparison checks the sorting as well.
std::vector<std::pair<std::string, std::uint64_t>> names_and_sizes(const FileInfoPtr& node) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const auto& child : node->children) out.emplace_back(child->name(), child->size);
    return out;
}

TEST(AnalyzerScan, AnEmptyFolderReportsStartSumBuildAndDone) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    AnalyzerRig rig;
    auto analyzer = rig.make();
    const std::string path = temp.path().toStdString();
    const FileInfoPtr tree = analyzer->scan_directory_fast(path);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->path(), path);
    EXPECT_EQ(tree->name(), temp.path().section('/', -1).toStdString());
    EXPECT_TRUE(tree->is_directory);
    EXPECT_EQ(tree->size, 0u);
    EXPECT_TRUE(tree->children.empty());
    // Percentages with no estimate carry an absent value; only the final report has one, and it is
    // 0.0.
    EXPECT_EQ(rig.reports, (std::vector<Report>{{0, "开始快速扫描 (使用5线程)...", std::nullopt},
                                                 {85, "汇总目录大小... (1个目录)", std::nullopt},
                                                 {95, "构建结果...", std::nullopt},
                                                 {100, "完成", 0.0}}));
}

TEST(AnalyzerScan, BuildsTheSizedTreeLargestFirstWithoutFollowingLinks) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    write_bytes(root + "/a.txt", 10);
    make_dir(root + "/sub");
    write_bytes(root + "/sub/b.bin", 30);
    make_dir(root + "/sub/deep");
    write_bytes(root + "/sub/deep/c", 5);
    make_dir(root + "/empty");
    const std::string target = root + "/sub";
    ASSERT_EQ(symlink(target.c_str(), (root + "/link").c_str()), 0);

    AnalyzerRig rig;
    auto analyzer = rig.make();
    const FileInfoPtr tree = analyzer->scan_directory(root);
    ASSERT_TRUE(tree);
    // A link counts with its own size, the length of the target path it stores, and not with the
    // 35 bytes behind it.
    const std::uint64_t link_size = target.size();
    EXPECT_EQ(tree->size, 10u + 35u + link_size);
    auto expected = std::vector<std::pair<std::string, std::uint64_t>>{{"sub", 35}, {"a.txt", 10}, {"link", link_size}, {"empty", 0}};
    // The link's size depends on the length of the temporary path, so its place among the others
    // is found by sorting rather than written down.
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.second > b.second; });
    EXPECT_EQ(names_and_sizes(tree), expected);
    const FileInfoPtr sub = tree->children[0];
    EXPECT_EQ(sub->path(), root + "/sub");
    EXPECT_EQ(names_and_sizes(sub), (std::vector<std::pair<std::string, std::uint64_t>>{{"b.bin", 30}, {"deep", 5}}));
    EXPECT_EQ(sub->children[1]->children[0]->path(), root + "/sub/deep/c");
    for (const auto& child : tree->children) {
        if (child->name() == "link") {
            EXPECT_FALSE(child->is_directory);
        }
    }
    EXPECT_EQ(rig.reports.front().message, "开始快速扫描 (使用5线程)...");
    // The four are the root, "sub", "deep" and "empty"; the link is not counted as a directory.
    EXPECT_EQ(rig.reports[1], (Report{85, "汇总目录大小... (4个目录)", std::nullopt}));
    EXPECT_EQ(rig.reports.back(), (Report{100, "完成", 0.0}));
}

TEST(AnalyzerScan, TwoHundredFiftyDirectoriesReportTheSumAtEightyNineAndNinetyThree) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    // With the root this makes 250 directories.
    for (int i = 0; i < 249; ++i) make_dir(root + "/d" + std::to_string(i));

    AnalyzerRig rig;
    auto analyzer = rig.make();
    const FileInfoPtr tree = analyzer->scan_directory_fast(root);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->children.size(), 249u);
    std::vector<Report> summing;
    for (const auto& report : rig.reports) {
        if (report.message.rfind("汇总中", 0) == 0) summing.push_back(report);
    }
    // Summing reports come after each hundred directories and fit 85 plus 10 times the share done:
    // 100 of 250 gives 89 and 200 of 250 gives 93.
    EXPECT_EQ(summing, (std::vector<Report>{{89, "汇总中... (100/250)", std::nullopt},
                                            {93, "汇总中... (200/250)", std::nullopt}}));
}

TEST(AnalyzerScan, WalkReportsComeAfterAThirdOfASecondWithAnEstimate) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    make_dir(root + "/slow");
    write_bytes(root + "/slow/f", 1);
    AnalyzerRig rig;
    // Two seconds pass while "slow" is listed.
    bool moved = false;
    auto analyzer = rig.make(std::make_shared<HookedListing>(root + "/slow", [&] {
        // The flag keeps the clock from moving again if the folder is listed with more than one
        // entry, since the estimates below assume exactly two seconds.
        if (!moved) rig.advance(2.0);
        moved = true;
    }));
    ASSERT_TRUE(analyzer->scan_directory_fast(root));
    // Start, at least one walk report, summing, building and done.
    ASSERT_GE(rig.reports.size(), 5u);
    const Report& walk = rig.reports[1];
    EXPECT_EQ(walk.message, "扫描中... 已发现 2 个目录");
    // "slow" is still pending (2 of 3) or done (2 of 2) when the report is made.
    EXPECT_TRUE(walk.percent == 53 || walk.percent == 80) << walk.percent;
    ASSERT_TRUE(walk.eta);
    // The estimate is the projected total minus the time spent: at 80 percent, 2 / 0.8 - 2 leaves
    // half a second.
    EXPECT_DOUBLE_EQ(*walk.eta, 2.0 / (walk.percent / 100.0) - 2.0);

    // At 0 percent there is nothing to divide by, so no estimate is given.
    EXPECT_FALSE(analyzer->_calculate_eta(0));
    EXPECT_EQ(analyzer->_calculate_eta(100), 0.0);
    // Two seconds for 40 percent project to five in all, so three remain.
    EXPECT_DOUBLE_EQ(analyzer->_calculate_eta(40).value_or(-1), 3.0);
}

TEST(AnalyzerScan, AfterTheTimeLimitThePartialTreeKeepsUnlistedFoldersEmpty) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    make_dir(root + "/sub");
    make_dir(root + "/sub/deep");
    write_bytes(root + "/sub/deep/big", 1000);
    write_bytes(root + "/sub/small", 7);
    AnalyzerRig rig;
    // The time limit is 25 seconds, so the first entry of "sub" already takes the clock past it.
    // The listing under way is still finished and kept, but "deep" is not listed any more.
    auto analyzer = rig.make(std::make_shared<HookedListing>(root + "/sub", [&] { rig.advance(26.0); }));
    const FileInfoPtr tree = analyzer->scan_directory_fast(root);
    ASSERT_TRUE(tree);
    // Only "small" counts; the 1000 bytes in "deep" are missing from the sum although the folder
    // itself is in the tree.
    EXPECT_EQ(tree->size, 7u);
    ASSERT_EQ(tree->children.size(), 1u);
    const FileInfoPtr sub = tree->children[0];
    EXPECT_EQ(names_and_sizes(sub), (std::vector<std::pair<std::string, std::uint64_t>>{{"small", 7}, {"deep", 0}}));
    EXPECT_TRUE(sub->children[1]->is_directory);
    EXPECT_TRUE(sub->children[1]->children.empty());
    // A scan cut short by the limit ends with the same last report as a complete one.
    EXPECT_EQ(rig.reports.back(), (Report{100, "完成", 0.0}));
}

TEST(AnalyzerScan, PastTheTimeLimitAFolderThatHangsIsWaitedForAndItsListingCounts) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    make_sub_and_file(root);
    AnalyzerRig rig;
    auto held = std::make_shared<HeldListing>(quiva::default_dir_listing(), root + "/sub");
    auto options = rig.options(held);
    // Without a delay, the waiting line can appear as soon as the limit has passed.
    options.waiting_after = std::chrono::milliseconds(0);
    // Guards `reports`, which this thread reads while the scan is still adding to it; the rig's
    // own list has no lock and is not used here.
    std::mutex lock;
    std::condition_variable reported;
    std::vector<Report> reports;
    // The caller must hold the lock while the scan runs. After the join no other thread writes, so
    // the later checks read without it.
    const auto waiting = [&] {
        return std::count_if(reports.begin(), reports.end(),
                             [](const Report& r) { return r.message == quiva::kWaitingOnFolderLine; });
    };
    DiskAnalyzer analyzer(
        [&](int percent, const std::string& message, std::optional<double> eta) {
            {
                std::lock_guard<std::mutex> hold(lock);
                reports.push_back({percent, message, eta});
            }
            reported.notify_all();
        },
        options);
    // Written by the scanning thread and read only after the join.
    FileInfoPtr tree;
    std::thread scanning([&] { tree = analyzer.scan_directory_fast(root); });
    // The clock may move only once "sub" is being listed; moved earlier, the limit could pass
    // before the folder was reached and it would be left out.
    held->wait_entered();
    rig.advance(26.0);  // the 25 s limit passes while "sub" hangs
    {
        std::unique_lock<std::mutex> hold(lock);
        // Waits for the waiting line before letting the folder go, otherwise the scan could finish
        // without ever reporting it.
        reported.wait(hold, [&] { return waiting() > 0; });
    }
    held->release();
    scanning.join();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->size, 6u);  // "sub" came back before the tree was built
    // The line appears once, however long the folder hangs.
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(reports.back(), (Report{100, "完成", 0.0}));
}

TEST(AnalyzerScan, AStopHoldsUntilReset) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    write_bytes(root + "/f", 3);
    AnalyzerRig rig;
    auto analyzer = rig.make();
    // A stop before any scan counts too: it stays set, so each call below gives up at once instead
    // of clearing it.
    analyzer->stop();
    EXPECT_TRUE(analyzer->is_stopped());
    EXPECT_FALSE(analyzer->scan_directory_fast(root));
    EXPECT_FALSE(analyzer->scan_directory(root));
    EXPECT_FALSE(analyzer->quick_scan(root));
    EXPECT_EQ(analyzer->calculate_folder_size(root), 0u);
    // Not even the start report is sent.
    EXPECT_TRUE(rig.reports.empty());

    // Capturing starts after the analyzer was made, so the text holds only what reset prints.
    testing::internal::CaptureStdout();
    analyzer->reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "系统CPU核心数: 4, 当前负载: 10.0%, 使用线程数: 5\n");
    EXPECT_FALSE(analyzer->is_stopped());
    const FileInfoPtr tree = analyzer->scan_directory_fast(root);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->size, 3u);
    EXPECT_EQ(analyzer->calculate_folder_size(root), 3u);
}

TEST(AnalyzerScan, AStopDuringTheWalkGivesNothingAndResetScansAgain) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    make_sub_and_file(root);
    // Stopped while the root is listed nothing is recorded; while "sub" is, the root is.
    const struct {
        std::string at;
        std::vector<Report> reports;
    } cases[] = {
        {root, {{0, "开始快速扫描 (使用5线程)...", std::nullopt}}},
        {root + "/sub",
         {{0, "开始快速扫描 (使用5线程)...", std::nullopt}, {85, "汇总目录大小... (1个目录)", std::nullopt}}},
    };
    for (const auto& c : cases) {
        // Each case has its own rig, so reports from the first do not mix with those of the
        // second.
        AnalyzerRig rig;
        // The hook is needed to make the analyzer, so it refers to this variable, which is filled
        // in before the scan starts.
        DiskAnalyzer* self = nullptr;
        // `once` lives inside the lambda and keeps its value between calls, so the second scan
        // through the same listing is not stopped.
        auto analyzer = rig.make(std::make_shared<HookedListing>(c.at, [&self, once = true]() mutable {
            if (once) self->stop();
            once = false;
        }));
        self = analyzer.get();
        EXPECT_FALSE(analyzer->scan_directory_fast(root)) << c.at;
        // A stop during the root's listing ends after the start report. A stop during "sub" still
        // sums the one directory recorded, but neither building nor done is reported.
        EXPECT_EQ(rig.reports, c.reports) << c.at;

        // Clears the stop; the scan that follows must see the full 6 bytes with nothing left over
        // from the broken one.
        analyzer->reset();
        const FileInfoPtr tree = analyzer->scan_directory_fast(root);
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->size, 6u);
    }
}

TEST(AnalyzerScan, AStopDuringTheBuildStillReportsDoneAndGivesNothing) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    make_dir(root + "/sub");
    write_bytes(root + "/sub/f", 4);
    AnalyzerRig rig;
    auto analyzer = rig.make();
    // Replaces the callback that the rig installed, so it has to record the reports itself.
    analyzer->progress_callback = [&](int percent, const std::string& message, std::optional<double> eta) {
        rig.reports.push_back({percent, message, eta});
        // The stop comes from inside the report sent just before the tree is built, so the build
        // is what notices it.
        if (percent == 95) analyzer->stop();
    };
    EXPECT_FALSE(analyzer->scan_directory_fast(root));
    ASSERT_GE(rig.reports.size(), 2u);
    EXPECT_EQ(rig.reports[rig.reports.size() - 2], (Report{95, "构建结果...", std::nullopt}));
    // The last report says done although no tree is returned, so a caller must look at the result
    // and not at the 100 percent.
    EXPECT_EQ(rig.reports.back(), (Report{100, "完成", 0.0}));
}

TEST(AnalyzerScan, AFailureIsReportedOnTheConsoleAndGivesNothing) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    AnalyzerRig rig;
    auto analyzer = rig.make();
    // Throws from the summing report, in the middle of a scan.
    analyzer->progress_callback = [](int percent, const std::string&, std::optional<double>) {
        if (percent == 85) throw std::runtime_error("receiver failed");
    };
    testing::internal::CaptureStdout();
    // The exception does not leave the scan: it becomes an empty result, and its text goes to the
    // standard output.
    EXPECT_FALSE(analyzer->scan_directory_fast(temp.path().toStdString()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "扫描错误: receiver failed\n");
}

}  // namespace
