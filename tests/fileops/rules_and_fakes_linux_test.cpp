/*
 * Checks which message and which file system calls each delete, recycle and path query leads to,
 * without touching a real disk for the operations. A scripted file system and shell stand behind a
 * FileOperations object; a test sets their answers, runs one operation, then compares the returned
 * pair and the recorded calls. The fakes share a `present` flag, which a successful removal or
 * recycle clears, so tests that reuse a rig must set it again before the next operation. The last
 * tests feed tables of paths straight to the path rules for Windows and Linux.
 */
#include "engines/fileops/file_operations.h"
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>

using quiva::FileOperations;
using quiva::FsError;
using quiva::OperationResult;
using quiva::PathKind;

namespace {

// The permission flag matters more than the text: the operations choose the forced retry and the
// advice to force a delete by it, while the message is only passed on to the user.
FsError failure(bool permission, std::string message) {
    FsError e;
    e.failed = true;
    e.permission = permission;
    e.message = std::move(message);
    return e;
}

// A file system whose answers a test scripts, recording what was asked.
class ScriptedFileSystem : public quiva::FileSystem {
public:
    PathKind kind_answer = PathKind::file;
    bool link_answer = false;
    bool mount_answer = false;
    bool present = true;          // the entry, until a removal succeeds
    bool success_is_a_lie = false;  // removals succeed yet the entry stays
    std::deque<FsError> removals;           // one answer per remove_file call
    FsError chmod_answer;
    std::vector<quiva::TreeStepFailure> tree_failures;  // handed to the hook, if any
    FsError tree_answer;
    std::vector<std::string> calls;
    bool unresolvable = false;  // the current folder and links cannot be had
    quiva::DenialCause denial_answer = quiva::DenialCause::read_only;

    PathKind kind(const std::string&) override { return kind_answer; }
    // Both fields count: a kind of `missing` hides the entry even while `present` is true, and a
    // removed entry is gone although its kind answer stays the same.
    bool exists(const std::string&) override { return kind_answer != PathKind::missing && present; }
    bool is_link(const std::string&) override { return link_answer; }
    bool is_mount_point(const std::string&) override { return mount_answer; }
    FsError remove_file(const std::string& path) override {
        calls.push_back("remove " + path);
        // An empty queue answers with success, so a test scripts only the failures it needs. An
        // unexpected extra removal would therefore succeed and show up as a wrong result.
        FsError e = removals.empty() ? FsError{} : removals.front();
        if (!removals.empty()) removals.pop_front();
        // Only a success touches `present`. It normally becomes false; with `success_is_a_lie` it
        // stays true, which is how a removal that reports success but leaves the entry is played.
        if (!e) present = success_is_a_lie;
        return e;
    }
    // Logs its own entry and then goes through remove_file, so one call adds two entries and uses
    // up one scripted answer. A forced retry on "f" records "unlocked f" followed by "remove f".
    FsError remove_file_unlocking_folder(const std::string& path) override {
        calls.push_back("unlocked ");
        calls.back() += path;
        return remove_file(path);
    }
    FsError make_owner_writable(const std::string& path) override {
        calls.push_back("writable " + path);
        return chmod_answer;
    }
    quiva::TreeRemoval remove_tree(const std::string& path, const quiva::TreeErrorHook& hook,
                                   quiva::RemovalWatch*) override {
        // The failures reach the hook before this call is logged, so anything the hook recorded
        // through this object would stand ahead of the "hooked tree" entry.
        if (hook)
            for (const auto& f : tree_failures) hook(f);
        calls.push_back(std::string(hook ? "hooked " : "") + "tree " + path);
        quiva::TreeRemoval removal;
        removal.error = tree_answer;
        // One scripted step failure is enough to keep the top folder, even if the hook's repeat of
        // that step succeeds. The fake does not work out what the repeats would have freed.
        removal.top_removed = !tree_answer && tree_failures.empty();
        if (removal.top_removed) present = success_is_a_lie;
        return removal;
    }
    void make_tree_writable(const std::string& path, std::stop_token) override {
        calls.push_back("tree writable " + path);
    }
    std::optional<std::string> mount_point_below(const std::string&) override { return std::nullopt; }
    quiva::DenialCause denial_cause(const std::string&) override { return denial_answer; }
    // The prefixes "/abs/" and "/real/" differ so that a test can tell from a message or a
    // recorded path which of the two lookups an operation used.
    quiva::Outcome<std::string> absolute(const std::string& path) override {
        if (unresolvable) return quiva::Failure{"boom"};
        return "/abs/" + path;
    }
    quiva::Outcome<std::string> resolved(const std::string& path) override {
        if (unresolvable) return quiva::Failure{"boom"};
        return "/real/" + path;
    }
};

class ScriptedShell : public quiva::FileShell {
public:
    quiva::RecycleOutcome answer;
    std::string asked;
    std::function<void()> on_success;
    quiva::RecycleOutcome move_to_recycle_bin(const std::string& p) override {
        asked = p;
        // `on_success` must be set before a call that reaches this point, since calling an empty
        // std::function throws. Rig sets it.
        if (answer.kind == quiva::RecycleOutcome::Kind::done || answer.code == 0) on_success();
        return answer;
    }
    std::optional<quiva::ShellIcon> small_icon(const std::string&) override { return 42; }
};

// Owns the fakes together with the operations object that uses them, so a test can change answers
// between calls. The fakes are declared before `ops` because members are initialized in
// declaration order and `ops` is built from both.
struct Rig {
    std::shared_ptr<ScriptedFileSystem> fs = std::make_shared<ScriptedFileSystem>();
    std::shared_ptr<ScriptedShell> shell = std::make_shared<ScriptedShell>();
    FileOperations ops{fs, shell};
    Rig() {
        // The shell's callback keeps a plain pointer to the file system. It stays valid because
        // Rig holds the file system and, members being destroyed in reverse order, releases the
        // shell first.
        shell->on_success = [fs = fs.get()] { fs->present = fs->success_is_a_lie; };
    }
};

// Each step starts out as a failed file removal; a test that needs another kind of step overwrites
// `step` afterwards. `repeat` may be null for a step that is not expected to be tried again.
quiva::TreeStepFailure tree_step(std::string path, FsError error, std::function<FsError(const std::string&)> repeat) {
    quiva::TreeStepFailure step;
    step.step = quiva::TreeStepFailure::Step::remove_file;
    step.path = std::move(path);
    step.error = std::move(error);
    step.repeat = std::move(repeat);
    return step;
}

}  // namespace

// A second removal happens only when the delete is forced and the first refusal was about
// permission. Then the second answer decides: with "Operation not permitted" as the second error,
// that text is shown under the forced prefix. A forced delete that fails for another reason, such
// as a busy device, is not retried and keeps the plain prefix.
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
        // A leftover answer would mean that an expected retry never took place.
        EXPECT_TRUE(rig.fs->removals.empty());
        // The forced retry is the one that unlocks the folder holding the file.
        const bool retried = c.force && c.removals.size() == 2;
        EXPECT_EQ(std::count(rig.fs->calls.begin(), rig.fs->calls.end(), "unlocked f"), retried ? 1 : 0);
    }
}

// Each removal here reports success while the entry stays, so the operation has to look again
// before it answers. A forced file delete still gets the plain prefix, because its first removal
// did not fail and the forced retry never began; a forced folder delete has its own prefix.
TEST(FileOperationsMessages, SuccessIsReportedOnlyWhenTheEntryIsGone) {
    struct Case {
        PathKind kind;
        bool force;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {PathKind::file, false, "删除失败: 'x' 仍然存在"},
        {PathKind::file, true, "删除失败: 'x' 仍然存在"},
        {PathKind::directory, false, "删除失败: 'x' 仍然存在"},
        {PathKind::directory, true, "强制删除失败: 'x' 仍然存在"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.fs->kind_answer = c.kind;
        rig.fs->success_is_a_lie = true;
        EXPECT_EQ(c.force ? rig.ops.force_delete("x") : rig.ops.delete_path("x"), OperationResult(false, c.expected));
    }
    Rig rig;
    rig.fs->success_is_a_lie = true;
    rig.shell->answer = {quiva::RecycleOutcome::Kind::done, 0, ""};
    // The message names the resolved path, not the "x" that was passed in.
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(false, "移动到回收站失败: '/real/x' 仍然存在"));
}

// One rig serves all the steps, since a failed tree removal leaves the folder present. A
// permission error is reworded into advice to force the delete only in the plain case; other
// errors keep the system's text, with the prefix showing whether force was used.
TEST(FileOperationsMessages, FolderRemovalFailuresMapToTheirMessages) {
    Rig rig;
    rig.fs->kind_answer = PathKind::directory;
    rig.fs->tree_answer = failure(true, "Permission denied");
    EXPECT_EQ(rig.ops.delete_folder("d"), OperationResult(false, "权限不足，请尝试强制删除"));
    rig.fs->tree_answer = failure(false, "Input/output error");
    EXPECT_EQ(rig.ops.delete_folder("d"), OperationResult(false, "删除失败: Input/output error"));
    EXPECT_EQ(rig.ops.delete_folder("d", true), OperationResult(false, "强制删除失败: Input/output error"));
    EXPECT_EQ(rig.fs->calls.back(), "hooked tree d");
    // The write permissions have to be opened up before the walk starts, so this entry must stand
    // directly ahead of the hooked tree removal.
    EXPECT_EQ(rig.fs->calls[rig.fs->calls.size() - 2], "tree writable d");
    rig.fs->tree_answer = FsError{};
    EXPECT_EQ(rig.ops.delete_folder("d", true), OperationResult(true, "文件夹已强制删除"));
}

// Four failed steps go to the hook and two are counted. "d/held" throws on its repeat and "d/mnt"
// is a mount point, so both remain; "d/fixed" succeeds on its repeat, and "d/locked" failed only
// at listing, which is not counted. The first counted reason is the text of the exception, "still
// held".
TEST(FileOperationsMessages, TheForcedHookRepeatsEachStepOnceAndCountsWhatIsLeft) {
    Rig rig;
    rig.fs->kind_answer = PathKind::directory;
    std::map<std::string, int> repeats;
    auto repeat_failing_with = [&](const char* what) {
        // `what` is copied because the outer lambda's parameter is gone once it returns, while
        // `repeats` is captured by reference so that all the steps count into the same map.
        return [&, what](const std::string& p) -> FsError {
            ++repeats[p];
            if (std::string(what) == "throw") throw std::runtime_error("still held");
            // An empty string means that the repeat succeeds, and "throw" is handled above, so
            // other text becomes a permission failure carrying that text.
            return what[0] ? failure(true, what) : FsError{};
        };
    };
    FsError mount = failure(false, "Device or resource busy");
    // This cause is what keeps the step from being repeated. The whole-map comparison below proves
    // it, since even one repeat would have added a "d/mnt" entry.
    mount.cause = FsError::Cause::mount_point;
    mount.path = "d/mnt";
    quiva::TreeStepFailure unlisted = tree_step("d/locked", failure(true, "Permission denied"),
                                                repeat_failing_with("Permission denied"));
    unlisted.step = quiva::TreeStepFailure::Step::list;
    rig.fs->tree_failures = {
        tree_step("d/held", failure(true, "Permission denied"), repeat_failing_with("throw")),
        unlisted,  // its folder's own removal is what counts
        tree_step("d/fixed", failure(true, "Permission denied"), repeat_failing_with("")),
        tree_step("d/mnt", mount, repeat_failing_with("never")),
    };
    EXPECT_EQ(rig.ops.delete_folder("d", true),
              OperationResult(false, "强制删除失败: 2 项无法删除，首个原因: still held"));
    const std::map<std::string, int> expected_repeats = {{"d/held", 1}, {"d/locked", 1}, {"d/fixed", 1}};
    EXPECT_EQ(repeats, expected_repeats);
    // The repeats clear what stands in their way themselves, bound to their
    // folder; nothing is changed through a path that could have been swapped.
    const std::vector<std::string> expected = {"tree writable d", "hooked tree d"};
    EXPECT_EQ(rig.fs->calls, expected);

    // A mount point first gives the reason the user sees.
    rig.fs->tree_failures = {tree_step("d/mnt", mount, nullptr)};
    EXPECT_EQ(rig.ops.delete_folder("d", true),
              OperationResult(false, "强制删除失败: 1 项无法删除，首个原因: 'd/mnt' 是挂载点，文件操作不会进入或移除挂载点"));
}

// The exception thrown by the repeat must not leave remove_readonly, or the test would fail here.
// The order of the recorded calls matters too: a repeat before the attribute change would meet the
// same refusal again.
TEST(FileOperationsMessages, RemoveReadonlyClearsTheAttributeThenRepeatsOnce) {
    Rig rig;
    int repeats = 0;
    rig.ops.remove_readonly(
        [&](const std::string& p) -> FsError {
            ++repeats;
            rig.fs->calls.push_back("repeat " + p);
            throw std::runtime_error("ignored");
        },
        "f", failure(true, "Permission denied"));
    EXPECT_EQ(repeats, 1);
    const std::vector<std::string> expected = {"writable f", "repeat f"};
    EXPECT_EQ(rig.fs->calls, expected);
}

TEST(FileOperationsMessages, PathsThatNameNoEntryOfTheirOwnAreRefusedBeforeAnyAction) {
    using Op = std::function<OperationResult(const FileOperations&, const std::string&)>;
    // `failure` ends in a colon and a space, so the reason for a refusal can be appended directly.
    // `empty` is a whole message of its own, and the folder deletes word it differently from the
    // others.
    struct OpCase {
        Op run;
        const char* failure;
        const char* empty;
        PathKind mounted = PathKind::directory;  // what the mount point is to this operation
    };
    const std::vector<OpCase> ops = {
        {[](const FileOperations& o, const std::string& p) { return o.delete_path(p); }, "删除失败: ", "路径不存在"},
        {[](const FileOperations& o, const std::string& p) { return o.force_delete(p); }, "强制删除失败: ", "路径不存在"},
        {[](const FileOperations& o, const std::string& p) { return o.delete_file(p); }, "删除失败: ", "路径不存在",
         PathKind::file},
        {[](const FileOperations& o, const std::string& p) { return o.delete_file(p, true); }, "强制删除失败: ",
         "路径不存在", PathKind::file},
        {[](const FileOperations& o, const std::string& p) { return o.delete_folder(p); }, "删除失败: ",
         "路径不是文件夹"},
        {[](const FileOperations& o, const std::string& p) { return o.delete_folder(p, true); }, "强制删除失败: ",
         "路径不是文件夹"},
        {[](const FileOperations& o, const std::string& p) { return o.move_to_recycle_bin(p); }, "移动到回收站失败: ",
         "路径不存在"},
    };
    const std::string dots = "路径的最后一项是 \".\" 或 \"..\"，不予处理";
    for (const OpCase& op : ops) {
        // The forms ending in separators, such as "a/../" and "a/.//", show that these do not hide
        // a final dot component from the check.
        for (const char* path : {".", "..", "a/.", "a/..", "a/../", "a/.//"}) {
            Rig rig;
            rig.fs->kind_answer = PathKind::directory;
            EXPECT_EQ(op.run(rig.ops, path), OperationResult(false, op.failure + dots)) << path;
            EXPECT_TRUE(rig.fs->calls.empty()) << path;
        }
        // A new rig answers that a file exists whatever the path, so the refusal of the empty
        // string has to come from the operation itself.
        Rig rig;
        EXPECT_EQ(op.run(rig.ops, ""), OperationResult(false, op.empty));
        rig.fs->kind_answer = op.mounted;
        rig.fs->mount_answer = true;
        EXPECT_EQ(op.run(rig.ops, "m/"),
                  OperationResult(false, std::string(op.failure) + "'m' 是挂载点，文件操作不会进入或移除挂载点"));
        // The fake records only calls that change something, not questions such as `kind` or
        // `is_link`. An empty list therefore means that nothing was altered, while lookups were
        // still allowed.
        EXPECT_TRUE(rig.fs->calls.empty());
        EXPECT_TRUE(rig.shell->asked.empty());
    }
}

// Left in place, the separators would make the system follow the link to its target. The stripped
// path goes through a single file removal instead of a tree walk, yet the message still speaks of
// a folder because the kind is taken from the target.
TEST(FileOperationsMessages, TrailingSeparatorsAreDroppedSoALinkGoesAsALink) {
    Rig rig;
    rig.fs->kind_answer = PathKind::directory;  // the link's target
    rig.fs->link_answer = true;
    EXPECT_EQ(rig.ops.force_delete("o/link//"), OperationResult(true, "文件夹已强制删除"));
    const std::vector<std::string> expected = {"remove o/link"};
    EXPECT_EQ(rig.fs->calls, expected);
}

// The recorded call shows that such an entry takes the file route even though its kind is not
// `file`.
TEST(FileOperationsMessages, AnEntryThatIsNeitherFileNorFolderIsDeletedAsAFile) {
    Rig rig;
    rig.fs->kind_answer = PathKind::other;  // a FIFO, socket, device node or dangling link
    EXPECT_EQ(rig.ops.delete_path("fifo"), OperationResult(true, "文件已删除"));
    EXPECT_EQ(rig.fs->calls, std::vector<std::string>{"remove fifo"});
}

TEST(FileOperationsMessages, RecycleOutcomesMapToTheirMessages) {
    Rig rig;
    rig.shell->answer = {quiva::RecycleOutcome::Kind::shell_code, 0, ""};
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x/"), OperationResult(true, "已移动到回收站"));
    EXPECT_EQ(rig.shell->asked, "/real/x");
    // The move above cleared the flag. Without this reset the next call would find no entry and
    // never reach the shell's code 124.
    rig.fs->present = true;
    rig.shell->answer = {quiva::RecycleOutcome::Kind::shell_code, 124, ""};
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(false, "移动到回收站失败，错误码: 124"));
    rig.shell->answer = {quiva::RecycleOutcome::Kind::failure, 0, "Unable to find or create trash directory"};
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"),
              OperationResult(false, "移动到回收站失败: Unable to find or create trash directory"));
    // From here the existence check answers before the shell is asked, so the scripted failure
    // above no longer matters.
    rig.fs->kind_answer = PathKind::missing;
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(false, "路径不存在"));
    rig.fs->kind_answer = PathKind::directory;
    rig.fs->present = true;
    // An operation that cannot resolve the path has to refuse rather than go on with the raw one.
    // Each puts its own prefix before "boom", deletion_refusal returns the bare reason, and the
    // icon lookup still answers.
    rig.fs->unresolvable = true;
    EXPECT_EQ(rig.ops.move_to_recycle_bin("x"), OperationResult(false, "移动到回收站失败: boom"));
    EXPECT_EQ(rig.ops.delete_path("x"), OperationResult(false, "删除失败: boom"));
    EXPECT_EQ(rig.ops.force_delete("x"), OperationResult(false, "强制删除失败: boom"));
    EXPECT_EQ(rig.ops.deletion_refusal("x"), std::optional<std::string>("boom"));
    EXPECT_EQ(rig.ops.get_file_icon("x"), std::optional<quiva::ShellIcon>(42));
}

TEST(PathRules, TrailingSeparatorsAndDotComponents) {
    struct Case {
        const char* path;
        bool windows;
        const char* stripped;
        bool dot;
    };
    // Stripping stops at a root: "///" becomes "/" and "C:\" keeps its separator. A backslash is
    // an ordinary character under the Linux rules, so "a\" is unchanged there. "C:.." counts as a
    // dot component although no separator precedes the dots, while "..." and ".hidden" are plain
    // names.
    const std::vector<Case> cases = {
        {"o/link/", false, "o/link", false},    {"o/link//", false, "o/link", false},
        {"o/link/.", false, "o/link/.", true},  {"o/..//", false, "o/..", true},
        {"..", false, "..", true},              {"/", false, "/", false},
        {"///", false, "/", false},             {"", false, "", false},
        {"o/.hidden", false, "o/.hidden", false}, {"o/...", false, "o/...", false},
        {"a\\", false, "a\\", false},           {"C:\\x\\", true, "C:\\x", false},
        {"C:\\", true, "C:\\", false},          {"C:/x/", true, "C:/x", false},
        {"C:..", true, "C:..", true},           {"x\\.\\", true, "x\\.", true},
        {"\\\\", true, "\\", false},
    };
    for (const Case& c : cases) {
        const quiva::PathRules rules = c.windows ? quiva::windows_path_rules() : quiva::linux_path_rules();
        EXPECT_EQ(quiva::strip_trailing_separators(c.path, rules), c.stripped) << c.path;
        // This call gets the unstripped path, so the check must skip trailing separators by
        // itself: "o/..//" is true.
        EXPECT_EQ(quiva::ends_in_dot_component(c.path, rules), c.dot) << c.path;
    }
}

TEST(SystemPaths, WindowsRulesWithDefaultsAndEnvironment) {
    const quiva::EnvLookup defaults = [](const std::string&) { return std::nullopt; };
    // Gives the system folder another place. It replaces the default instead of adding to it: with
    // this lookup "D:\WinNT" is a system path and "C:\Windows" no longer is.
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
    // A path is made absolute against the current folder and its dots are folded before the
    // comparison, which ignores case. "..\.." from "C:\Windows\System32" gives "C:\", a system
    // path. The match is exact, so "C:\Windows\System32" itself is not one, while adding "\.." to
    // it leads back to "C:\Windows".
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
        EXPECT_EQ(quiva::is_system_path(c.path, c.cwd, quiva::windows_path_rules(), c.with_defaults ? defaults : custom),
                  c.expected)
            << c.path << " in " << c.cwd;
}

TEST(SystemPaths, PosixRules) {
    struct Case {
        const char* path;
        const char* cwd;
        bool expected;
    };
    // The comparison is exact and respects case: "/USR" and "/usr/lib/x" do not match. Relative
    // paths are joined to the current folder first, so "../bin" from "/home" becomes "/bin".
    const std::vector<Case> cases = {
        {"/", "/tmp", true},          {"//", "/tmp", true},          {"/usr/", "/tmp", true},
        {"/etc/../usr", "/tmp", true}, {"usr", "/", true},            {"../bin", "/home", true},
        {"/usr/lib/x", "/", false},   {"/home", "/", false},         {"/USR", "/", false},
        {"/tmp/quiva", "/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quiva::is_system_path(c.path, c.cwd, quiva::linux_path_rules(), nullptr), c.expected) << c.path;
    // The same rules are asked once more through a real operations object, without the fakes.
    FileOperations ops;
    EXPECT_TRUE(ops.is_system_path("/usr"));
    EXPECT_FALSE(ops.is_system_path("/tmp/x"));
}
