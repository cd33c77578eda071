/*
 * Runs scans over in-memory directory trees and checks what reaches the callbacks: the order,
 * percent and text of the progress reports, the one result or error, and the finished tree. The
 * builders at the top produce a FakeListing, options_with puts it into scan options, and run_scan
 * gathers the callbacks into an Outcome for the tests to inspect. Tests that stop or break a
 * running scan do so from inside a progress report or the after_build hook, so the moment is tied
 * to the scan's own progress and not to a sleep.
 */
#include "scan_test_support.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

using namespace scan_test;
using quiva::FileInfoPtr;

namespace {

// Discovery reports come every 0.3 s, so a busy machine may add some; only the
// last one is fixed.
std::vector<Report> without_early_discovery(const std::vector<Report>& reports) {
    std::vector<Report> out;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        const bool discovery = reports[i].message.rfind("扫描中", 0) == 0;
        const bool next_discovery = i + 1 < reports.size() && reports[i + 1].message.rfind("扫描中", 0) == 0;
        // A discovery report goes when another one follows it directly. Of three in a row and then
        // a summing report, the third and the summing report stay.
        if (discovery && next_discovery) continue;
        out.push_back(reports[i]);
    }
    return out;
}

// Builds /r with folders d0, d1 and so on, where folder number i holds one file of i bytes. The
// total for n folders is therefore n(n-1)/2: three folders give 0 + 1 + 2 = 3. Folder d0 has size
// 0 although it was listed and has a file.
std::shared_ptr<FakeListing> flat_listing(int subdirs) {
    auto fake = std::make_shared<FakeListing>();
    // This reference stays valid while the loop adds more keys, because std::map does not move its
    // elements on insertion.
    auto& root = fake->dirs["/r"];
    for (int i = 0; i < subdirs; ++i) {
        const std::string name = "d" + std::to_string(i);
        root.push_back({name, true, 0});
        fake->dirs["/r/" + name] = {{"f", false, static_cast<std::uint64_t>(i)}};
    }
    return fake;
}

// Every path has two subdirectories and one 1-byte file: it never ends.
std::shared_ptr<FakeListing> endless_listing(std::chrono::milliseconds delay) {
    auto fake = std::make_shared<FakeListing>();
    fake->delay_per_listing = delay;
    fake->generated = [](const std::string&) {
        return std::vector<FakeListing::Entry>{{"a", true, 0}, {"b", true, 0}, {"f", false, 1}};
    };
    return fake;
}

// Checks each directory against the sum of its direct children, using its own stack instead of
// recursion. It suits trees without repeated hard links: there every row keeps its full size while
// the folder total counts the file once, so the sums would differ.
void expect_sizes_add_up(const FileInfoPtr& root) {
    std::vector<FileInfoPtr> pending{root};
    while (!pending.empty()) {
        auto node = pending.back();
        pending.pop_back();
        std::uint64_t sum = 0;
        for (const auto& c : node->children) {
            sum += c->size;
            pending.push_back(c);
        }
        if (node->is_directory) {
            EXPECT_EQ(sum, node->size) << node->path();
        }
    }
}

}  // namespace

TEST(ScanReports, EmptyFolderReportsTheFixedSequence) {
    auto fake = std::make_shared<FakeListing>();
    // The key must exist even with no entries: an empty list is a successful listing, while a
    // missing key makes FakeListing fail.
    fake->dirs["/e"] = {};
    quiva::ParallelScan scan("/e", 4, options_with(fake));
    Outcome out = run_scan(scan);
    const std::vector<Report> want = {
        {0, "开始扫描 (使用4线程)...", 0.0},   {80, "扫描中... 已发现 1 个目录", 0.0},
        {85, "汇总目录大小... (1个目录)", 0.0}, {85, "汇总中... (0/1)", 0.0},
        {95, "构建结果...", 0.0},              {100, "扫描完成", 0.0}};
    const auto got = without_early_discovery(out.reports);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].percent, want[i].percent) << i;
        EXPECT_EQ(got[i].message, want[i].message) << i;
        EXPECT_EQ(got[i].eta, want[i].eta) << i;
    }
    ASSERT_EQ(out.results, 1);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(out.tree->name(), "e");
    EXPECT_EQ(out.tree->size, 0u);
    EXPECT_TRUE(out.tree->children.empty());
}

TEST(ScanReports, TwoHundredFiftyDirectoriesReportAggregationEveryHundred) {
    // The 249 folders and /r itself make the 250 directories in the messages. The expected
    // percents climb from 85 in step with the count: 100 of 250 is 4 points of 10, giving 89. No
    // line for 250 is expected, as it is not a multiple of 100.
    quiva::ParallelScan scan("/r", 4, options_with(flat_listing(249)));
    Outcome out = run_scan(scan);
    std::vector<std::pair<int, std::string>> summing;
    for (const auto& r : out.reports) {
        if (r.message.rfind("汇总中", 0) == 0) summing.emplace_back(r.percent, r.message);
    }
    const std::vector<std::pair<int, std::string>> want = {
        {85, "汇总中... (0/250)"}, {89, "汇总中... (100/250)"}, {93, "汇总中... (200/250)"}};
    EXPECT_EQ(summing, want);
    ASSERT_TRUE(out.tree);
    // The sum of 0 to 248, which is 30876.
    EXPECT_EQ(out.tree->size, 249u * 248u / 2u);
    EXPECT_EQ(out.tree->children.front()->name(), "d248");  // largest first
    EXPECT_EQ(out.tree->children.back()->size, 0u);
    // Discovery percents stay within 40..80 and are never above the summing ones.
    for (const auto& r : out.reports) {
        if (r.message.rfind("扫描中", 0) == 0) {
            EXPECT_GE(r.percent, 40);
            EXPECT_LE(r.percent, 80);
        }
    }
    EXPECT_EQ(out.reports.back().message, "扫描完成");
}

// Each case cancels at a different stage, and all must end alike: one cancellation error, no
// result, no tree and no report of 100 percent.
TEST(ScanReports, StopDuringWalkAggregationOrAfterBuildCancels) {
    enum class When { walk, aggregation, after_build };
    for (When when : {When::walk, When::aggregation, When::after_build}) {
        // The walk case needs a tree without end, so that the walk cannot finish before the stop.
        // The other two need a finite one, or their stage would never be reached.
        std::shared_ptr<FakeListing> fake =
            when == When::walk ? endless_listing(std::chrono::milliseconds(2)) : flat_listing(249);
        auto options = options_with(fake);
        // The hook has to be in the options before the scan is constructed, so it captures this
        // pointer by reference and reads it only when called. It must be set before run_scan
        // starts.
        quiva::ParallelScan* self = nullptr;
        if (when == When::after_build) options.after_build = [&] { self->stop(); };
        quiva::ParallelScan scan("/r", 4, options);
        self = &scan;
        Outcome out = run_scan(scan, [&](const Report& r) {
            if (when == When::walk && r.message.rfind("扫描中", 0) == 0) scan.stop();
            if (when == When::aggregation && r.message == "汇总中... (0/250)") scan.stop();
        });
        const int w = static_cast<int>(when);
        EXPECT_EQ(out.errors, std::vector<std::string>{"扫描已取消"}) << w;
        EXPECT_EQ(out.results, 0) << w;
        EXPECT_FALSE(out.tree) << w;
        for (const auto& r : out.reports) EXPECT_NE(r.percent, 100) << w;
        if (when == When::aggregation) {
            // The reports for 100 and 200 directories would normally follow, so this shows that
            // summing ended at the stop.
            EXPECT_EQ(out.reports.back().message, "汇总中... (0/250)");
        }
        if (when == When::after_build) {
            EXPECT_EQ(out.reports.back().message, "构建结果...");
        }
    }
}

TEST(ScanReports, TimeLimitDeliversAPartialTreeAsFinished) {
    auto fake = endless_listing(std::chrono::milliseconds(5));
    quiva::ParallelScan scan("/r", 4, options_with(fake, 0.4));
    const auto start = std::chrono::steady_clock::now();
    Outcome out = run_scan(scan);
    // A wide bound for a slow machine: it shows that the 0.4 second limit ends an endless walk,
    // not how precisely.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(out.results, 1);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(out.reports.back().percent, 100);
    EXPECT_EQ(out.reports.back().message, "扫描完成");
    EXPECT_GT(out.tree->size, 0u);
    expect_sizes_add_up(out.tree);
    // Directories found but never listed are there with size 0 and no children.
    std::size_t unlisted = 0;
    std::vector<FileInfoPtr> pending{out.tree};
    while (!pending.empty()) {
        auto node = pending.back();
        pending.pop_back();
        // Each generated listing has three entries, so a directory without children is one whose
        // listing delivered nothing.
        if (node->is_directory && node->children.empty()) {
            ++unlisted;
            EXPECT_EQ(node->size, 0u);
        }
        for (const auto& c : node->children) pending.push_back(c);
    }
    EXPECT_GT(unlisted, 0u);
}

TEST(ScanReports, ALimitNoClockHoldsIsNoLimit) {
    // A deadline computed from these would overflow and pass at once.
    for (const double limit : {9.3e9, 1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        quiva::ParallelScan scan("/r", 2, options_with(flat_listing(30), limit));
        Outcome out = run_scan(scan);
        ASSERT_EQ(out.results, 1) << limit;
        EXPECT_FALSE(out.tree->scan_incomplete) << limit;
        EXPECT_EQ(out.tree->children.size(), 30u) << limit;
        for (const auto& child : out.tree->children) EXPECT_FALSE(child->unlisted) << limit;
    }
}

TEST(ScanReports, FailingListingOfOneFolderLeavesItEmptyAndOthersGoOn) {
    auto fake = flat_listing(3);
    fake->dirs.erase("/r/d1");  // listing fails
    quiva::ParallelScan scan("/r", 2, options_with(fake));
    Outcome out = run_scan(scan);
    ASSERT_TRUE(out.tree);
    ASSERT_EQ(out.tree->children.size(), 3u);
    // Only d0 with 0 bytes and d2 with 2 count. The byte in d1 is lost, but its row stays among
    // the three children.
    EXPECT_EQ(out.tree->size, 2u);
    for (const auto& c : out.tree->children) {
        if (c->name() == "d1") {
            EXPECT_EQ(c->size, 0u);
            EXPECT_TRUE(c->children.empty());
        }
    }
}

TEST(ScanReports, FailureOnTheScanThreadIsReportedAsScanError) {
    quiva::ParallelScan scan("/r", 2, options_with(flat_listing(2)));
    Outcome out = run_scan(scan, [](const Report& r) {
        // The exception leaves through the progress callback into the scan, which has to turn it
        // into an error message carrying its text.
        if (r.percent == 95) throw std::runtime_error("boom");
    });
    EXPECT_EQ(out.errors, std::vector<std::string>{"扫描错误: boom"});
    EXPECT_EQ(out.results, 0);
}

TEST(ScanReports, RootOfTheFileSystemIsNamedBySlash) {
    auto fake = std::make_shared<FakeListing>();
    fake->dirs["/"] = {{"bin", true, 0}, {"vmlinuz", false, 30}};
    fake->dirs["/bin"] = {{"sh", false, 12}};
    quiva::ParallelScan scan("/", 2, options_with(fake));
    Outcome out = run_scan(scan);
    ASSERT_TRUE(out.tree);
    EXPECT_EQ(out.tree->name(), "/");
    EXPECT_EQ(out.tree->path(), "/");
    EXPECT_EQ(out.tree->size, 42u);
    // Joining must not double the slash after the root. The file comes first because 30 bytes
    // outweigh the 12 in bin.
    EXPECT_EQ(out.tree->children[0]->path(), "/vmlinuz");
    EXPECT_EQ(out.tree->children[1]->children[0]->path(), "/bin/sh");
}

// The scan is never run here, so there is no start time to estimate from or to measure a limit
// against. A stop requested before any run must still be remembered.
TEST(ScanReports, EstimateIsZeroWithoutAStartOrProgress) {
    quiva::ParallelScan scan("/r", 2, options_with(flat_listing(1)));
    EXPECT_EQ(scan._calculate_eta(50), 0.0);
    EXPECT_FALSE(scan._is_timeout());
    EXPECT_FALSE(scan._is_stopped());
    scan.stop();
    EXPECT_TRUE(scan._is_stopped());
}
