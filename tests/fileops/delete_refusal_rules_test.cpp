// The places no delete may take, by the path rules of both systems (pure,
// so the Windows rules run here too), and the engine refusing them on disk.
#include "engines/fileops/delete_refusal.h"
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using quiva::RefusedPlace;

namespace {

struct Case {
    const char* path;
    std::optional<RefusedPlace> expected;
};

}  // namespace

TEST(DeleteRefusalRules, PosixRootHomeAndSystemFoldersButNothingInsideThem) {
    const std::vector<Case> cases = {
        {"/", RefusedPlace::root},
        {"//", RefusedPlace::root},
        {"/home/ann", RefusedPlace::home},
        {"/home/ann/", RefusedPlace::home},
        {"/home/ann/docs/..", RefusedPlace::home},
        {"/home", RefusedPlace::home},  // holds the home
        {"/home/ann/docs", std::nullopt},
        {"/home/annex", std::nullopt},
        {"/home/bob", std::nullopt},
        {"/usr", RefusedPlace::system_folder},
        {"/etc", RefusedPlace::system_folder},
        {"/var", RefusedPlace::system_folder},
        {"/usr/share/doc", std::nullopt},
        {"/var/tmp/old", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quiva::refused_place(c.path, false, "/home/ann", nullptr), c.expected) << c.path;
    EXPECT_EQ(quiva::refused_place("/home/ann", false, "", nullptr), std::nullopt);
}

TEST(DeleteRefusalRules, WindowsDrivesSharesProfileAndSystemFoldersCaseIgnored) {
    const quiva::EnvLookup env = [](const std::string& name) -> std::optional<std::string> {
        if (name == "SystemRoot") return std::string("C:\\Windows");
        return std::nullopt;
    };
    const std::vector<Case> cases = {
        {"C:\\", RefusedPlace::root},
        {"d:/", RefusedPlace::root},
        {"\\\\server\\share", RefusedPlace::root},
        {"\\\\server\\share\\", RefusedPlace::root},
        {"\\\\?\\D:\\", RefusedPlace::root},
        {"\\\\?\\UNC\\server\\share", RefusedPlace::root},
        {"\\\\server\\share\\data", std::nullopt},
        {"C:\\Users\\Ann", RefusedPlace::home},
        {"c:\\users\\ann\\", RefusedPlace::home},
        {"\\\\?\\C:\\Users\\Ann", RefusedPlace::home},
        {"C:\\Users", RefusedPlace::home},
        {"C:\\Users\\Ann\\Documents", std::nullopt},
        {"C:\\Users\\Annex", std::nullopt},
        {"C:\\WINDOWS", RefusedPlace::system_folder},
        {"C:\\Program Files", RefusedPlace::system_folder},
        {"c:\\program files (x86)\\", RefusedPlace::system_folder},
        {"C:\\Windows\\Temp\\x", std::nullopt},
        {"C:\\Program Files\\App", std::nullopt},
        {"D:\\Data", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quiva::refused_place(c.path, true, "C:\\Users\\Ann", env), c.expected) << c.path;
}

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
