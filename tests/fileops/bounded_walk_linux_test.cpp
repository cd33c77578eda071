// The walk itself: how many folders it holds open, and what it does when a
// folder it closed for the window is moved away under it.
#include "fileops/fileops_sandbox.h"
#include "platform/descriptor_budget.h"
#include "platform/linux/bounded_tree_walk.h"
#include "platform/linux/path_parent.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

std::size_t open_descriptors() {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.path().filename() != ".";
    return n;
}

// Records what the walk meets and removes nothing.
class Recorder : public quiva::posix::TreeVisitor {
public:
    std::function<void(const std::string&)> at_leaf;
    std::size_t most_open = 0;
    std::size_t leaves = 0;
    std::size_t folders_left = 0;
    std::vector<std::string> moved_paths;

    bool listed(int, const std::vector<quiva::posix::WalkEntry>&) override {
        most_open = std::max(most_open, open_descriptors());
        return true;
    }
    bool leaf(int, const std::string&, const quiva::posix::WalkPath& path) override {
        ++leaves;
        if (at_leaf) at_leaf(path.str());
        return true;
    }
    bool left(int, const std::string&, const quiva::posix::WalkPath&) override {
        ++folders_left;
        return true;
    }
    bool unlisted(int, const std::string&, const quiva::posix::WalkPath&, int) override { return false; }
    bool mount_point(const quiva::posix::WalkPath&) override { return false; }
    void moved(const quiva::posix::WalkPath& path) override { moved_paths.push_back(path.str()); }
};

bool walk(const std::string& top, Recorder& recorder) {
    auto parent = quiva::posix::open_parent(top);
    return parent && quiva::posix::walk_tree(parent->fd.get(), parent->name, top, recorder);
}

}  // namespace

TEST(BoundedTreeWalk, HoldsAFixedWindowOfFoldersAtAnyDepth) {
    const std::string top = sandbox::fresh_dir("walk-window");
    sandbox::make_chain(top, 300);
    const std::size_t before = open_descriptors();
    Recorder recorder;
    ASSERT_TRUE(walk(top, recorder));
    EXPECT_EQ(recorder.leaves, 1u);
    EXPECT_EQ(recorder.folders_left, 301u);
    // The window, the top's parent, and the listing's own descriptor.
    EXPECT_LE(recorder.most_open, before + quiva::descriptor_budget().removal + 3);
    EXPECT_EQ(open_descriptors(), before);
}

TEST(BoundedTreeWalk, StopsWhenAFolderOutsideTheWindowWasMovedAway) {
    const std::string dir = sandbox::fresh_dir("walk-moved");
    const std::string top = dir + "/top";
    std::filesystem::create_directory(top);
    sandbox::make_chain(top, 60, "d");
    Recorder recorder;
    // At the bottom, move the folder at depth 5 elsewhere: its old parent is
    // no longer its ".." when the walk climbs back.
    recorder.at_leaf = [&](const std::string&) {
        ASSERT_EQ(std::rename((top + "/d/d/d/d/d").c_str(), (dir + "/elsewhere").c_str()), 0);
    };
    EXPECT_FALSE(walk(top, recorder));
    EXPECT_EQ(recorder.moved_paths, std::vector<std::string>{top + "/d/d/d/d"});
    // It stopped there: only the 55 folders below the moved one were left.
    EXPECT_EQ(recorder.folders_left, 55u);
}
