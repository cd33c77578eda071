// A folder delete, plain or forced, is judged on the folder it opened: the
// tree is changed at a set point of the walk through the backend's hook,
// never by timing.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"
#include "platform/linux/linux_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using quiva::FileOperations;
using sandbox::exists;
using sandbox::Outcome;

namespace {

const std::string kMoved = " 在删除过程中被移走或替换，已不再指向开始删除的文件夹";

// A delete that runs `change` once `after` entries went.
Outcome delete_changing(const std::string& top, bool force, int after, const std::function<void()>& change) {
    int removed = 0;
    auto fs = std::make_shared<quiva::LinuxFileSystem>([&] {
        if (++removed == after) change();
    });
    const FileOperations ops(fs);
    return force ? ops.force_delete(top) : ops.delete_path(top);
}

void rename_or_report(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) std::perror("rename");
}

// A forced delete that renames `from` to `to` once `after` entries went.
Outcome force_delete_renaming(const std::string& top, int after, const std::string& from, const std::string& to) {
    return delete_changing(top, true, after, [&] { rename_or_report(from, to); });
}

void fill(const std::string& top, int files) {
    std::filesystem::create_directories(top + "/sub");
    for (int i = 0; i < files; ++i) sandbox::write_file(top + (i % 2 ? "/sub/f" : "/f") + std::to_string(i));
}

}  // namespace

TEST(ForcedDeleteOutcome, ARenameDuringTheWalkNeitherRedirectsItNorPassesForSuccess) {
    struct Case {
        const char* renamed;  // "parent" or "top"
        bool nobody;          // as an unprivileged user, with a root-owned folder inside that stays
        std::string expected;  // "{top}" stands for the path given
        int left_below_new_name;  // entries still below the folder under its new name
    };
    const std::string eacces = std::strerror(EACCES);
    const std::vector<Case> cases = {
        // The folder the walk opened is removed whole: that is what the user asked for.
        {"parent", false, "", -1},
        // The top renamed itself: its content went, the folder stays under the new name.
        {"top", false, "强制删除失败: '{top}'" + kMoved, 0},
        // What resisted is still reported, and so is the move.
        {"parent", true,
         "强制删除失败: '{top}'" + kMoved + "；3 项无法删除，首个原因: " + eacces + ": '{top}/rootsub/kept'", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renamed) + (c.nobody ? " as nobody" : " as root"));
        const std::string dir = sandbox::fresh_dir("forced-renamed");
        const std::string top = dir + "/parent/top";
        fill(top, 200);
        if (c.nobody) {
            sandbox::chown_tree(dir);
            std::filesystem::create_directory(top + "/rootsub");
            sandbox::write_file(top + "/rootsub/kept", "kept");
        }
        const bool parent = std::string(c.renamed) == "parent";
        const std::string from = parent ? dir + "/parent" : top;
        const std::string to = parent ? dir + "/renamed" : dir + "/parent/top-renamed";
        const std::string now_at = parent ? dir + "/renamed/top" : to;

        auto run = [&] { return force_delete_renaming(top, 50, from, to); };
        const Outcome outcome = c.nobody ? sandbox::as_nobody(run) : sandbox::in_child(run);

        std::string expected = c.expected;
        for (std::size_t at; (at = expected.find("{top}")) != std::string::npos;) expected.replace(at, 5, top);
        EXPECT_EQ(outcome, c.expected.empty() ? Outcome(true, "文件夹已强制删除") : Outcome(false, expected));
        EXPECT_FALSE(exists(top));
        EXPECT_TRUE(exists(to));
        if (c.left_below_new_name < 0) {
            EXPECT_FALSE(exists(now_at));
        } else {
            EXPECT_EQ(sandbox::snapshot(now_at).size(), static_cast<std::size_t>(c.left_below_new_name));
        }
        if (c.nobody) {
            EXPECT_EQ(sandbox::read_file(now_at + "/rootsub/kept"), "kept");
        }
    }
}

TEST(DeleteOutcome, AFolderRenamedOrReplacedDuringTheWalkIsToldAndItsReplacementStays) {
    struct Case {
        const char* change;  // "parent" renamed, "top" renamed, or top "replaced" by a new empty folder
        bool force;
        bool done;  // the folder the walk opened went, wherever it was moved
    };
    const std::vector<Case> cases = {
        {"parent", false, true},
        {"top", false, false},
        {"replaced", false, false},
        {"replaced", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.change) + (c.force ? " forced" : " plain"));
        const std::string dir = sandbox::fresh_dir("delete-changed");
        const std::string top = dir + "/parent/top";
        fill(top, 200);
        const std::string change = c.change;
        const std::string moved_to = change == "parent" ? dir + "/renamed/top" : top + "-renamed";
        const Outcome outcome = delete_changing(top, c.force, 50, [&] {
            if (change == "parent") return rename_or_report(dir + "/parent", dir + "/renamed");
            rename_or_report(top, moved_to);
            if (change == "replaced") std::filesystem::create_directory(top);
        });

        if (c.done) {
            EXPECT_EQ(outcome, Outcome(true, "文件夹已删除"));
            EXPECT_FALSE(exists(top));
            EXPECT_FALSE(exists(moved_to));
            continue;
        }
        const std::string failure = c.force ? "强制删除失败: '" : "删除失败: '";
        EXPECT_EQ(outcome, Outcome(false, failure + top + "'" + kMoved));
        // The walk emptied the folder it opened; that folder stays under its new name.
        EXPECT_TRUE(exists(moved_to));
        EXPECT_TRUE(sandbox::snapshot(moved_to).empty());
        // A folder put in its place is not the walk's to remove.
        EXPECT_EQ(exists(top), change == "replaced");
    }
}
