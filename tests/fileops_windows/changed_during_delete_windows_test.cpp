// A folder delete on Windows is judged on the folder it opened, and a move to
// the bin never carries another volume along. The tree is changed at a set
// point of the walk through the backend's hook, never by timing.
#include "engines/fileops/file_operations.h"
#include "fileops_windows/windows_sandbox.h"
#include "platform/windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

using quiva::FileOperations;
using quiva::OperationResult;
using winbox::exists;

namespace {

// Follows the quoted path in the message, hence the leading space.
const std::string kMoved = " 在删除过程中被移走或替换，已不再指向开始删除的文件夹";

// Runs a delete and calls `change` from inside it, when the hook is called for the `after`th time.
// The counter passes that value once, so the change happens at most once, and not at all if the
// hook is called less often. The callers therefore have to check that it ran.
OperationResult delete_changing(const std::string& top, bool force, int after, const std::function<void()>& change) {
    int removed = 0;
    const FileOperations ops(quiva::win::file_system_with_hook([&] {
        if (++removed == after) change();
    }));
    return force ? ops.force_delete(top) : ops.delete_path(top);
}

DWORD volume_serial(const std::string& root) {
    DWORD serial = 0;
    // Copies the characters one by one, which is enough for an ASCII root such as "C:\". If the
    // query fails the serial stays 0.
    const std::wstring wide(root.begin(), root.end());
    GetVolumeInformationW(wide.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    return serial;
}

}  // namespace

TEST(WindowsDeleteOutcome, AFolderReplacedDuringTheWalkStaysAndTheDeleteSaysSo) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "plain");
        const std::string dir = winbox::fresh_dir("replaced");
        const std::string top = dir + "\\top";
        const std::string moved_to = dir + "\\top-renamed";
        winbox::make_dir(top);
        // With 20 files and the change at the fifth hook call, the walk is still under way when
        // the folder is swapped.
        for (int i = 0; i < 20; ++i) winbox::make_file(top + "\\f" + std::to_string(i));
        bool replaced = false;
        const OperationResult result = delete_changing(top, force, 5, [&] {
            replaced = winbox::rename(top, moved_to);
            if (replaced) winbox::make_dir(top);
        });
        ASSERT_TRUE(replaced) << "the folder could not be renamed while the delete ran";
        const std::string failure = force ? "强制删除失败: '" : "删除失败: '";
        EXPECT_FALSE(result.first);
        // Searching backwards from position 0 tests for a prefix, so the message may go on after
        // this text.
        EXPECT_EQ(result.second.rfind(failure + top + "'" + kMoved, 0), 0u) << result.second;
        // The empty folder put in its place is not the delete's to remove.
        EXPECT_TRUE(exists(top));
        EXPECT_TRUE(exists(moved_to));
    }
}

TEST(WindowsRecycle, AFolderHoldingAJunctionToAnotherVolumeStaysWhereItIs) {
    const winbox::ScratchDrive drive;
    if (drive.empty()) GTEST_SKIP() << "no drive letter can be mapped to a scratch folder here";
    const std::string dir = winbox::fresh_dir("mount-inside");
    // The first three characters of the sandbox path are its drive root. Equal serials mean that
    // the junction would stay on one volume, and the case under test would not arise.
    if (volume_serial(drive.drive() + "\\") == volume_serial(dir.substr(0, 3)))
        GTEST_SKIP() << "the scratch drive is not another volume here";
    // The process id keeps runs that share the scratch drive from using the same target folder.
    const std::string target = drive.drive() + "\\" + "junction-target-" + std::to_string(GetCurrentProcessId());
    winbox::make_dir(target);
    winbox::make_file(target + "\\kept.txt", "kept");
    winbox::make_dir(dir + "\\folder");
    winbox::make_dir(dir + "\\folder\\inner");
    const std::string junction = dir + "\\folder\\inner\\elsewhere";
    if (!winbox::make_junction(junction, target)) {
        // The target lies outside the sandbox folder, so it is removed here before the test is
        // skipped.
        winbox::remove_tree(target);
        GTEST_SKIP() << "this system makes no junctions";
    }
    // The junction sits two levels down, so the whole folder must be searched before anything
    // moves. The refusal names the junction, not the folder that was asked for.
    EXPECT_EQ(FileOperations().move_to_recycle_bin(dir + "\\folder"),
              OperationResult(false, "移动到回收站失败: '" + junction + "' 是挂载点，文件操作不会进入或移除挂载点"));
    EXPECT_TRUE(exists(junction));
    EXPECT_EQ(winbox::read_file(target + "\\kept.txt"), "kept");
    winbox::remove_tree(dir + "\\folder");
    winbox::remove_tree(target);
}
