// Removing a name never changes the file behind it: a hard link shares its
// mode with every other name of the same file, inside the tree or not.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

using quiva::FileOperations;
using sandbox::exists;
using sandbox::mode_of;
using sandbox::Outcome;

namespace {

// Files outside the target with the modes that must survive, and a target
// folder holding hard links to them.
struct LinkedFiles {
    std::string outside;
    std::string top;

    explicit LinkedFiles(const std::string& dir) : outside(dir + "/outside"), top(dir + "/top") {
        std::filesystem::create_directories(outside);
        std::filesystem::create_directories(top + "/sub");
        sandbox::write_file(outside + "/read-only", "ro");
        sandbox::write_file(outside + "/no-access", "none");
        link((outside + "/read-only").c_str(), (top + "/ro-link").c_str());
        link((outside + "/no-access").c_str(), (top + "/sub/none-link").c_str());
        sandbox::chown_tree(dir);
        chmod((outside + "/read-only").c_str(), 0444);
        chmod((outside + "/no-access").c_str(), 0000);
    }

    void expect_untouched() const {
        EXPECT_EQ(mode_of(outside + "/read-only"), 0444u);
        EXPECT_EQ(mode_of(outside + "/no-access"), 0000u);
        EXPECT_EQ(sandbox::read_file(outside + "/read-only"), "ro");
        EXPECT_EQ(sandbox::read_file(outside + "/no-access"), "none");
    }
};

}  // namespace

TEST(HardLinks, ForcedRemovalLeavesTheModeOfLinkedFilesAlone) {
    using Run = std::function<Outcome(const std::function<Outcome()>&)>;
    struct Case {
        const char* who;
        Run run;
        mode_t folder_mode;  // of the folder holding the links
    };
    const std::vector<Case> cases = {
        {"root", sandbox::in_child, 0755},
        // The unprivileged owner needs the folder unlocked, never the files.
        {"nobody", sandbox::as_nobody, 0555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const LinkedFiles tree(sandbox::fresh_dir("hard-links"));
        chmod((tree.top + "/sub").c_str(), c.folder_mode);

        // One link alone: the folder's mode is given back after.
        const Outcome one = c.run([&] { return FileOperations().force_delete(tree.top + "/sub/none-link"); });
        EXPECT_TRUE(one.first) << one.second;
        EXPECT_FALSE(exists(tree.top + "/sub/none-link"));
        EXPECT_EQ(mode_of(tree.top + "/sub"), c.folder_mode);
        tree.expect_untouched();

        const Outcome whole = c.run([&] { return FileOperations().force_delete(tree.top); });
        EXPECT_EQ(whole, Outcome(true, "文件夹已强制删除"));
        EXPECT_FALSE(exists(tree.top));
        tree.expect_untouched();
    }
}
