// Entries a path lookup cannot reach: deeper than PATH_MAX, or below the
// user's own folders that refuse search. They are never called missing.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

using quiva::FileOperations;
using quiva::OperationResult;
using sandbox::exists;
using sandbox::mode_of;
using sandbox::Outcome;

namespace {

// True when the chain below `top` still reaches `levels` deep (checked
// through descriptors: the path is too long for a lookup).
bool chain_reaches(const std::string& top, int levels) {
    // Only `top` itself is opened by path, so it must be short enough for a lookup. Each level
    // below is one openat of "dddd" relative to the folder already held, so no call ever passes a
    // name near PATH_MAX.
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; fd >= 0 && i < levels; ++i) {
        // The child is opened before its parent is closed, so one descriptor is held between
        // steps. A missing level gives -1, which ends the loop and makes the answer false.
        const int next = openat(fd, "dddd", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    if (fd >= 0) close(fd);
    return fd >= 0;
}

std::string chain_path(const std::string& top, int levels) {
    std::string path = top;
    for (int i = 0; i < levels; ++i) path += "/dddd";
    return path;
}

}  // namespace

// The deletes work upwards on one chain: the leaf, then level 1050, then level 1000. Each takes
// the named folder and what lies below it, so level 1049 must survive the second step. Repeating
// the last delete shows that a missing deep path is still told apart from an unreachable one.
TEST(Reach, EntriesPastPathMaxAreDeletedByEveryDelete) {
    const std::string top = sandbox::fresh_dir("past-path-max");
    sandbox::make_chain(top, 1100);  // "dddd/" 1100 times: 5,500 bytes
    FileOperations ops;
    const std::string leaf = chain_path(top, 1100) + "/leaf.txt";
    ASSERT_GT(leaf.size(), 4096u);

    EXPECT_EQ(ops.delete_path(leaf), OperationResult(true, "文件已删除"));
    EXPECT_EQ(ops.force_delete(chain_path(top, 1050)), OperationResult(true, "文件夹已强制删除"));
    EXPECT_TRUE(chain_reaches(top, 1049));
    EXPECT_FALSE(chain_reaches(top, 1050));
    EXPECT_EQ(ops.delete_path(chain_path(top, 1000)), OperationResult(true, "文件夹已删除"));
    EXPECT_FALSE(chain_reaches(top, 1000));
    EXPECT_EQ(ops.delete_path(chain_path(top, 1000)), OperationResult(false, "路径不存在"));
}

TEST(Reach, TheForcedDeleteOpensTheUsersOwnLockedFoldersForTheDeleteOnly) {
    struct Case {
        std::string target;      // below the sandbox folder
        std::vector<std::string> locked;  // folders of mode 000 on the way
        const char* forced;
    };
    const std::vector<Case> cases = {
        {"locked/file", {"locked"}, "文件已强制删除"},
        {"locked/inner", {"locked"}, "文件夹已强制删除"},
        {"locked/mid/file", {"locked", "locked/mid"}, "文件已强制删除"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string dir = sandbox::fresh_dir("locked-way");
        std::filesystem::create_directories(dir + "/locked/mid");
        std::filesystem::create_directories(dir + "/locked/inner/deeper");
        sandbox::write_file(dir + "/locked/file");
        sandbox::write_file(dir + "/locked/mid/file");
        sandbox::write_file(dir + "/locked/inner/deeper/f");
        sandbox::write_file(dir + "/locked/kept");
        sandbox::chown_tree(dir);
        // Folders are locked innermost first. With "locked" already at mode 000, a user without
        // override rights could no longer reach "locked/mid" to change it.
        for (auto it = c.locked.rbegin(); it != c.locked.rend(); ++it) chmod((dir + "/" + *it).c_str(), 0000);
        const std::string target = dir + "/" + c.target;

        // The plain delete has to be refused and leave the target in place, otherwise the forced
        // delete after it would prove nothing.
        const Outcome plain = sandbox::as_nobody([&] { return FileOperations().delete_path(target); });
        EXPECT_EQ(plain, Outcome(false, "权限不足，请尝试强制删除"));
        EXPECT_TRUE(exists(target));

        const Outcome forced = sandbox::as_nobody([&] { return FileOperations().force_delete(target); });
        EXPECT_EQ(forced, Outcome(true, c.forced));
        EXPECT_FALSE(exists(target));
        EXPECT_TRUE(exists(dir + "/locked/kept"));
        // Success alone is not enough: each folder opened for the delete must be back at mode 000
        // afterwards, including both levels of the nested case.
        for (const std::string& folder : c.locked) EXPECT_EQ(mode_of(dir + "/" + folder), 0000u) << folder;
    }
}
