/*
 * Tests the analyzer's one-level listing and its recursive folder size. Most tests use real
 * temporary folders, where links, permissions and depth come from the file system; TableListing
 * steps in where the order of entries or a failure has to be fixed. Both calls work without a scan
 * before them.
 */
#include "analyzer_test_support.h"

#include "platform/dir_listing.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using quiva::FileInfoPtr;

// Hands out a fixed listing, or fails.
class TableListing : public quiva::DirListing {
public:
    struct Entry {
        std::string name;
        bool is_dir;
        std::uint64_t size;
    };
    explicit TableListing(std::vector<Entry> entries, bool fail = false) : _entries(std::move(entries)), _fail(fail) {}

    // Ignores the path, so every folder shows the same table. A failing listing first delivers its
    // entries and then fails, which lets a test see what happens to a partial result.
    quiva::ListOutcome list(const std::string&, const std::function<bool(const quiva::DirEntryInfo&)>& on_entry) override {
        for (const auto& e : _entries) {
            if (!on_entry(quiva::DirEntryInfo{e.name, e.is_dir, e.size, {}})) return quiva::ListOutcome::stopped;
        }
        return _fail ? quiva::ListOutcome::failed : quiva::ListOutcome::complete;
    }

private:
    std::vector<Entry> _entries;
    bool _fail;
};

TEST(AnalyzerQuickScan, ListsOneLevelLargestFirstWithFoldersAtZero) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    make_dir(root + "/sub");
    write_bytes(root + "/sub/inner", 500);
    write_bytes(root + "/ten", 10);
    AnalyzerRig rig;
    // The analyzer is a temporary and is gone after this statement, so the items have to stand on
    // their own.
    auto items = rig.make()->quick_scan(root);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0]->name(), "ten");
    EXPECT_EQ((*items)[0]->path(), root + "/ten");
    EXPECT_EQ((*items)[0]->size, 10u);
    EXPECT_FALSE((*items)[0]->is_directory);
    EXPECT_EQ((*items)[1]->name(), "sub");
    // The 500 bytes inside are not counted, because a quick scan does not look below the first
    // level.
    EXPECT_EQ((*items)[1]->size, 0u);
    EXPECT_TRUE((*items)[1]->is_directory);
    EXPECT_TRUE((*items)[1]->children.empty());
    EXPECT_TRUE(rig.reports.empty());

    auto missing = rig.make()->quick_scan(root + "/missing");
    // A missing folder gives an empty list, not an empty optional.
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
}

TEST(AnalyzerQuickScan, EqualSizesKeepTheListingOrderAndAFailedListingIsEmpty) {
    AnalyzerRig rig;
    // "x" and "z" are both 5 and must stay in this order behind "y" with 7; the folder has size 0
    // and comes last.
    auto analyzer = rig.make(std::make_shared<TableListing>(
        std::vector<TableListing::Entry>{{"x", false, 5}, {"d", true, 0}, {"y", false, 7}, {"z", false, 5}}));
    auto items = analyzer->quick_scan("/somewhere");
    ASSERT_TRUE(items);
    std::vector<std::string> names;
    for (const auto& item : *items) names.push_back(item->name());
    EXPECT_EQ(names, (std::vector<std::string>{"y", "x", "z", "d"}));
    EXPECT_EQ((*items)[0]->path(), "/somewhere/y");

    auto failing = rig.make(std::make_shared<TableListing>(std::vector<TableListing::Entry>{{"x", false, 5}}, true));
    auto none = failing->quick_scan("/unreadable");
    ASSERT_TRUE(none);
    // "x" was delivered before the failure, yet it must not appear.
    EXPECT_TRUE(none->empty());
}

TEST(AnalyzerFolderSize, CountsLinkedFilesWithTheirTargetAndNeverEntersLinkedFolders) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    write_bytes(root + "/a", 100);
    make_dir(root + "/sub");
    write_bytes(root + "/sub/b", 20);
    make_dir(root + "/sub/deeper");
    write_bytes(root + "/sub/deeper/c", 3);
    ASSERT_EQ(symlink((root + "/a").c_str(), (root + "/sub/to_a").c_str()), 0);  // counts 100
    ASSERT_EQ(symlink(root.c_str(), (root + "/sub/to_root").c_str()), 0);        // a loop, not entered
    ASSERT_EQ(symlink("l2", (root + "/l1").c_str()), 0);                           // a link loop: unreadable
    ASSERT_EQ(symlink("l1", (root + "/l2").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);

    AnalyzerRig rig;
    auto analyzer = rig.make();
    // The link to "a" adds its target's 100 again, giving 223. The link to the root, the two links
    // that point at each other and the dangling one add nothing.
    EXPECT_EQ(analyzer->calculate_folder_size(root), 100u + 20u + 3u + 100u);
    EXPECT_EQ(analyzer->calculate_folder_size(root + "/sub"), 20u + 3u + 100u);
    EXPECT_EQ(analyzer->calculate_folder_size(root + "/missing"), 0u);
    // A plain file is not a folder, so its 100 bytes do not count here.
    EXPECT_EQ(analyzer->calculate_folder_size(root + "/a"), 0u);
}

TEST(AnalyzerFolderSize, AFileWithSeveralHardLinksCountsOnce) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    write_bytes(root + "/a", 100);
    make_dir(root + "/sub");
    ASSERT_EQ(link((root + "/a").c_str(), (root + "/sub/a2").c_str()), 0);
    ASSERT_EQ(link((root + "/a").c_str(), (root + "/sub/a3").c_str()), 0);
    write_bytes(root + "/sub/b", 7);
    AnalyzerRig rig;
    auto analyzer = rig.make();
    // Three names share one file, so 100 is added once, plus 7 for "b".
    EXPECT_EQ(analyzer->calculate_folder_size(root), 107u);
    // Both names inside "sub" are hard links to the same file, so one of them supplies the 100 and
    // the other adds nothing.
    EXPECT_EQ(analyzer->calculate_folder_size(root + "/sub"), 107u);
}

TEST(AnalyzerFolderSize, SkipsFoldersItCannotListAndWalksDeepChains) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    std::string deep = root;
    // 300 nested folders add 600 characters to the path and test that the walk copes with depth.
    for (int i = 0; i < 300; ++i) {
        deep += "/d";
        make_dir(deep);
    }
    write_bytes(deep + "/bottom", 9);
    make_dir(root + "/closed");
    write_bytes(root + "/closed/hidden", 1000);
    ASSERT_EQ(chmod((root + "/closed").c_str(), 0), 0);
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);

    // Root reads anything, so the walk runs as "nobody" in a child and reports through a pipe.
    int fds[2];
    // Created before the fork so that both processes hold its ends.
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Leaves through _exit on both paths, so the child does not go on with the test or delete the
    // temporary folder.
    if (child == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(100);
        AnalyzerRig rig;
        const std::uint64_t size = rig.make()->calculate_folder_size(root);
        const bool written = write(fds[1], &size, sizeof size) == static_cast<ssize_t>(sizeof size);
        _exit(written ? 0 : 101);
    }
    // While the parent holds a write end, read would wait forever for a child that ended without
    // writing.
    close(fds[1]);
    std::uint64_t size = 0;
    const ssize_t got = read(fds[0], &size, sizeof size);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof size));
    // Only the file at the bottom of the chain counts; the 1000 bytes in the closed folder are
    // passed over without failing the walk.
    EXPECT_EQ(size, 9u);
    // Gives access back so that the temporary folder can be emptied when the test ends.
    chmod((root + "/closed").c_str(), 0755);
}

}  // namespace
