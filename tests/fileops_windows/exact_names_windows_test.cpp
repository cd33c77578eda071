// File operations on Windows names that Win32 path rules would bend: trailing
// dots and spaces beside their plain twins, trailing separators, "." and "..",
// read-only files, paths beyond 260 characters and drive-relative paths.
#include "engines/fileops/file_operations.h"
#include "fileops_windows/windows_sandbox.h"
#include "platform/dir_listing.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <set>
#include <string>

using quiva::FileOperations;
using quiva::OperationResult;
using winbox::exists;

namespace {

// Success results are compared as a whole, so the flag and the exact message must both match.
OperationResult ok(const char* message) { return {true, message}; }

using Action = std::function<OperationResult(const FileOperations&, const std::string&)>;

// The label goes into the failure text, since a lambda cannot say which delete was running.
struct NamedAction {
    const char* name;
    Action act;
};

// Both delete variants run through the same twin cases, because each has to reach the entry by its
// exact name on its own.
const NamedAction kDeletes[] = {
    {"delete", [](const FileOperations& ops, const std::string& p) { return ops.delete_path(p); }},
    {"force delete", [](const FileOperations& ops, const std::string& p) { return ops.force_delete(p); }},
};

// A set drops the listing order, which the expectations do not depend on. Each name is copied into
// the set inside the callback, so nothing refers to the entry after the listing moves on.
std::set<std::string> listed(const std::string& dir) {
    std::set<std::string> names;
    quiva::default_dir_listing()->list(dir, [&](const quiva::DirEntryInfo& e) {
        names.emplace(e.name);
        return true;
    });
    return names;
}

}  // namespace

TEST(WindowsExactNames, ADeleteOfAnOddNameTakesThatEntryAndLeavesItsPlainTwin) {
    // Win32 path rules strip trailing dots and spaces, so each odd name here would turn into its
    // plain twin: "a. ." loses the dot, the space and the other dot and ends as "a".
    const std::pair<const char*, const char*> twins[] = {
        {"report", "report."}, {"notes", "notes "}, {"a", "a. ."}, {"报告", "报告.."}};
    for (const auto& action : kDeletes) {
        for (const auto& [plain, odd] : twins) {
            for (bool folders : {false, true}) {
                // Every combination gets its own folder. A leftover from an earlier round would
                // make make_dir throw, or let a check pass on old data.
                const std::string dir = winbox::fresh_dir("twins");
                const std::string plain_path = dir + "\\" + plain;
                const std::string odd_path = dir + "\\" + odd;
                if (folders) {
                    winbox::make_dir(plain_path);
                    winbox::make_file(plain_path + "\\keep.txt", "plain");
                    winbox::make_dir(odd_path);
                    winbox::make_file(odd_path + "\\inner.txt", "odd");
                } else {
                    winbox::make_file(plain_path, "plain");
                    winbox::make_file(odd_path, "odd");
                }
                const std::string what = std::string(action.name) + " of '" + odd + (folders ? "' folder" : "' file");
                // Only the flag is compared, as the success text differs between files and folders
                // and between the two deletes.
                EXPECT_EQ(action.act(FileOperations(), odd_path).first, true) << what;
                EXPECT_FALSE(exists(odd_path)) << what;
                // Reading the content proves more than existence. read_file gives an empty string
                // for a missing file, so a deleted twin fails here too, and for folders keep.txt
                // shows that the plain folder was not emptied.
                EXPECT_EQ(winbox::read_file(folders ? plain_path + "\\keep.txt" : plain_path), "plain") << what;
            }
        }
    }
}

TEST(WindowsExactNames, TheListingShowsAnOddFolderItsOwnEntries) {
    const std::string dir = winbox::fresh_dir("list");
    winbox::make_dir(dir + "\\dir");
    winbox::make_file(dir + "\\dir\\plain.txt");
    winbox::make_dir(dir + "\\dir.");
    winbox::make_file(dir + "\\dir.\\odd.txt");
    // The two folders hold different files, so a listing that lost the trailing dot would return
    // "plain.txt" here instead of "odd.txt".
    EXPECT_EQ(listed(dir + "\\dir."), std::set<std::string>{"odd.txt"});
    EXPECT_EQ(listed(dir + "\\dir"), std::set<std::string>{"plain.txt"});
    EXPECT_EQ(listed(dir), (std::set<std::string>{"dir", "dir."}));
}

TEST(WindowsExactNames, TrailingSeparatorsNameTheEntryAndDotComponentsAreRefused) {
    FileOperations ops;
    const std::string dir = winbox::fresh_dir("separators");
    for (const char* tail : {"\\", "/", "\\\\"}) {
        // The folder is made again in each round because the delete before it took it away.
        // make_dir throws if it is still there.
        winbox::make_dir(dir + "\\sub");
        winbox::make_file(dir + "\\sub\\x.txt");
        EXPECT_EQ(ops.delete_path(dir + "\\sub" + tail), ok("文件夹已删除")) << tail;
        EXPECT_FALSE(exists(dir + "\\sub"));
    }
    winbox::make_dir(dir + "\\kept");
    winbox::make_file(dir + "\\kept\\x.txt");
    const std::string reason = "路径的最后一项是 \".\" 或 \"..\"，不予处理";
    // Each tail ends in a dot component once trailing separators are ignored. Resolved instead of
    // refused, "kept\.." would name the whole test folder and "kept\sub\.." would name "kept",
    // although no "sub" was ever made.
    for (const char* tail : {"\\.", "\\..", "\\.\\", "\\..\\", "/.", "\\sub\\.."}) {
        const std::string path = dir + "\\kept" + tail;
        EXPECT_EQ(ops.delete_path(path), OperationResult(false, "删除失败: " + reason)) << tail;
        EXPECT_EQ(ops.force_delete(path), OperationResult(false, "强制删除失败: " + reason)) << tail;
    }
    EXPECT_TRUE(exists(dir + "\\kept\\x.txt"));
}

TEST(WindowsExactNames, AReadOnlyFileNeedsTheForcedDelete) {
    FileOperations ops;
    const std::string dir = winbox::fresh_dir("readonly");
    const std::string file = dir + "\\只读.txt";
    winbox::make_file(file);
    winbox::set_read_only(file);
    EXPECT_EQ(ops.delete_path(file), OperationResult(false, "权限不足，请尝试强制删除"));
    EXPECT_TRUE(exists(file));
    // The forced delete clears the attribute first, so its removal works at once.
    EXPECT_EQ(ops.force_delete(file), ok("文件已删除"));
    EXPECT_FALSE(exists(file));

    // A tree holding read-only files and folders goes whole when forced.
    winbox::make_dir(dir + "\\tree");
    // The inner folder joins two difficulties: its name ends in a dot, and both it and its file
    // are read-only. The forced delete has to handle both below the path it was given.
    winbox::make_dir(dir + "\\tree\\inner.");
    winbox::make_file(dir + "\\tree\\inner.\\a.txt");
    winbox::set_read_only(dir + "\\tree\\inner.\\a.txt");
    winbox::set_read_only(dir + "\\tree\\inner.");
    EXPECT_EQ(ops.force_delete(dir + "\\tree"), ok("文件夹已强制删除"));
    EXPECT_FALSE(exists(dir + "\\tree"));
}

TEST(WindowsExactNames, PathsBeyond260CharactersAreListedAndDeleted) {
    FileOperations ops;
    const std::string top = winbox::fresh_dir("long");
    std::string deep = top;
    for (int level = 0; level < 12; ++level) {
        // Each level adds a separator and 40 letters, so twelve levels add 492 characters, while
        // each single name stays well within the limit for one component.
        deep += "\\" + std::string(40, static_cast<char>('a' + level));
        winbox::make_dir(deep);
    }
    // Without this guard, a short path would let the test pass without going past the limit at
    // all.
    ASSERT_GT(deep.size(), 500u);
    winbox::make_file(deep + "\\one.txt");
    // The trailing space tests exact naming and path length together.
    winbox::make_file(deep + "\\two.txt ");
    EXPECT_EQ(listed(deep), (std::set<std::string>{"one.txt", "two.txt "}));
    EXPECT_EQ(ops.delete_path(deep + "\\two.txt "), ok("文件已删除"));
    EXPECT_TRUE(exists(deep + "\\one.txt"));
    EXPECT_EQ(ops.delete_path(top), ok("文件夹已删除"));
    EXPECT_FALSE(exists(top));
}

// "Q:" alone names drive Q:'s current folder, not its root; "Q:name" a
// name in that folder. A file beside that current folder must stay.
TEST(WindowsExactNames, ADriveRelativePathActsOnThatDrivesCurrentFolder) {
    winbox::ScratchDrive drive;
    if (drive.empty()) GTEST_SKIP() << "no drive letter can be mapped to a scratch folder here";
    // The process id keeps runs that share one mapped drive apart, since make_dir throws on a
    // folder that already exists.
    const std::string dir = drive.drive() + "\\exact-names-" + std::to_string(GetCurrentProcessId());
    winbox::make_dir(dir);
    winbox::make_file(dir + "\\keep.txt", "keep");
    winbox::make_dir(dir + "\\sub");
    winbox::make_dir(dir + "\\sub\\inner");
    winbox::make_file(dir + "\\sub\\inner\\x.txt");
    const std::string elsewhere = winbox::fresh_dir("elsewhere");
    {
        // The process stands in a different folder from the drive. A path resolved against the
        // process folder would therefore miss "sub" and could hit "elsewhere", which is checked
        // below.
        winbox::CurrentFolders cwd(elsewhere, drive.drive(), dir + "\\sub");
        FileOperations ops;
        EXPECT_EQ(ops.delete_path(drive.drive() + "inner\\x.txt"), ok("文件已删除"));
        EXPECT_TRUE(exists(dir + "\\sub\\inner"));
        // The bare drive now means "sub", so the folder goes with "inner" in it, while keep.txt
        // one level up has to survive.
        EXPECT_EQ(ops.delete_path(drive.drive()), ok("文件夹已删除"));
    }
    EXPECT_FALSE(exists(dir + "\\sub"));
    EXPECT_EQ(winbox::read_file(dir + "\\keep.txt"), "keep");
    EXPECT_TRUE(exists(elsewhere));
    // A drive given from outside is not below the sandbox root, so the cleanup at exit would not
    // reach this folder.
    winbox::remove_tree(dir);
}
