// The scan on the real Windows file system: totals, names beyond ASCII, stops.
#include "scan_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace scan_test;
using quiva::FileInfoPtr;

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// The sum of every file's size below `root`, walked independently of the scan.
std::uint64_t expected_total(const fs::path& root) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) total += entry.file_size();
    return total;
}

FileInfoPtr child_named(const FileInfoPtr& node, const std::string& name) {
    for (const auto& c : node->children)
        if (c->name() == name) return c;
    return nullptr;
}

fs::path from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

quiva::ParallelScan::Options real_options() {
    quiva::ParallelScan::Options o;
    o.max_scan_time = 0;
    return o;
}

// A few hundred folders with files of different sizes, Chinese names included.
void make_wide_tree(const fs::path& root, int folders) {
    for (int i = 0; i < folders; ++i) {
        const fs::path dir = root / from_utf8("目录" + std::to_string(i / 20)) / std::to_string(i);
        fs::create_directories(dir);
        for (int k = 0; k < 8; ++k) write_file(dir / ("f" + std::to_string(k)), static_cast<std::size_t>(i + k * 13));
    }
}

}  // namespace

TEST(ScanRealTreeWindows, TotalsEqualAnIndependentWalkRunAfterRun) {
    TempDir tmp;
    const fs::path root = from_utf8(tmp.path);
    make_wide_tree(root, 120);
    const fs::path odd = root / from_utf8("名字 with spaces ü");
    fs::create_directories(odd);
    write_file(odd / from_utf8("文件.txt"), 4321);
    write_file(odd / "hidden.bin", 100);
    SetFileAttributesW((odd / "hidden.bin").c_str(), FILE_ATTRIBUTE_HIDDEN);
    write_file(odd / "readonly.bin", 7);
    SetFileAttributesW((odd / "readonly.bin").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::uint64_t expected = expected_total(root);

    for (int run = 0; run < 5; ++run) {
        quiva::ParallelScan scan(tmp.path, 8, real_options());
        Outcome out = run_scan(scan);
        ASSERT_TRUE(out.tree) << "run " << run;
        EXPECT_EQ(out.tree->size, expected) << "run " << run;
        const FileInfoPtr named = child_named(out.tree, utf8(odd.filename()));
        ASSERT_TRUE(named) << "run " << run;
        EXPECT_EQ(named->size, 4321u + 100u + 7u);
        EXPECT_EQ(named->path(), tmp.path + "\\" + utf8(odd.filename()));
        EXPECT_TRUE(child_named(named, "文件.txt"));
    }
    SetFileAttributesW((odd / "readonly.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Workers still listing when the stop comes end cleanly: repeated at staggered
// moments, a crash in a worker's end (it once hit thread storage already gone)
// would take the program down.
TEST(ScanRealTreeWindows, StopUnderEightWorkersRepeatedFiftyTimes) {
    TempDir tmp;
    make_wide_tree(from_utf8(tmp.path), 400);
    int stopped = 0;
    for (int run = 0; run < 50; ++run) {
        quiva::ParallelScan scan(tmp.path, 8, real_options());
        Outcome out;
        std::thread runner([&] { out = run_scan(scan); });
        std::this_thread::sleep_for(std::chrono::milliseconds(run % 10));
        scan.stop();
        runner.join();
        EXPECT_TRUE(scan._is_stopped());
        if (!out.tree) ++stopped;
        EXPECT_LE(out.results, 1);
    }
    // Most stops land during the walk; a very fast machine may finish a few first.
    EXPECT_GT(stopped, 0);
}
