// Totals users can trust: a file behind several links counts once, a folder
// that cannot be listed is marked, allocated space is summed beside length.
#include "scan_test_support.h"

#include "engines/scan/json_tree.h"
#include "engines/scan/scan_arena.h"
#include "engines/scan/unreadable_folders.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace scan_test;
using quiva::FileInfoPtr;

namespace {

// The arena is kept beside the tree because the tests read figures from it by node index, such as
// usage and link records. Sharing it lets it outlive the scan.
struct Scanned {
    FileInfoPtr tree;
    std::shared_ptr<const quiva::ScanArena> arena;
};

Scanned scan(const std::shared_ptr<FakeListing>& fake, bool records_usage) {
    auto options = options_with(fake, 0);
    // Set before the scan is constructed, since the constructor receives the options.
    options.records_usage = records_usage;
    quiva::ParallelScan scan("/r", 2, options);
    Scanned out;
    out.tree = run_scan(scan).tree;
    // Taken after the run and before the local scan object goes away.
    out.arena = scan.arena();
    return out;
}

// /r: a (inode 7, three links), d/ (b and c: inode 7 again, e), locked/ (cannot be listed).
std::shared_ptr<FakeListing> linked_tree() {
    auto fake = std::make_shared<FakeListing>();
    // There is no key for /r/locked, and that is what makes its listing fail.
    fake->dirs["/r"] = {{"a", false, 100, 7, 3, 4096}, {"d", true, 0, 0, 1, 4096}, {"locked", true, 0, 0, 1, 4096}};
    fake->dirs["/r/d"] = {{"b", false, 100, 7, 3, 4096}, {"c", false, 100, 7, 3, 4096}, {"e", false, 1, 9, 1, 512}};
    return fake;
}

}  // namespace

TEST(Sizes, AFileWithSeveralLinksCountsOnceAndEveryRowKeepsItsSize) {
    // Recording usage must not change the lengths, so both modes expect the same sizes.
    for (const bool usage : {false, true}) {
        const Scanned s = scan(linked_tree(), usage);
        ASSERT_TRUE(s.tree);
        // The shared 100 bytes count once and e adds 1. Counting every link would give 301.
        EXPECT_EQ(s.tree->size, 101u) << usage;
        const auto rules = quiva::linux_path_rules();
        for (const char* path : {"/r/a", "/r/d/b", "/r/d/c"}) EXPECT_EQ(quiva::find_node(s.tree, path, rules)->size, 100u);
        // The start is listed before its folders, so its own link is the one counted.
        EXPECT_EQ(quiva::find_node(s.tree, "/r/d", rules)->size, 1u);
        // The file count, unlike the size, takes every link: a, b, c and e.
        EXPECT_EQ(s.arena->files, 4u);
        if (usage) {
            // 4096 for a, 512 for e, the folders' own 4096 twice (d and locked).
            EXPECT_EQ(s.arena->usage(quiva::ScanArena::kRoot), 4096u + 512 + 2 * 4096);
        }
    }
}

TEST(Sizes, AFolderThatCannotBeListedIsMarkedWithItsPathAndReadFoldersAreNot) {
    const Scanned s = scan(linked_tree(), false);
    ASSERT_TRUE(s.tree);
    ASSERT_EQ(s.arena->unreadable.size(), 1u);
    const auto& rules = quiva::linux_path_rules();
    const FileInfoPtr locked = quiva::find_node(s.tree, "/r/locked", rules);
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->size, 0u);
    EXPECT_TRUE(locked->unreadable);
    EXPECT_FALSE(quiva::find_node(s.tree, "/r/d", rules)->unreadable);
    // A copied FileInfo must carry the mark too.
    EXPECT_TRUE(quiva::FileInfo(*locked).unreadable);
    const auto found = quiva::unreadable_folder_paths(*s.arena, 5);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "/r/locked");
    int marked = 0;
    for (std::uint32_t i = 0; i < 6; ++i) marked += s.arena->node(i).unreadable();
    EXPECT_EQ(marked, 1);
    // Asking for at most 0 paths gives none, even though one folder is marked.
    EXPECT_TRUE(quiva::unreadable_folder_paths(*s.arena, 0).empty());
}

// Link records and folder figures are looked up by node index, so when sorting moves a node they
// have to move with it. The number in each name tells which figures belong to the node, wherever
// it ends up.
TEST(Sizes, SortingKeepsLinksAndFolderFiguresWithTheirNodes) {
    // Children arrive smallest first, so sorting moves every one of them.
    auto fake = std::make_shared<FakeListing>();
    std::vector<FakeListing::Entry> entries;
    for (int i = 0; i < 50; ++i) {
        // Two links make the file get a link record, and a separate inode for each keeps any from
        // being taken as a repeat.
        entries.push_back({"f" + std::to_string(i), false, static_cast<std::uint64_t>(i), 1000u + i, 2, 512u * i});
        entries.push_back({"d" + std::to_string(i), true, 0, 0, 1, 4096});
        // The file inside has no allocated bytes, so the folder's usage is its own 4096 alone,
        // while its size of 3i still moves it in the sort.
        fake->dirs["/r/d" + std::to_string(i)] = {{"x", false, static_cast<std::uint64_t>(i) * 3, 0, 1, 0}};
    }
    fake->dirs["/r"] = entries;
    const Scanned s = scan(fake, true);
    ASSERT_TRUE(s.tree);
    const quiva::TreeNode& root = s.arena->node(quiva::ScanArena::kRoot);
    for (std::uint32_t k = 0; k < root.child_count; ++k) {
        // The children of a node lie next to each other, starting at first_child.
        const std::uint32_t index = root.first_child + k;
        const quiva::TreeNode& n = s.arena->node(index);
        const std::string name(s.arena->name(n.name_ref()));
        // For f17 this gives 17, so inode 1017 and a usage of 8704 are expected.
        const int i = std::stoi(name.substr(1));
        if (n.is_directory()) {
            const quiva::FolderStatus* status = s.arena->find_folder_status(index);
            ASSERT_TRUE(status) << name;
            EXPECT_EQ(s.arena->usage(index), 4096u) << name;
        } else {
            const auto link = s.arena->hard_links.find(index);
            ASSERT_NE(link, s.arena->hard_links.end()) << name;
            EXPECT_EQ(link->second.inode, 1000u + i) << name;
            EXPECT_EQ(s.arena->usage(index), 512u * i) << name;
        }
    }
}

TEST(Sizes, JsonMarksUnreadableFoldersAndACutScan) {
    const Scanned s = scan(linked_tree(), false);
    ASSERT_TRUE(s.tree);
    std::ostringstream whole;
    quiva::write_json_tree(whole, s.tree);
    EXPECT_NE(whole.str().find("\"path\":\"/r/locked\",\"size\":0,\"is_directory\":true,\"unreadable\":true,"),
              std::string::npos)
        << whole.str();
    EXPECT_EQ(whole.str().find("\"partial\""), std::string::npos);
    // The first and the last match are at the same place, so the mark occurs exactly once.
    EXPECT_EQ(whole.str().find("\"unreadable\""), whole.str().rfind("\"unreadable\""));  // one folder only
    // Set by hand, which gives the state of a cut scan without waiting for a time limit.
    s.tree->scan_incomplete = true;
    std::ostringstream cut;
    quiva::write_json_tree(cut, s.tree);
    // A match at position 0 ties the partial mark to the root object, right after its own fields.
    EXPECT_EQ(cut.str().rfind("{\"name\":\"r\",\"path\":\"/r\",\"size\":101,\"is_directory\":true,\"partial\":true,", 0), 0u)
        << cut.str();
}
