// Root ignores permission bits, so each case runs the operation in a forked
// child that has dropped to uid 65534 and owns (most of) the tree.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

using quiva::FileOperations;
using quiva::OperationResult;
using sandbox::exists;

namespace {

const OperationResult kPermission{false, "权限不足，请尝试强制删除"};

// A folder inside one the unprivileged user owns, so that it may remove it.
std::string top_for_nobody(const std::string& hint) {
    const std::string top = sandbox::fresh_dir(hint) + "/top";
    std::filesystem::create_directory(top);
    sandbox::chown_tree(std::filesystem::path(top).parent_path().string());
    return top;
}

// A tree owned by the unprivileged user whose folder "ro" (mode 0555) holds files.
std::string read_only_content_tree() {
    const std::string top = top_for_nobody("ro-content");
    std::filesystem::create_directories(top + "/ro/inner");
    sandbox::write_file(top + "/ro/f1");
    sandbox::write_file(top + "/ro/inner/f2");
    sandbox::write_file(top + "/plain.txt");
    sandbox::chown_tree(top);
    chmod((top + "/ro").c_str(), 0555);
    chmod((top + "/ro/inner").c_str(), 0555);
    return top;
}

std::vector<std::string> listing_order(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

TEST(FileOperationsPermissions, ReadOnlyFolderContentNeedsTheForcedDelete) {
    const std::string top = read_only_content_tree();
    auto plain = sandbox::as_nobody([&] { return FileOperations().delete_path(top); });
    EXPECT_EQ(plain, kPermission);
    EXPECT_TRUE(exists(top + "/ro/inner/f2"));

    auto forced = sandbox::as_nobody([&] { return FileOperations().force_delete(top); });
    EXPECT_EQ(forced, OperationResult(true, "文件夹已强制删除"));
    EXPECT_FALSE(exists(top));
}

TEST(FileOperationsPermissions, AForcedDeleteEmptiesAReadOnlyTopFolder) {
    const std::string top = top_for_nobody("ro-top");
    sandbox::write_file(top + "/f");
    sandbox::chown_tree(top);
    chmod(top.c_str(), 0555);
    EXPECT_EQ(sandbox::as_nobody([&] { return FileOperations().delete_folder(top); }), kPermission);
    EXPECT_EQ(sandbox::as_nobody([&] { return FileOperations().delete_folder(top, true); }),
              OperationResult(true, "文件夹已强制删除"));
    EXPECT_FALSE(exists(top));
}

TEST(FileOperationsPermissions, AForcedDeleteUnlocksTheReadOnlyFolderOfAFileForTheRemovalOnly) {
    const std::string dir = sandbox::fresh_dir("ro-file");
    sandbox::write_file(dir + "/f");
    sandbox::write_file(dir + "/other", "other");
    sandbox::chown_tree(dir);
    chmod(dir.c_str(), 0555);
    EXPECT_EQ(sandbox::as_nobody([&] { return FileOperations().delete_path(dir + "/f"); }), kPermission);
    EXPECT_EQ(sandbox::as_nobody([&] { return FileOperations().force_delete(dir + "/f"); }),
              OperationResult(true, "文件已强制删除"));
    EXPECT_FALSE(exists(dir + "/f"));
    EXPECT_EQ(sandbox::read_file(dir + "/other"), "other");
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0555u);
}

TEST(FileOperationsPermissions, APlainDeleteStopsAtTheFirstFailureAndKeepsWhatItRemoved) {
    const std::string top = sandbox::fresh_dir("half-way");
    for (int i = 0; i < 12; ++i) sandbox::write_file(top + "/f" + std::to_string(i));
    // The locked folder must not come first in listing order, or nothing
    // would be removed before the failure.
    std::string locked = top + "/locked";
    std::filesystem::create_directory(locked);
    for (int n = 0; listing_order(top).front() == std::filesystem::path(locked).filename(); ++n) {
        std::string renamed = top + "/locked" + std::to_string(n);
        std::filesystem::rename(locked, renamed);
        locked = renamed;
    }
    sandbox::write_file(locked + "/stuck");
    sandbox::chown_tree(top);
    chmod(locked.c_str(), 0555);

    const std::vector<std::string> order = listing_order(top);
    auto result = sandbox::as_nobody([&] { return FileOperations().delete_path(top); });
    EXPECT_EQ(result, kPermission);

    bool before_lock = true;
    for (const std::string& name : order) {
        const bool is_lock = top + "/" + name == locked;
        if (is_lock) before_lock = false;
        EXPECT_EQ(exists(top + "/" + name), !before_lock) << name;
    }
    EXPECT_TRUE(exists(locked + "/stuck"));
}

TEST(FileOperationsPermissions, AForcedDeleteThatLeavesEntriesSaysHowManyAndWhy) {
    const std::string top = sandbox::fresh_dir("resisting");
    sandbox::write_file(top + "/mine.txt");
    std::filesystem::create_directories(top + "/mine-dir");
    sandbox::write_file(top + "/mine-dir/x");
    sandbox::chown_tree(top);
    // Owned by root: the unprivileged user can neither change nor empty it.
    std::filesystem::create_directories(top + "/roots");
    sandbox::write_file(top + "/roots/held", "held");

    auto result = sandbox::as_nobody([&] { return FileOperations().force_delete(top); });
    // What is left: the held file, its folder and the top folder.
    EXPECT_EQ(result, OperationResult(false, "强制删除失败: 3 项无法删除，首个原因: " + std::string(std::strerror(EACCES)) +
                                                 ": '" + top + "/roots/held'"));
    EXPECT_FALSE(exists(top + "/mine.txt"));
    EXPECT_FALSE(exists(top + "/mine-dir"));
    EXPECT_EQ(sandbox::read_file(top + "/roots/held"), "held");
}
