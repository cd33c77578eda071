/*
 * Compares the item count the scan stores on each folder with a second count made by nftw over the
 * same real directory. Random trees go through both counts, and a hand-built tree also checks that
 * an edit in memory leaves the counts a fresh walk of the changed disk would find. The nftw
 * callback hands its results over through two globals, so each walk has to start by resetting
 * them, and walks can't overlap.
 */
#include "scan/scan_test_support.h"

#include "engines/scan/tree_edit.h"
#include "platform/native_paths.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <random>

using scan_test::TempDir;

namespace {

// Independent count: every entry nftw reports adds one to each folder above it.
std::map<std::string, std::uint32_t> g_counts;
std::string g_root;

// Climbs from the entry's parent up to the root and adds one to each folder on the way: with root
// "/t", the entry "/t/a/f" raises "/t/a" and "/t". The climb ends only when a parent string equals
// g_root, so the root must be passed without a trailing slash.
int count_entry(const char* fpath, const struct stat*, int type, struct FTW*) {
    const std::string path = fpath;
    // Gives an empty or unreadable folder its entry of 0; without it the folder would be missing
    // from the map and the folder totals would differ.
    if (type == FTW_D || type == FTW_DNR) g_counts.emplace(path, 0);
    if (path == g_root) return 0;
    for (std::string dir = path.substr(0, path.rfind('/'));; dir = dir.substr(0, dir.rfind('/'))) {
        ++g_counts[dir];
        if (dir == g_root) break;
    }
    return 0;
}

std::map<std::string, std::uint32_t> counted_by_nftw(const std::string& root) {
    g_counts.clear();
    g_root = root;
    // FTW_PHYS reports links as themselves instead of following them, so a link adds one item and
    // never the contents of its target.
    nftw(root.c_str(), count_entry, 16, FTW_PHYS);
    return g_counts;
}

// A random tree of folders, files, links and a fifo, several levels deep.
void make_tree(const std::string& root, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> folders{root};
    for (int i = 0; i < 400; ++i) {
        const std::string& parent = folders[random() % folders.size()];
        const std::string path = parent + "/e" + std::to_string(i);
        switch (random() % 6) {
        case 0:
        case 1: mkdir(path.c_str(), 0755); folders.push_back(path); break;
        // The target is relative to the link's own folder, so below the root these links may
        // dangle; they still count as one item.
        case 2: symlink("e0", path.c_str()); break;
        case 3: mkfifo(path.c_str(), 0644); break;
        default: std::ofstream(path) << std::string(random() % 50, 'x');
        }
    }
}

quiva::FileInfoPtr scan(const std::string& root) {
    quiva::ParallelScan::Options options;
    options.max_scan_time = 30.0;
    quiva::ParallelScan scan(root, 4, options);
    return scan_test::run_scan(scan).tree;
}

// Visits the scanned tree with an explicit stack and looks up each folder by path. A folder the
// walk didn't see fails at the lookup; one the scan missed shows in the final comparison of
// totals.
void expect_counts(const quiva::FileInfoPtr& root, const std::map<std::string, std::uint32_t>& want) {
    std::size_t folders = 0;
    std::vector<quiva::FileInfoPtr> pending{root};
    while (!pending.empty()) {
        quiva::FileInfoPtr node = pending.back();
        pending.pop_back();
        if (!node->is_directory) continue;
        ++folders;
        const auto it = want.find(node->path());
        ASSERT_NE(it, want.end()) << node->path();
        EXPECT_EQ(node->items(), it->second) << node->path();
        for (const auto& child : node->children) pending.push_back(child);
    }
    EXPECT_EQ(folders, want.size());
}

}  // namespace

TEST(ItemCounts, EveryFolderCountsWhatAnIndependentWalkFinds) {
    for (unsigned seed : {1u, 2u, 3u}) {
        TempDir tmp;
        make_tree(tmp.path, seed);
        const quiva::FileInfoPtr root = scan(tmp.path);
        ASSERT_TRUE(root);
        expect_counts(root, counted_by_nftw(tmp.path));
    }
}

TEST(ItemCounts, RemovingAFolderLowersEveryCountAboveIt) {
    TempDir tmp;
    const std::string& r = tmp.path;
    mkdir((r + "/a").c_str(), 0755);
    mkdir((r + "/a/b").c_str(), 0755);
    mkdir((r + "/a/b/c").c_str(), 0755);
    for (const char* f : {"/a/b/c/1", "/a/b/c/2", "/a/b/3", "/a/4", "/5"}) std::ofstream(r + f) << "x";
    const quiva::FileInfoPtr root = scan(r);
    ASSERT_TRUE(root);
    // Three folders and five files. Removing c takes away c, 1 and 2, so the root should drop to
    // 5, a from 6 to 3 and b from 4 to 1.
    EXPECT_EQ(root->items(), 8u);
    ASSERT_TRUE(quiva::remove_and_shrink(root, r + "/a/b/c", quiva::native_path_rules()));
    // The disk must follow the edit before the walk, since the tree isn't scanned again.
    std::filesystem::remove_all(r + "/a/b/c");
    expect_counts(root, counted_by_nftw(r));
}
