/*
 * Scans real folders with quiva::ParallelScan and compares the trees with what the file system
 * reports. The expected totals come from a separate nftw walk, collected in globals by add_entry
 * and handed to check_tree, which also checks child order and paths. Other tests cover starts and
 * folders that cannot be read, using a forked child without privileges, and a chain of folders far
 * deeper than a path may be long, handled on a thread with a small stack. The walk's globals are
 * reset per call, so expected_totals must not run on two threads at once.
 */
#include "scan_test_support.h"

#include "small_stack.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using namespace scan_test;
using quiva::FileInfo;
using quiva::FileInfoPtr;

namespace {

void write_file(const std::string& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Expected totals from an independent walk: every non-directory's lstat size is
// added to each directory above it, a file with several links only once.
std::map<std::string, std::uint64_t> g_expected;
// The nftw callback takes no user argument, so the walk's state has to be global. Device and inode
// together identify a file, as inode numbers repeat across file systems.
std::set<std::pair<dev_t, ino_t>> g_seen;
std::string g_root;

// Directories get an entry even when nothing is added later, so an empty one is expected with size
// 0 rather than missing. Returning 0 continues the walk; any other value would stop it.
int add_entry(const char* fpath, const struct stat* sb, int type, struct FTW*) {
    std::string p = fpath;
    if (type == FTW_D || type == FTW_DNR || type == FTW_DP) {
        g_expected.emplace(p, 0);
        return 0;
    }
    if (sb->st_nlink > 1 && !g_seen.insert({sb->st_dev, sb->st_ino}).second) return 0;
    // Climbs from the file's folder up to the root: for root /t and file /t/sub/g it adds to
    // /t/sub, then to /t, and stops. The length test ends the climb should the root not be met.
    for (std::string dir = p.substr(0, p.rfind('/')); dir.size() >= g_root.size(); dir = dir.substr(0, dir.rfind('/'))) {
        g_expected[dir] += static_cast<std::uint64_t>(sb->st_size);
        if (dir == g_root) break;
    }
    return 0;
}

std::map<std::string, std::uint64_t> expected_totals(const std::string& root) {
    g_expected.clear();
    g_seen.clear();
    g_root = root;
    // FTW_PHYS reports symbolic links themselves instead of following them, so a link counts with
    // its own size and a loop cannot trap the walk. At most 16 directories are held open at once.
    nftw(root.c_str(), add_entry, 16, FTW_PHYS);
    return g_expected;
}

// Sizes add up, children are largest first and in listing order among equals.
void check_tree(const FileInfoPtr& root, const std::map<std::string, std::uint64_t>& expected) {
    // An explicit stack replaces recursion. A failed ASSERT leaves only this function, so the
    // calling test goes on with its own checks.
    std::vector<FileInfoPtr> pending{root};
    auto listing = quiva::default_dir_listing();
    while (!pending.empty()) {
        FileInfoPtr node = pending.back();
        pending.pop_back();
        if (!node->is_directory) continue;
        const std::string path = node->path();
        auto it = expected.find(path);
        ASSERT_NE(it, expected.end()) << path;
        EXPECT_EQ(node->size, it->second) << path;
        std::uint64_t sum = 0;
        // Starts fresh for each folder: when two names of one file lie side by side, as sub/g and
        // sub/g_hard do, only the first adds its 1000 bytes to the sum.
        std::set<std::pair<dev_t, ino_t>> linked;
        for (const auto& c : node->children) {
            struct stat st;
            const bool repeat = lstat(c->path().c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && st.st_nlink > 1 &&
                                !linked.insert({st.st_dev, st.st_ino}).second;
            if (!repeat) sum += c->size;
        }
        EXPECT_EQ(sum, node->size) << path;
        std::vector<std::string> listed;
        listing->list(path, [&](const quiva::DirEntryInfo& e) {
            listed.emplace_back(e.name);
            return true;
        });
        std::vector<std::string> got;
        for (const auto& c : node->children) got.push_back(c->name());
        // Filled in listing order, then sorted stably by size, largest first. Names of equal size
        // therefore keep the order in which the folder listed them, which is the order the tree
        // must show.
        std::vector<std::pair<std::uint64_t, std::string>> want;
        for (const auto& name : listed) {
            for (const auto& c : node->children) {
                if (c->name() == name) want.emplace_back(c->size, name);
            }
        }
        std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first > b.first; });
        ASSERT_EQ(want.size(), got.size()) << path;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i].second) << path;
        for (const auto& c : node->children) {
            EXPECT_EQ(c->path(), path + "/" + c->name());
            pending.push_back(c);
        }
    }
}

// Looks at direct children only and returns null when none matches, so callers check the result
// before using it.
FileInfoPtr child_named(const FileInfoPtr& node, const std::string& name) {
    for (const auto& c : node->children) {
        if (c->name() == name) return c;
    }
    return nullptr;
}

quiva::ParallelScan::Options real_options(double limit = 30.0) {
    quiva::ParallelScan::Options o;
    o.max_scan_time = limit;
    return o;
}

}  // namespace

TEST(ScanRealTree, TotalsEqualLstatSumsWithLinksOddNamesAndStableOrder) {
    TempDir tmp;
    const std::string r = tmp.path;
    // These bytes are not valid UTF-8. Linux names are plain bytes, and the tree must return them
    // unchanged or the paths built from them would not open.
    const std::string bad_file = "bad\xff\xfe";
    const std::string bad_dir = "dir\xff";
    write_file(r + "/f1", 100);
    write_file(r + "/f2", 0);
    write_file(r + "/-dash", 10);
    write_file(r + "/new\nline", 20);
    write_file(r + "/" + bad_file, 30);
    for (const char* n : {"e1", "e2", "e3", "e4"}) write_file(r + "/" + n, 3);
    mkdir((r + "/sub").c_str(), 0755);
    mkdir((r + "/sub/empty").c_str(), 0755);
    mkdir((r + "/sub/deeper").c_str(), 0755);
    write_file(r + "/sub/g", 1000);
    write_file(r + "/sub/deeper/h", 5);
    ASSERT_EQ(link((r + "/sub/g").c_str(), (r + "/sub/g_hard").c_str()), 0);
    mkdir((r + "/" + bad_dir).c_str(), 0755);
    write_file(r + "/" + bad_dir + "/i", 7);
    // A folder with no subfolder is put in order as it is listed: ties too.
    mkdir((r + "/ties").c_str(), 0755);
    // The digit's character code decides the size: '1' is 49, odd, so t1, t3 and t5 get 2 bytes
    // and the others 0. That makes two groups of ties and 6 bytes in all.
    for (const char* n : {"t1", "t2", "t3", "t4", "t5", "t6"}) write_file(r + "/ties/" + n, n[1] % 2 ? 2 : 0);
    ASSERT_EQ(symlink("f1", (r + "/link_file").c_str()), 0);
    // A link to a folder must appear as a file with no content of its own; following it would
    // count "sub" twice.
    ASSERT_EQ(symlink("sub", (r + "/link_dir").c_str()), 0);
    ASSERT_EQ(symlink("loop", (r + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/target/of/some/length", (r + "/dangling").c_str()), 0);
    // Opening a fifo for reading can block until a writer appears, so the scan has to take it from
    // its metadata. It adds one file and no bytes.
    ASSERT_EQ(mkfifo((r + "/fifo").c_str(), 0644), 0);

    quiva::ParallelScan scan(r, 4, real_options());
    Outcome out = run_scan(scan);
    ASSERT_TRUE(out.tree);
    EXPECT_TRUE(out.errors.empty());
    check_tree(out.tree, expected_totals(r));

    EXPECT_EQ(out.tree->name(), r.substr(r.rfind('/') + 1));
    EXPECT_EQ(out.tree->path(), r);
    // 100+0+10+20+30+12 + sub(1000 once for g and g_hard, +5) + 7 + link sizes.
    struct stat st;
    std::uint64_t links = 0;
    for (const char* n : {"link_file", "link_dir", "loop", "dangling"}) {
        ASSERT_EQ(lstat((r + "/" + n).c_str(), &st), 0);
        links += static_cast<std::uint64_t>(st.st_size);
        auto node = child_named(out.tree, n);
        ASSERT_TRUE(node) << n;
        EXPECT_FALSE(node->is_directory) << n;
        EXPECT_EQ(node->size, static_cast<std::uint64_t>(st.st_size)) << n;
    }
    // 172 covers the files directly in the root, 1005 is "sub", 7 the oddly named folder and 6 the
    // folder "ties".
    EXPECT_EQ(out.tree->size, 172u + 1005u + 7u + 6u + links);
    ASSERT_TRUE(child_named(out.tree, bad_file));
    EXPECT_EQ(child_named(out.tree, bad_file)->path(), r + "/" + bad_file);
    auto odd_dir = child_named(out.tree, bad_dir);
    ASSERT_TRUE(odd_dir);
    EXPECT_EQ(odd_dir->children.at(0)->path(), r + "/" + bad_dir + "/i");
    EXPECT_TRUE(child_named(out.tree, "new\nline"));
    EXPECT_TRUE(child_named(out.tree, "-dash"));
    // The root counts too: with sub, empty, deeper, the oddly named folder and ties that makes 6.
    EXPECT_EQ(scan.counts().directories, 6u);
    // Counts names, not inodes: 19 regular entries including g_hard, 4 symbolic links and the
    // fifo.
    EXPECT_EQ(scan.counts().files, 24u);
}

TEST(ScanRealTree, MissingFileAndUnreadableRootsAndFoldersAreEmptyDirectories) {
    TempDir tmp;
    write_file(tmp.path + "/plain", 9);
    for (const std::string& root : {tmp.path + "/missing", tmp.path + "/plain"}) {
        quiva::ParallelScan scan(root, 2, real_options());
        Outcome out = run_scan(scan);
        ASSERT_TRUE(out.tree) << root;
        EXPECT_TRUE(out.tree->is_directory);
        EXPECT_EQ(out.tree->size, 0u);
        EXPECT_TRUE(out.tree->children.empty());
        EXPECT_EQ(out.tree->path(), root);
        // A start that cannot be read still ends with the ordinary completion message; the empty
        // tree is the only sign at this level.
        EXPECT_EQ(out.reports.back().message, "扫描完成");
    }

    // Root ignores permissions: an unprivileged child process does the reading.
    chmod(tmp.path.c_str(), 0755);
    mkdir((tmp.path + "/open").c_str(), 0755);
    mkdir((tmp.path + "/locked").c_str(), 0700);
    write_file(tmp.path + "/open/a", 40);
    write_file(tmp.path + "/locked/secret", 50);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user id has been given up, the process no longer has the
        // right to change its group.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(10);
        quiva::ParallelScan scan(tmp.path, 2, real_options());
        Outcome out = run_scan(scan);
        if (!out.tree) _exit(11);
        // 9 for "plain" and 40 for "open/a". The 50 bytes in "locked" cannot be seen, yet the
        // folder must still be listed, empty.
        if (out.tree->size != 9 + 40) _exit(12);
        FileInfoPtr locked = child_named(out.tree, "locked");
        if (!locked || !locked->is_directory || locked->size != 0 || !locked->children.empty()) _exit(13);
        quiva::ParallelScan root_scan(tmp.path + "/locked", 2, real_options());
        Outcome locked_out = run_scan(root_scan);
        if (!locked_out.tree || locked_out.tree->size != 0 || !locked_out.tree->children.empty()) _exit(14);
        if (locked_out.tree->name() != "locked") _exit(15);
        // _exit skips destructors and exit handlers, so the child neither removes the folder the
        // parent still uses nor runs the rest of the test program. The codes from 10 to 15 name
        // the step that failed.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ScanRealTree, ChainThreeThousandDeepIsScannedListedPrunedAndFreed) {
    constexpr int kDepth = 3000;
    TempDir tmp;
    int fd = open(tmp.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // 3000 levels of "/d" make 6000 bytes, more than Linux accepts in one path, so each folder is
    // made relative to the descriptor of the one above. Closing that descriptor at once keeps the
    // number of open files constant.
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = openat(fd, "leaf", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(write(file, "hello world", 11), 11);
    close(file);
    close(fd);

    std::string deepest = tmp.path;
    for (int i = 0; i < kDepth; ++i) deepest += "/d";
    deepest += "/leaf";

    // The worker reports through these variables, and the test checks them after the thread is
    // done. ok becomes true only at the very end, so an early return counts as a failure.
    bool ok = false;
    std::string failure;
    // Scanned, looked up, pruned and released on a thread whose stack a
    // recursion over 3000 levels would overflow.
    auto work = [&] {
        quiva::ParallelScan scan(tmp.path, 4, real_options(0));
        Outcome out = run_scan(scan);
        if (!out.tree) {
            failure = "no tree";
            return;
        }
        if (out.tree->size != 11) failure = "root size " + std::to_string(out.tree->size);
        FileInfoPtr leaf = quiva::find_node(out.tree, deepest, quiva::linux_path_rules());
        if (!leaf || leaf->size != 11) failure = "leaf not found";
        if (quiva::remove_path_from_tree(out.tree, deepest) != 1) failure = "not pruned";
        // The pointer taken before pruning keeps the leaf alive, and its full path must still be
        // right once it is out of the tree.
        if (leaf && leaf->path() != deepest) failure = "held leaf changed";
        // Released here on purpose, so that freeing the deep chain also happens on the small
        // stack.
        out.tree.reset();
        ok = failure.empty();
    };
    // 256 KiB over 3000 levels leaves about 87 bytes per level, too little for a call frame at
    // each one.
    ASSERT_TRUE(run_on_small_stack(256 * 1024, work));
    EXPECT_TRUE(ok) << failure;
    // Deeper than the path limit: removed by a tool that walks relative to each folder.
    EXPECT_EQ(std::system(("rm -rf '" + tmp.path + "'").c_str()), 0);
}
