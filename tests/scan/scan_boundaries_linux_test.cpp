/*
 * Runs the scan engines, the folder walk and the scan command on real folders, and checks that
 * they stay on the start's file system, follow no link put in a folder's place, report an
 * unreadable start, and cope with more waiting folders than they hold open. Mounts are made
 * through MountGuard, and the tests that need them skip without root. To change the tree in the
 * middle of a scan, SwappingListing passes its calls to the real listing and runs a hook once the
 * start has been listed, before the folders in it are opened.
 */
#include "scan_test_support.h"

#include "engines/analyzer/disk_analyzer.h"
#include "engines/scan/folder_walk.h"
#include "engines/scan/scan_command.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace scan_test;
using quiva::FileInfoPtr;

namespace {

void write_file(const std::string& path, std::size_t bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are in
    // the file before a scan reads its size.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

FileInfoPtr child_named(const FileInfoPtr& node, const std::string& name) {
    for (const auto& c : node->children) {
        if (c->name() == name) return c;
    }
    return nullptr;
}

// A mount made for one test, undone (lazily, so a busy one goes too) however the test ends.
class MountGuard {
public:
    MountGuard(const std::string& source, const std::string& target, const char* type, unsigned long flags)
        : _target(target) {
        mounted = ::mount(source.c_str(), target.c_str(), type, flags, nullptr) == 0;
        // errno is read at once, before another call can change it.
        if (!mounted) error = std::strerror(errno);
    }
    ~MountGuard() {
        // A mount that failed leaves nothing to undo; without the check this could detach
        // something else mounted at the target.
        if (mounted) ::umount2(_target.c_str(), MNT_DETACH);
    }
    MountGuard(const MountGuard&) = delete;
    MountGuard& operator=(const MountGuard&) = delete;
    bool mounted = false;
    std::string error;

private:
    std::string _target;
};

// Has the same signature as scan_with_analyzer, so a test can run both engines from one list of
// function pointers.
FileInfoPtr scan_with_parallel(const std::string& root, bool cross) {
    quiva::ParallelScan::Options o;
    o.max_scan_time = 0;
    o.cross_file_systems = cross;
    quiva::ParallelScan scan(root, 2, o);
    return run_scan(scan).tree;
}

FileInfoPtr scan_with_analyzer(const std::string& root, bool cross) {
    quiva::DiskAnalyzer::Options o;
    o.stats = std::make_shared<FakeStats>();
    o.cross_file_systems = cross;
    quiva::DiskAnalyzer analyzer({}, o);
    return analyzer.scan_directory_fast(root);
}

// The real listing, with a hook that runs once while the start folder is listed.
// `kernel_check` false: the open itself cannot tell a mount crossing, as on
// kernels without openat2, and the walk asks identify().
class SwappingListing : public quiva::DirListing {
public:
    explicit SwappingListing(std::function<void()> hook, bool kernel_check = true)
        : _hook(std::move(hook)), _kernel_check(kernel_check) {}
    quiva::ListOutcome list(const std::string& path, const quiva::DirEntryCallback& on_entry) override {
        return _real->list(path, on_entry);
    }
    Handle open_root(const std::string& path, quiva::FolderIdentity& id, std::string& error) override {
        return _real->open_root(path, id, error);
    }
    Handle open_child(Handle parent, std::string_view name) override { return _real->open_child(parent, name); }
    Handle open_child_in_mount(Handle parent, std::string_view name, bool& checked) override {
        if (_kernel_check) return _real->open_child_in_mount(parent, name, checked);
        // The qualified call takes the base class's version instead of the real listing's, which
        // leaves the walk to find the crossing through identify().
        return DirListing::open_child_in_mount(parent, name, checked);
    }
    quiva::ListOutcome list_open(Handle dir, const quiva::DirEntryCallback& on_entry) override {
        const quiva::ListOutcome outcome = _real->list_open(dir, on_entry);
        // exchange empties _hook before the call, so later listings find nothing to run. The call
        // comes after list_open has reported its entries, so these describe the folder as it was
        // before the change.
        if (_hook) std::exchange(_hook, nullptr)();
        return outcome;
    }
    quiva::FolderIdentity identify(Handle dir) override { return _real->identify(dir); }
    void close(Handle dir) override { _real->close(dir); }

private:
    std::shared_ptr<quiva::DirListing> _real = quiva::default_dir_listing();
    std::function<void()> _hook;
    bool _kernel_check;
};

}  // namespace

TEST(ScanBoundaries, MountPointsOfOtherFileSystemsAreEmptyFoldersUnlessCrossingIsAsked) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TempDir tmp;
    const std::string r = tmp.path;
    write_file(r + "/own", 10);
    mkdir((r + "/disk").c_str(), 0755);
    mkdir((r + "/loop").c_str(), 0755);
    mkdir((r + "/sub").c_str(), 0755);
    write_file(r + "/sub/f", 5);
    // Declared after tmp: locals are destroyed in reverse order, so the bind mount goes first,
    // then the tmpfs, then the folder that holds them.
    MountGuard tmpfs("quiva-test", r + "/disk", "tmpfs", 0);
    if (!tmpfs.mounted) GTEST_SKIP() << "tmpfs cannot be mounted here: " << tmpfs.error;
    // Written after mounting, so that it lands in the tmpfs and not in the folder beneath.
    write_file(r + "/disk/inside", 1000);
    // A bind mount of the tree into itself: same device, another mount.
    MountGuard bind(r + "/sub", r + "/loop", nullptr, MS_BIND);
    ASSERT_TRUE(bind.mounted) << bind.error;

    using Scanner = FileInfoPtr (*)(const std::string&, bool);
    for (Scanner scan : {&scan_with_parallel, &scan_with_analyzer}) {
        const FileInfoPtr tree = scan(r, false);
        ASSERT_TRUE(tree);
        // 10 for own and 5 for sub/f; the 1000 in disk and the second view of sub/f through loop
        // are left out.
        EXPECT_EQ(tree->size, 15u);
        for (const char* name : {"disk", "loop"}) {
            const FileInfoPtr mount = child_named(tree, name);
            ASSERT_TRUE(mount) << name;
            EXPECT_TRUE(mount->is_directory) << name;
            EXPECT_EQ(mount->size, 0u) << name;
            EXPECT_TRUE(mount->children.empty()) << name;
            EXPECT_TRUE(mount->unlisted) << name;  // its size says nothing of what it holds
        }
        EXPECT_FALSE(child_named(tree, "sub")->unlisted);
        const FileInfoPtr crossed = scan(r, true);
        ASSERT_TRUE(crossed);
        // 10 + 5 + 1000, and 5 again, since sub/f is also reached through loop.
        EXPECT_EQ(crossed->size, 1020u);
        EXPECT_EQ(child_named(crossed, "disk")->size, 1000u);
    }

    std::ostringstream out, err;
    // The command has to reach the same totals as the engines, 15 by default and 1020 with the
    // crossing option.
    ASSERT_EQ(quiva::run_scan_command({"--time-limit", "0", r}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("total: 15 bytes"), std::string::npos) << out.str();
    std::ostringstream crossed_out;
    ASSERT_EQ(quiva::run_scan_command({"--cross-file-systems", "--time-limit", "0", r}, crossed_out, err), 0);
    EXPECT_NE(crossed_out.str().find("total: 1020 bytes"), std::string::npos) << crossed_out.str();

    // A scan started on the mounted file system stays there too.
    const FileInfoPtr inside = scan_with_parallel(r + "/disk", false);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->size, 1000u);
}

TEST(ScanBoundaries, AFileSystemMountedAfterItsParentWasListedIsLeftUnentered) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TempDir tmp;
    const std::string r = tmp.path;
    write_file(r + "/own", 10);
    mkdir((r + "/late").c_str(), 0755);
    write_file(r + "/late/under", 7);  // hidden by the mount, still counted as nothing
    mkdir((r + "/elsewhere").c_str(), 0755);
    // The start is listed (its folders judged on this file system), then a
    // file system is mounted on "late" before the walk opens it.
    std::unique_ptr<MountGuard> mount;
    // The guard is kept in mount, which outlives the scan, so the file system stays mounted until
    // the reset before the next run.
    auto mount_late = [&] {
        mount = std::make_unique<MountGuard>("quiva-test", r + "/late", "tmpfs", 0);
        if (mount->mounted) write_file(r + "/late/inside", 100000);
    };
    const struct {
        const char* name;
        std::function<FileInfoPtr(std::shared_ptr<quiva::DirListing>)> scan;
    } engines[] = {
        {"adaptive parallel scan",
         [&](std::shared_ptr<quiva::DirListing> listing) {
             quiva::ParallelScan scan(r, 0, options_with(listing, 0));
             return run_scan(scan).tree;
         }},
        {"one worker",
         [&](std::shared_ptr<quiva::DirListing> listing) {
             quiva::ParallelScan scan(r, 1, options_with(listing, 0));
             return run_scan(scan).tree;
         }},
        {"callback engine",
         [&](std::shared_ptr<quiva::DirListing> listing) {
             quiva::DiskAnalyzer::Options o;
             o.stats = std::make_shared<FakeStats>();
             o.listing = listing;
             return quiva::DiskAnalyzer({}, o).scan_directory_fast(r);
         }},
    };
    for (const bool kernel_check : {true, false}) {
        for (const auto& engine : engines) {
            SCOPED_TRACE(std::string(engine.name) + (kernel_check ? ", checked by the open" : ", checked after it"));
            // Unmounts what the last run left, so that the start lists late as a plain folder
            // again and the hook can mount over it.
            mount.reset();
            const FileInfoPtr tree = engine.scan(std::make_shared<SwappingListing>(mount_late, kernel_check));
            // Also proves that the hook ran: without the mount, late would be a plain folder and
            // the size 10 + 7 = 17.
            ASSERT_TRUE(mount && mount->mounted) << (mount ? mount->error : "no mount");
            ASSERT_TRUE(tree);
            // Only own counts: neither the 7 bytes under the mount nor the 100000 in it.
            EXPECT_EQ(tree->size, 10u);
            const FileInfoPtr late = child_named(tree, "late");
            ASSERT_TRUE(late);
            EXPECT_EQ(late->size, 0u);
            EXPECT_TRUE(late->children.empty());
        }
    }

    // The folder walk of listings and searches does the same.
    for (const bool kernel_check : {true, false}) {
        mount.reset();
        auto listing = std::make_shared<SwappingListing>(mount_late, kernel_check);
        std::vector<std::string> visited;
        quiva::walk_folders(*listing, r, quiva::linux_path_rules(),
                            [&](const std::string& path, const std::vector<quiva::FolderEntry>&) { visited.push_back(path); });
        ASSERT_TRUE(mount && mount->mounted);
        // late has to be left out, while the one visit to elsewhere shows that the walk did enter
        // ordinary folders.
        EXPECT_EQ(std::count(visited.begin(), visited.end(), r + "/late"), 0) << kernel_check;
        EXPECT_EQ(std::count(visited.begin(), visited.end(), r + "/elsewhere"), 1) << kernel_check;
    }
}

TEST(ScanBoundaries, AFolderSwappedForALinkBetweenListingsIsNotFollowed) {
    TempDir tmp;
    const std::string r = tmp.path;
    mkdir((r + "/tree").c_str(), 0755);
    mkdir((r + "/tree/victim").c_str(), 0755);
    write_file(r + "/tree/victim/small", 3);
    mkdir((r + "/elsewhere").c_str(), 0755);
    write_file(r + "/elsewhere/huge", 5000);
    // After the start is listed and before "victim" is opened, it becomes a link.
    auto listing = std::make_shared<SwappingListing>([&] {
        // ASSERT returns from the lambda alone, so after a failed step the scan goes on and the
        // checks below still run.
        ASSERT_EQ(std::rename((r + "/tree/victim").c_str(), (r + "/moved").c_str()), 0);
        ASSERT_EQ(symlink((r + "/elsewhere").c_str(), (r + "/tree/victim").c_str()), 0);
    });
    for (int engine = 0; engine < 2; ++engine) {
        if (engine == 1) {
            // Put the folder back for the second engine.
            ASSERT_EQ(unlink((r + "/tree/victim").c_str()), 0);
            ASSERT_EQ(std::rename((r + "/moved").c_str(), (r + "/tree/victim").c_str()), 0);
            // The first listing's hook is spent, so the second engine needs a new one.
            listing = std::make_shared<SwappingListing>([&] {
                ASSERT_EQ(std::rename((r + "/tree/victim").c_str(), (r + "/moved").c_str()), 0);
                ASSERT_EQ(symlink((r + "/elsewhere").c_str(), (r + "/tree/victim").c_str()), 0);
            });
        }
        FileInfoPtr tree;
        if (engine == 0) {
            quiva::ParallelScan scan(r + "/tree", 1, options_with(listing, 0));
            tree = run_scan(scan).tree;
        } else {
            quiva::DiskAnalyzer::Options o;
            o.stats = std::make_shared<FakeStats>();
            o.listing = listing;
            tree = quiva::DiskAnalyzer({}, o).scan_directory_fast(r + "/tree");
        }
        ASSERT_TRUE(tree) << engine;
        // Neither the 3 bytes moved away nor the 5000 behind the link are counted.
        EXPECT_EQ(tree->size, 0u) << engine;
        const FileInfoPtr victim = child_named(tree, "victim");
        ASSERT_TRUE(victim) << engine;
        EXPECT_TRUE(victim->children.empty()) << engine;
    }
}

TEST(ScanBoundaries, AnUnreadableStartIsAnErrorOfTheCommand) {
    TempDir tmp;
    // The child gives up root, so it needs search permission on the parent folder; locked itself
    // stays 0700 and refuses it.
    chmod(tmp.path.c_str(), 0755);
    mkdir((tmp.path + "/locked").c_str(), 0700);
    write_file(tmp.path + "/locked/secret", 50);
    // Root ignores permissions: an unprivileged child process runs the command.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Groups go first: once the user id is given up, the process may no longer change its
        // group.
        if (getuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) _exit(10);
        std::ostringstream out, err;
        const int status = quiva::run_scan_command({tmp.path + "/locked"}, out, err);
        // Each exit code names the check that failed: 10 for giving up root, 11 for the status, 12
        // for the message, 13 for unexpected output. _exit also skips destructors, so tmp's runs
        // in the parent only.
        if (status != 1) _exit(11);
        if (err.str() != "quiva-scan: cannot read " + tmp.path + "/locked: Permission denied\n") _exit(12);
        _exit(out.str().empty() ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ScanBoundaries, FoldersPastTheOpenHandleBudgetAreReopenedThroughTheirParents) {
    // A comb 700 deep: each level holds the next level and a side folder with
    // one byte. Depth first, every level whose next level is listed first waits
    // with an open handle for its side folder: about half of them, more than
    // the walk keeps open at once, so the rest are reopened through their parents.
    TempDir tmp;
    int fd = open(tmp.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    constexpr int kDepth = 700;
    // Each level is made relative to the open handle of the one above, so no long path has to be
    // built.
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(mkdirat(fd, "a", 0755), 0);
        ASSERT_EQ(mkdirat(fd, "side", 0755), 0);
        const int side = openat(fd, "side", O_RDONLY | O_DIRECTORY);
        const int file = openat(side, "f", O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(write(file, "x", 1), 1);
        close(file);
        close(side);
        // Opened before fd is closed, since the name is looked up in fd.
        const int next = openat(fd, "a", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    close(fd);
    quiva::ParallelScan::Options o;
    o.max_scan_time = 0;
    // One worker, so a single thread lists all the levels and the waiting handles pile up as
    // described.
    quiva::ParallelScan scan(tmp.path, 1, o);
    const FileInfoPtr tree = run_scan(scan).tree;
    ASSERT_TRUE(tree);
    // Each side folder holds one byte, so one that couldn't be reopened would show as a size below
    // 700.
    EXPECT_EQ(tree->size, static_cast<std::uint64_t>(kDepth));
    // The start plus two folders for each level: 1 + 2 * 700 = 1401.
    EXPECT_EQ(scan.counts().directories, 1u + 2u * kDepth);
    EXPECT_EQ(std::system(("rm -rf '" + tmp.path + "'").c_str()), 0);
}
