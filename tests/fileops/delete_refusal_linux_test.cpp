// The engine refusing a home, what holds it and system places on disk.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(DeleteRefusalRules, TheEngineRefusesTheHomeAndWhatHoldsItAndKeepsEveryEntry) {
    const std::string parent = sandbox::fresh_dir("home-parent");
    const std::string home = parent + "/ann";
    std::filesystem::create_directories(home + "/docs");
    sandbox::write_file(home + "/docs/a.txt");
    const quiva::EnvLookup env = [home](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return home;
        return std::nullopt;
    };
    const quiva::FileOperations ops(quiva::default_file_system(), quiva::default_file_shell(), env);
    const std::string reason = " 是当前用户的主目录（或包含它），不能删除";

    EXPECT_EQ(ops.deletion_refusal(home + "/"), "'" + home + "'" + reason);
    EXPECT_EQ(ops.deletion_refusal(parent), "'" + parent + "'" + reason);
    EXPECT_EQ(ops.delete_path(home), quiva::OperationResult(false, "删除失败: '" + home + "'" + reason));
    EXPECT_EQ(ops.force_delete(parent), quiva::OperationResult(false, "强制删除失败: '" + parent + "'" + reason));
    EXPECT_EQ(ops.move_to_recycle_bin(home).first, false);
    EXPECT_TRUE(sandbox::exists(home + "/docs/a.txt"));

    // Reached through a link on the way, the home is still the home.
    std::filesystem::create_directory_symlink(parent, parent + "-link");
    EXPECT_EQ(ops.deletion_refusal(parent + "-link/ann"), "'" + parent + "-link/ann'" + reason);
    EXPECT_EQ(ops.deletion_refusal(parent + "-link"), std::nullopt);  // a link goes as a link

    EXPECT_EQ(ops.deletion_refusal(home + "/docs"), std::nullopt);
    EXPECT_EQ(ops.delete_path(home + "/docs"), quiva::OperationResult(true, "文件夹已删除"));
    EXPECT_EQ(ops.deletion_refusal("/"), "'/' 是驱动器或文件系统的根目录（挂载点），不能删除");
    EXPECT_EQ(ops.deletion_refusal("/usr"), "'/usr' 是系统文件夹，不能删除");
}
