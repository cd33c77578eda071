// Removal holds a bounded number of open descriptors at any depth: each case
// runs in a forked child whose open-file limit is far below the depth.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using quiva::FileOperations;
using sandbox::exists;
using sandbox::Outcome;

namespace {

constexpr int kDepth = 1100;
constexpr rlim_t kLimit = 256;

Outcome with_file_limit(rlim_t limit, const std::function<Outcome()>& body) {
    return sandbox::in_child([&]() -> Outcome {
        const rlimit lowered{limit, limit};
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) return {false, "setrlimit failed"};
        return body();
    });
}

}  // namespace

TEST(FileOperationsLimits, AChainDeeperThanTheOpenFileLimitIsRemoved) {
    for (bool force : {false, true}) {
        const std::string top = sandbox::fresh_dir("deep-limited");
        sandbox::make_chain(top, kDepth);
        const Outcome outcome = with_file_limit(kLimit, [&] {
            return force ? FileOperations().force_delete(top) : FileOperations().delete_path(top);
        });
        EXPECT_EQ(outcome, Outcome(true, force ? "文件夹已强制删除" : "文件夹已删除"));
        EXPECT_FALSE(exists(top));
    }
}

TEST(FileOperationsLimits, AForcedDeleteUnlocksReadOnlyFoldersAtAnyDepth) {
    // Every level read-only: the unprivileged owner needs the attribute pass
    // and the removal to reach each level, both under the lowered limit.
    const std::string top = sandbox::fresh_dir("deep-locked") + "/top";
    std::filesystem::create_directory(top);
    sandbox::make_chain(top, kDepth);
    sandbox::chown_tree(std::filesystem::path(top).parent_path().string());
    // Root passes read-only folders, so they can be handed over and locked
    // top-down; paths this long are beyond chown by path.
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < kDepth; ++i) {
        const int sub = openat(fd, "dddd", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(sub, 0);
        ASSERT_EQ(fchmod(sub, 0555), 0);
        ASSERT_EQ(fchown(sub, 65534, 65534), 0);
        fd = sub;
    }
    ASSERT_EQ(fchownat(fd, "leaf.txt", 65534, 65534, AT_SYMLINK_NOFOLLOW), 0);
    close(fd);

    EXPECT_EQ(sandbox::as_nobody([&] { return FileOperations().delete_path(top); }),
              Outcome(false, "权限不足，请尝试强制删除"));
    const Outcome forced = sandbox::as_nobody([&] {
        const rlimit lowered{kLimit, kLimit};
        setrlimit(RLIMIT_NOFILE, &lowered);
        return FileOperations().force_delete(top);
    });
    EXPECT_EQ(forced, Outcome(true, "文件夹已强制删除"));
    EXPECT_FALSE(exists(top));
}
