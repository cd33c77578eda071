#include "engines/fileops/file_operations.h"
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>

using quiva::FileOperations;
using quiva::FsError;
using quiva::OperationResult;
using quiva::PathKind;

namespace {

FsError failure(bool permission, std::string message) { return FsError{true, permission, std::move(message)}; }

// A file system whose answers a test scripts, recording what was asked.
class ScriptedFileSystem : public quiva::FileSystem {
public:
    PathKind kind_answer = PathKind::file;
    bool link_answer = false;
    std::deque<FsError> removals;           // one answer per remove_file call
    FsError chmod_answer;
    std::vector<quiva::TreeStepFailure> tree_failures;  // handed to the hook, if any
    FsError tree_answer;
    std::vector<std::string> calls;
    bool throw_on_kind = false;

    PathKind kind(const std::string&) override {
        if (throw_on_kind) throw std::runtime_error("boom");
        return kind_answer;
    }
    bool is_link(const std::string&) override { return link_answer; }
    FsError remove_file(const std::string& path) override {
        calls.push_back("remove " + path);
        FsError e = removals.empty() ? FsError{} : removals.front();
        if (!removals.empty()) removals.pop_front();
        return e;
    }
    FsError make_owner_writable(const std::string& path) override {
        calls.push_back("writable " + path);
        return chmod_answer;
    }
    FsError remove_tree(const std::string& path, const quiva::TreeErrorHook& hook) override {
        if (hook)
            for (const auto& f : tree_failures) hook(f);
        calls.push_back(std::string(hook ? "hooked " : "") + "tree " + path);
        return tree_answer;
    }
    void make_tree_writable(const std::string& path) override { calls.push_back("tree writable " + path); }
    std::string absolute(const std::string& path) override { return "/abs/" + path; }
};

class ScriptedShell : public quiva::FileShell {
public:
    quiva::RecycleOutcome answer;
    std::string asked;
    quiva::RecycleOutcome move_to_recycle_bin(const std::string& p) override {
        asked = p;
        return answer;
    }
    std::optional<quiva::ShellIcon> small_icon(const std::string&) override { return 42; }
};

struct Rig {
    std::shared_ptr<ScriptedFileSystem> fs = std::make_shared<ScriptedFileSystem>();
    std::shared_ptr<ScriptedShell> shell = std::make_shared<ScriptedShell>();
    FileOperations ops{fs, shell};
};

}  // namespace

TEST(FileOperationsMessages, FileRemovalFailuresMapToTheirMessages) {
    struct Case {
        bool force;
        std::vector<FsError> removals;
        OperationResult expected;
    };
    const std::vector<Case> cases = {
        {false, {failure(true, "Permission denied")}, {false, "权限不足，请尝试强制删除"}},
        {true, {failure(true, "Permission denied"), FsError{}}, {true, "文件已强制删除"}},
        {true, {failure(true, "Permission denied"), failure(true, "Operation not permitted")},
         {false, "强制删除失败: Operation not permitted"}},
        {false, {failure(false, "Read-only file system")}, {false, "删除失败: Read-only file system"}},
        {true, {failure(false, "Device or resource busy")}, {false, "删除失败: Device or resource busy"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.fs->removals.assign(c.removals.begin(), c.removals.end());
        // A refused attribute change must not decide the outcome.
        rig.fs->chmod_answer = failure(true, "Operation not permitted");
        EXPECT_EQ(rig.ops.delete_file("f", c.force), c.expected);
        EXPECT_TRUE(rig.fs->removals.empty());
    }
}

TEST(FileOperationsMessages, FolderRemovalFailuresMapToTheirMessages) {
    Rig rig;
    rig.fs->kind_answer = PathKind::directory;
    rig.fs->tree_answer = failure(true, "Permission denied");
    EXPECT_EQ(rig.ops.delete_folder("d"), OperationResult(false, "权限不足，请尝试强制删除"));
    rig.fs->tree_answer = failure(false, "Input/output error");
    EXPECT_EQ(rig.ops.delete_folder("d"), OperationResult(false, "删除失败: Input/output error"));
    EXPECT_EQ(rig.ops.delete_folder("d", true), OperationResult(true, "文件夹已强制删除"));
    EXPECT_EQ(rig.fs->calls.back(), "hooked tree d");
    EXPECT_EQ(rig.fs->calls[rig.fs->calls.size() - 2], "tree writable d");
}

TEST(FileOperationsMessages, TheHookClearsTheAttributeThenRepeatsTheStepOnce) {
    Rig rig;
    rig.fs->kind_answer = PathKind::directory;
    int repeats = 0;
    quiva::TreeStepFailure step;
    step.path = "d/held";
    step.error = failure(true, "Permission denied");
    step.repeat = [&](const std::string& p) {
        ++repeats;
        rig.fs->calls.push_back("repeat " + p);
        throw std::runtime_error("still held");  // ignored like any failure
        return FsError{};
    };
    rig.fs->tree_failures = {step};
    EXPECT_EQ(rig.ops.delete_folder("d", true), OperationResult(true, "文件夹已强制删除"));
    EXPECT_EQ(repeats, 1);
    const std::vector<std::string> expected = {"tree writable d", "writable d/held", "repeat d/held", "hooked tree d"};
    EXPECT_EQ(rig.fs->calls, expected);
}

TEST(FileOperationsMessages, RecycleOutcomesMapToTheirMessages) {
    Rig rig;
    rig.shell->answer = {quiva::RecycleOutcome::Kind::shell_code, 0, ""};
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(true, "已移动到回收站"));
    EXPECT_EQ(rig.shell->asked, "/abs/x");
    rig.shell->answer = {quiva::RecycleOutcome::Kind::shell_code, 124, ""};
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(false, "移动到回收站失败，错误码: 124"));
    rig.shell->answer = {quiva::RecycleOutcome::Kind::failure, 0, "Unable to find or create trash directory"};
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"),
              OperationResult(false, "移动到回收站失败: Unable to find or create trash directory"));
    rig.fs->kind_answer = PathKind::missing;
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(false, "路径不存在"));
    rig.fs->throw_on_kind = true;
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(false, "移动到回收站失败: boom"));
    EXPECT_EQ(rig.ops.delete_path("x"), OperationResult(false, "删除失败: boom"));
    EXPECT_EQ(rig.ops.force_delete("x"), OperationResult(false, "强制删除失败: boom"));
    EXPECT_EQ(rig.ops.get_file_icon("x"), std::optional<quiva::ShellIcon>(42));
}

TEST(SystemPaths, WindowsRulesWithDefaultsAndEnvironment) {
    const quiva::EnvLookup defaults = [](const std::string&) { return std::nullopt; };
    const quiva::EnvLookup custom = [](const std::string& name) -> std::optional<std::string> {
        if (name == "SystemRoot") return std::string("D:\\WinNT");
        return std::nullopt;
    };
    struct Case {
        const char* path;
        const char* cwd;
        bool with_defaults;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"c:\\WINDOWS", "C:\\Users", true, true},
        {"C:\\Windows\\", "C:\\Users", true, true},
        {"C:/Windows/System32/..", "C:\\Users", true, true},
        {"C:\\Windows\\System32", "C:\\Users", true, false},
        {"C:\\", "C:\\Users", true, true},
        {"c:", "C:\\Users", true, false},  // the current folder of drive C:
        {"..\\..", "C:\\Windows\\System32", true, true},
        {"Program Files (x86)", "C:\\", true, true},
        {"C:\\Program Files\\App", "C:\\", true, false},
        {"D:\\", "C:\\", true, false},
        {"D:\\WinNT", "C:\\", false, true},
        {"C:\\Windows", "C:\\", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quiva::is_windows_system_path(c.path, c.cwd, c.with_defaults ? defaults : custom), c.expected)
            << c.path << " in " << c.cwd;
}

TEST(SystemPaths, PosixRules) {
    struct Case {
        const char* path;
        const char* cwd;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"/", "/tmp", true},          {"//", "/tmp", true},          {"/usr/", "/tmp", true},
        {"/etc/../usr", "/tmp", true}, {"usr", "/", true},            {"../bin", "/home", true},
        {"/usr/lib/x", "/", false},   {"/home", "/", false},         {"/USR", "/", false},
        {"/tmp/quiva", "/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(quiva::is_posix_system_path(c.path, c.cwd), c.expected) << c.path;
    FileOperations ops;
    EXPECT_TRUE(ops.is_system_path("/usr"));
    EXPECT_FALSE(ops.is_system_path("/tmp/x"));
}
