#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

using quiva::FileOperations;
using quiva::OperationResult;
using sandbox::exists;

namespace {

OperationResult ok(const char* message) { return {true, message}; }
OperationResult refused(const char* message) { return {false, message}; }

void make_tree(const std::string& top) {
    std::filesystem::create_directories(top + "/sub/deeper");
    sandbox::write_file(top + "/a.txt");
    sandbox::write_file(top + "/sub/b.txt");
    sandbox::write_file(top + "/sub/deeper/c.txt");
}

}  // namespace

TEST(FileOperationsDelete, MissingPathsAreReportedPerOperation) {
    FileOperations ops;
    const std::string missing = sandbox::fresh_dir("missing") + "/nothing-here";
    EXPECT_EQ(ops.delete_path(missing), refused("路径不存在"));
    EXPECT_EQ(ops.force_delete(missing), refused("路径不存在"));
    EXPECT_EQ(ops.delete_file(missing), refused("路径不存在"));
    EXPECT_EQ(ops.delete_file(missing, true), refused("路径不存在"));
    EXPECT_EQ(ops.delete_folder(missing), refused("路径不是文件夹"));
    EXPECT_EQ(ops.move_to_recycle_bin(missing), refused("路径不存在"));

}

TEST(FileOperationsDelete, WrongKindIsRefusedAndNothingIsRemoved) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("kind");
    const std::string file = dir + "/file.txt";
    sandbox::write_file(file);
    make_tree(dir + "/folder");

    EXPECT_EQ(ops.delete_folder(file), refused("路径不是文件夹"));
    EXPECT_EQ(ops.delete_folder(file, true), refused("路径不是文件夹"));
    EXPECT_EQ(ops.delete_file(dir + "/folder"), refused("路径是文件夹，请使用删除文件夹功能"));
    EXPECT_EQ(ops.delete_file(dir + "/folder", true), refused("路径是文件夹，请使用删除文件夹功能"));
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(exists(dir + "/folder/sub/deeper/c.txt"));
}

TEST(FileOperationsDelete, FilesAndTreesGoWithTheirMessages) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("plain");
    sandbox::write_file(dir + "/one.txt");
    sandbox::write_file(dir + "/two.txt");
    make_tree(dir + "/tree");
    make_tree(dir + "/forced");

    EXPECT_EQ(ops.delete_path(dir + "/one.txt"), ok("文件已删除"));
    // The first removal works, so a forced delete reports the plain message.
    EXPECT_EQ(ops.force_delete(dir + "/two.txt"), ok("文件已删除"));
    EXPECT_EQ(ops.delete_path(dir + "/tree"), ok("文件夹已删除"));
    EXPECT_EQ(ops.force_delete(dir + "/forced"), ok("文件夹已强制删除"));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(FileOperationsDelete, LinksInsideATreeGoAsLinksAndTheirTargetsStay) {
    FileOperations ops;
    for (bool force : {false, true}) {
        const std::string dir = sandbox::fresh_dir("links");
        const std::string outside = dir + "/outside";
        std::filesystem::create_directories(outside + "/inner");
        sandbox::write_file(outside + "/keep.txt", "keep");
        sandbox::write_file(outside + "/inner/keep2.txt", "keep");
        ASSERT_EQ(chmod((outside + "/keep.txt").c_str(), 0444), 0);
        ASSERT_EQ(chmod((outside + "/inner").c_str(), 0555), 0);
        make_tree(dir + "/tree");
        ASSERT_EQ(symlink(outside.c_str(), (dir + "/tree/sub/to-folder").c_str()), 0);
        ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (dir + "/tree/to-file").c_str()), 0);

        auto result = force ? ops.force_delete(dir + "/tree") : ops.delete_path(dir + "/tree");
        EXPECT_EQ(result, ok(force ? "文件夹已强制删除" : "文件夹已删除"));
        EXPECT_FALSE(exists(dir + "/tree"));
        EXPECT_EQ(sandbox::read_file(outside + "/keep.txt"), "keep");
        EXPECT_EQ(sandbox::read_file(outside + "/inner/keep2.txt"), "keep");
        struct stat st {};
        ASSERT_EQ(stat((outside + "/keep.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u) << "forced delete changed a link target";
        ASSERT_EQ(stat((outside + "/inner").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0555u) << "forced delete walked through a link";
    }
}

TEST(FileOperationsDelete, ALinkPassedDirectlyIsRemovedAsALink) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("direct-link");
    make_tree(dir + "/target");
    sandbox::write_file(dir + "/target-file", "t");
    ASSERT_EQ(chmod((dir + "/target-file").c_str(), 0444), 0);
    const std::string folder_link = dir + "/folder-link";
    const std::string file_link = dir + "/file-link";

    ASSERT_EQ(symlink((dir + "/target").c_str(), folder_link.c_str()), 0);
    EXPECT_EQ(ops.delete_path(folder_link), ok("文件夹已删除"));
    EXPECT_FALSE(exists(folder_link));
    ASSERT_EQ(symlink((dir + "/target").c_str(), folder_link.c_str()), 0);
    EXPECT_EQ(ops.force_delete(folder_link), ok("文件夹已强制删除"));
    EXPECT_FALSE(exists(folder_link));
    EXPECT_TRUE(exists(dir + "/target/sub/deeper/c.txt"));

    ASSERT_EQ(symlink((dir + "/target-file").c_str(), file_link.c_str()), 0);
    EXPECT_EQ(ops.force_delete(file_link), ok("文件已删除"));
    EXPECT_FALSE(exists(file_link));
    struct stat st {};
    ASSERT_EQ(stat((dir + "/target-file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(FileOperationsDelete, NamesThatAreNotUtf8GoByTheirExactBytes) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("bytes");
    const std::string raw = dir + "/bad\xff\xfe.txt";
    // What a lossy round trip through UTF-8 would turn the name into.
    const std::string lossy = dir + "/bad\xef\xbf\xbd\xef\xbf\xbd.txt";
    sandbox::write_file(raw);
    sandbox::write_file(lossy);
    const std::string raw_dir = dir + "/dir\x80";
    make_tree(raw_dir);
    sandbox::write_file(raw_dir + "/sub/\xc3\x28", "invalid sequence");

    EXPECT_EQ(ops.delete_path(raw), ok("文件已删除"));
    EXPECT_FALSE(exists(raw));
    EXPECT_TRUE(exists(lossy));
    EXPECT_EQ(ops.delete_path(raw_dir), ok("文件夹已删除"));
    EXPECT_FALSE(exists(raw_dir));

    // A path with an embedded NUL would name another file; it names nothing.
    const std::string with_nul = lossy + std::string(1, '\0') + "tail";
    EXPECT_EQ(ops.delete_path(with_nul), refused("路径不存在"));
    EXPECT_TRUE(exists(lossy));
}

TEST(FileOperationsDelete, ADeepChainBeyondPathMaxIsRemoved) {
    FileOperations ops;
    for (bool force : {false, true}) {
        const std::string top = sandbox::fresh_dir("deep");
        // 1100 levels of "dddd/" make paths longer than PATH_MAX (4096).
        sandbox::make_chain(top, 1100);
        auto result = force ? ops.force_delete(top) : ops.delete_path(top);
        EXPECT_EQ(result, ok(force ? "文件夹已强制删除" : "文件夹已删除"));
        EXPECT_FALSE(exists(top));
    }
}

TEST(FileOperationsDelete, ATrailingSlashNamesTheLinkNeverWhatItPointsTo) {
    FileOperations ops;
    using Op = std::function<OperationResult(const std::string&)>;
    const std::vector<std::pair<Op, const char*>> ops_and_messages = {
        {[&](const std::string& p) { return ops.delete_path(p); }, "文件夹已删除"},
        {[&](const std::string& p) { return ops.force_delete(p); }, "文件夹已强制删除"},
        {[&](const std::string& p) { return ops.delete_folder(p); }, "文件夹已删除"},
        {[&](const std::string& p) { return ops.delete_folder(p, true); }, "文件夹已强制删除"},
    };
    for (const auto& [op, message] : ops_and_messages) {
        for (const char* suffix : {"/", "//", "/.", "/./", "/.."}) {
            const std::string dir = sandbox::fresh_dir("slash");
            const std::string target = dir + "/elsewhere";
            make_tree(target);
            sandbox::write_file(target + "/ro.txt", "read only");
            chmod((target + "/ro.txt").c_str(), 0444);
            chmod((target + "/sub").c_str(), 0555);
            std::filesystem::create_directory(dir + "/O");
            ASSERT_EQ(symlink(target.c_str(), (dir + "/O/link").c_str()), 0);
            const auto before = sandbox::snapshot(target);

            const bool names_the_link = suffix[1] != '.';
            const OperationResult expected =
                names_the_link ? ok(message)
                               : refused(std::string(message).find("强制") != std::string::npos
                                             ? "强制删除失败: 路径的最后一项是 \".\" 或 \"..\"，不予处理"
                                             : "删除失败: 路径的最后一项是 \".\" 或 \"..\"，不予处理");
            EXPECT_EQ(op(dir + "/O/link" + suffix), expected) << suffix;
            EXPECT_EQ(exists(dir + "/O/link"), !names_the_link) << suffix;
            EXPECT_EQ(sandbox::snapshot(target), before) << suffix;
            chmod((target + "/sub").c_str(), 0755);
        }
    }
}

TEST(FileOperationsDelete, DotAndDotDotAreRefusedAndNothingIsTouched) {
    FileOperations ops;
    const std::string parent = sandbox::fresh_dir("dots");
    make_tree(parent + "/work");
    sandbox::write_file(parent + "/sibling.txt", "sibling");
    const auto before = sandbox::snapshot(parent);
    const std::string reason = "路径的最后一项是 \".\" 或 \"..\"，不予处理";
    {
        sandbox::CurrentDir cd(parent + "/work");
        for (const char* path : {".", "..", "./", "../", "sub/..", "sub/.", "sub/deeper/../.."}) {
            EXPECT_EQ(ops.force_delete(path), refused(("强制删除失败: " + reason).c_str())) << path;
            EXPECT_EQ(ops.delete_path(path), refused(("删除失败: " + reason).c_str())) << path;
            EXPECT_EQ(ops.move_to_recycle_bin(path), refused(("移动到回收站失败: " + reason).c_str())) << path;
        }
        EXPECT_EQ(ops.force_delete(""), refused("路径不存在"));
    }
    EXPECT_EQ(sandbox::snapshot(parent), before);
}

TEST(FileOperationsDelete, FormatSizeAndIconHaveTheirLinuxAnswers) {
    FileOperations ops;
    EXPECT_EQ(FileOperations::format_size(0), "0 B");
    EXPECT_EQ(FileOperations::format_size(1536), "1.5 KB");
    EXPECT_FALSE(ops.get_file_icon(sandbox::root()).has_value());
}
