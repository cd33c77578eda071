// Bind mounts of folders on the same device: only mount IDs tell them apart.
// Each case mounts in a forked child with a mount namespace of its own, so a
// mount cannot outlive the child even if it crashes; a guard unmounts too.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

using quiva::FileOperations;
using sandbox::exists;
using sandbox::Outcome;

namespace {

const std::string kSkip = "\x01skip: ";
const std::string kMountReason = " 是挂载点，文件操作不会进入或移除挂载点";

// Binds `source` onto `target` for its lifetime.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& target, bool read_only) : _target(target) {
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _error = std::strerror(errno);
            return;
        }
        _mounted = true;
        if (read_only && mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _error = std::strerror(errno);
    }
    ~BindMount() {
        if (_mounted) umount2(_target.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    const std::string& error() const { return _error; }

private:
    std::string _target;
    std::string _error;
    bool _mounted = false;
};

// A folder with content worth protecting: a read-only file, a locked
// subfolder, a link out of it.
std::string protected_folder(const std::string& dir) {
    const std::string source = dir + "/precious";
    std::filesystem::create_directories(source + "/locked");
    sandbox::write_file(source + "/marker", "mounted content");
    sandbox::write_file(source + "/ro.txt", "read only");
    sandbox::write_file(source + "/locked/deep.txt", "deep");
    chmod((source + "/ro.txt").c_str(), 0444);
    chmod((source + "/locked").c_str(), 0555);
    symlink("/nonexistent-target", (source + "/link").c_str());
    return source;
}

// Runs `op` in a child where `source` is bound onto `target`.
Outcome with_bind_mount(const std::string& source, const std::string& target, bool read_only,
                        const std::function<Outcome()>& op) {
    return sandbox::in_child([&]() -> Outcome {
        if (unshare(CLONE_NEWNS) != 0) return {false, kSkip + "unshare: " + std::strerror(errno)};
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return {false, kSkip + "private mounts: " + std::strerror(errno)};
        BindMount bound(source, target, read_only);
        if (!bound.error().empty()) return {false, kSkip + "bind mount: " + bound.error()};
        if (sandbox::read_file(target + "/marker") != "mounted content") return {false, "the mount is not in place"};
        return op();
    });
}

class FileOperationsMounts : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
    }
    // Skips the test when the child could not mount.
    static bool skipped(const Outcome& outcome) { return outcome.second.rfind(kSkip, 0) == 0; }
};

}  // namespace

TEST_F(FileOperationsMounts, AMountPointInsideIsNeitherEnteredNorRemoved) {
    struct Case {
        bool force;
        bool read_only;
        std::string expected;  // after the top folder
    };
    const std::vector<Case> cases = {
        {false, false, "删除失败: '{top}/sub/mnt'" + kMountReason},
        {true, false, "强制删除失败: 3 项无法删除，首个原因: '{top}/sub/mnt'" + kMountReason},
        {true, true, "强制删除失败: 3 项无法删除，首个原因: '{top}/sub/mnt'" + kMountReason},
    };
    for (const Case& c : cases) {
        const std::string dir = sandbox::fresh_dir("mount-inside");
        const std::string source = protected_folder(dir);
        const std::string top = dir + "/top";
        std::filesystem::create_directories(top + "/sub/mnt");
        sandbox::write_file(top + "/sub/before.txt");
        sandbox::write_file(top + "/a.txt");
        const auto before = sandbox::snapshot(source);

        const Outcome outcome = with_bind_mount(source, top + "/sub/mnt", c.read_only, [&]() -> Outcome {
            return c.force ? FileOperations().force_delete(top) : FileOperations().delete_path(top);
        });
        if (skipped(outcome)) GTEST_SKIP() << outcome.second;
        std::string expected = c.expected;
        expected.replace(expected.find("{top}"), 5, top);
        EXPECT_EQ(outcome, Outcome(false, expected));
        EXPECT_EQ(sandbox::snapshot(source), before);
        EXPECT_TRUE(exists(top + "/sub/mnt"));
        if (c.force) {
            EXPECT_FALSE(exists(top + "/a.txt"));
        }
        chmod((source + "/locked").c_str(), 0755);
    }
}

TEST_F(FileOperationsMounts, AMountPointItselfIsRefusedByEveryAction) {
    using Op = std::function<quiva::OperationResult(const FileOperations&, const std::string&)>;
    const std::vector<std::pair<Op, std::string>> ops = {
        {[](const FileOperations& o, const std::string& p) { return o.delete_path(p); }, "删除失败: "},
        {[](const FileOperations& o, const std::string& p) { return o.force_delete(p + "/"); }, "强制删除失败: "},
        {[](const FileOperations& o, const std::string& p) { return o.delete_folder(p, true); }, "强制删除失败: "},
        {[](const FileOperations& o, const std::string& p) { return o.move_to_recycle_bin(p); }, "移动到回收站失败: "},
    };
    for (const auto& [op, failure] : ops) {
        const std::string dir = sandbox::fresh_dir("mount-itself");
        const std::string source = protected_folder(dir);
        const std::string target = dir + "/mounted";
        std::filesystem::create_directory(target);
        const auto before = sandbox::snapshot(source);

        const Outcome outcome =
            with_bind_mount(source, target, false, [&, &op = op]() -> Outcome { return op(FileOperations(), target); });
        if (skipped(outcome)) GTEST_SKIP() << outcome.second;
        EXPECT_EQ(outcome, Outcome(false, failure + "'" + target + "'" + kMountReason));
        EXPECT_EQ(sandbox::snapshot(source), before);
        EXPECT_TRUE(exists(target));
        chmod((source + "/locked").c_str(), 0755);
    }
}

TEST_F(FileOperationsMounts, ALinkToAMountPointGoesAsALink) {
    for (bool force : {false, true}) {
        const std::string dir = sandbox::fresh_dir("mount-link");
        const std::string source = protected_folder(dir);
        const std::string target = dir + "/mounted";
        std::filesystem::create_directory(target);
        ASSERT_EQ(symlink(target.c_str(), (dir + "/link").c_str()), 0);
        const auto before = sandbox::snapshot(source);

        const Outcome outcome = with_bind_mount(source, target, false, [&]() -> Outcome {
            return force ? FileOperations().force_delete(dir + "/link/") : FileOperations().delete_path(dir + "/link");
        });
        if (skipped(outcome)) GTEST_SKIP() << outcome.second;
        EXPECT_EQ(outcome, Outcome(true, force ? "文件夹已强制删除" : "文件夹已删除"));
        EXPECT_FALSE(exists(dir + "/link"));
        EXPECT_EQ(sandbox::snapshot(source), before);
        chmod((source + "/locked").c_str(), 0755);
    }
}

// The trash moves a folder whole, mounts inside included, and emptying it
// later would delete the mounted file system's files: refused up front, with
// the reason a delete gives. Here a mount that cannot be made fails the test.
TEST_F(FileOperationsMounts, TheTrashRefusesAFolderHoldingAMountPoint) {
    // The mount table escapes a space in a mount point's path.
    for (const std::string inner : {"sub/mnt", "sub/with space"}) {
        const std::string dir = sandbox::fresh_dir("trash-mount-inside");
        const std::string source = protected_folder(dir);
        const std::string top = dir + "/top";
        std::filesystem::create_directories(top + "/" + inner);
        sandbox::write_file(top + "/a.txt");
        const auto before = sandbox::snapshot(source);
        const auto top_before = sandbox::snapshot(top);

        const Outcome outcome = with_bind_mount(source, top + "/" + inner, false, [&]() -> Outcome {
            const Outcome trashed = FileOperations().move_to_recycle_bin(top + "/");
            if (sandbox::snapshot(top + "/" + inner) != before) return {false, "the mounted content changed"};
            return trashed;
        });
        EXPECT_EQ(outcome, Outcome(false, "移动到回收站失败: '" + top + "/" + inner + "'" + kMountReason));
        EXPECT_EQ(sandbox::snapshot(top), top_before);
        EXPECT_EQ(sandbox::snapshot(source), before);
        EXPECT_TRUE(sandbox::snapshot(sandbox::data_home() + "/Trash/files").empty());
        chmod((source + "/locked").c_str(), 0755);
    }
}
