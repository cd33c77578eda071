/*
 * Checks what can be done with a tree after its scan has ended: finding nodes by path, pruning
 * paths and writing JSON. Each test scans its own copy of one small in-memory sample, because
 * pruning changes the tree for everyone who holds it. Nodes are compared by pointer where being
 * the same object matters.
 */
#include "scan_test_support.h"

#include "engines/scan/json_tree.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace scan_test;
using quiva::FileInfoPtr;

namespace {

// /r: a (dir: x 20, y (dir: x 10)), b 20, x 10 — "x" on several levels.
FileInfoPtr scanned_sample() {
    auto fake = std::make_shared<FakeListing>();
    // The entries are out of size order on purpose, so that a sorted result cannot come from the
    // input order.
    fake->dirs["/r"] = {{"b", false, 20}, {"a", true, 0}, {"x", false, 10}};
    fake->dirs["/r/a"] = {{"y", true, 0}, {"x", false, 20}};
    fake->dirs["/r/a/y"] = {{"x", false, 10}};
    quiva::ParallelScan scan("/r", 2, options_with(fake, 0));
    // The scan object is destroyed on return, so the tree must keep alive whatever it still reads
    // from.
    return run_scan(scan).tree;
}

}  // namespace

TEST(ScannedTree, HandlesShowTheSortedTreeAndStayTheSameObjects) {
    const FileInfoPtr root = scanned_sample();
    ASSERT_TRUE(root);
    // The 60 bytes are 30 below a, 20 in b and 10 in x.
    EXPECT_EQ(root->to_string(), "FileInfo(name='r', path='/r', size=60, is_directory=True, children=3)");
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children[0]->name(), "a");  // 30, then b 20, then x 10
    EXPECT_EQ(root->children[1]->name(), "b");
    const FileInfoPtr a = root->children[0];
    EXPECT_EQ(a->children[0]->path(), "/r/a/x");
    EXPECT_EQ(a->children[1]->children[0]->path(), "/r/a/y/x");
    EXPECT_EQ(a, root->children[0]);  // made once, then shared
    const auto rules = quiva::linux_path_rules();
    // The doubled slash, the dot, the step up and the trailing slash all reduce to /r/a/y, and the
    // lookup must give the very handle that children gives.
    EXPECT_EQ(quiva::find_node(root, "//r/./a/y/../y/", rules), a->children[1]);
    EXPECT_EQ(quiva::find_node(root, "/r/a/y/x", rules)->size, 10u);
    // Here b is a file, so nothing can be found below it.
    EXPECT_EQ(quiva::find_node(root, "/r/b/x", rules), nullptr);
    EXPECT_EQ(quiva::find_node(root, "/r/a/z", rules), nullptr);
}

TEST(ScannedTree, PruningReachesEveryHolderAndKeepsHeldSubtrees) {
    const FileInfoPtr root = scanned_sample();
    ASSERT_TRUE(root);
    const FileInfoPtr cached = root;  // the per-drive cache holds the same tree
    const FileInfoPtr a = quiva::find_node(root, "/r/a", quiva::linux_path_rules());
    ASSERT_TRUE(a);
    EXPECT_EQ(quiva::remove_path_from_tree(cached, "/r/a/y/x"), 1u);
    EXPECT_TRUE(a->children[1]->children.empty());
    EXPECT_EQ(a->children[1]->size, 10u);  // sizes stay
    // The whole path is matched, not the name: /r/a/x stays, as the two children of a show further
    // down.
    EXPECT_EQ(quiva::remove_path_from_tree(cached, "/r/x"), 1u);
    EXPECT_EQ(quiva::remove_path_from_tree(cached, "/r/none/x"), 0u);
    // This path does not start at the tree's root, so nothing is removed.
    EXPECT_EQ(quiva::remove_path_from_tree(cached, "/q/a"), 0u);

    const FileInfoPtr y = a->children[1];
    EXPECT_EQ(quiva::remove_children_with_path(*root, "/r/a"), 1u);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->name(), "b");
    EXPECT_EQ(a->children.size(), 2u);  // a holder keeps it whole
    EXPECT_EQ(y->path(), "/r/a/y");
    // Only b with 20 bytes is left, yet the total is not recomputed.
    EXPECT_EQ(root->size, 60u);
}

TEST(ScannedTree, JsonFromTheStorageEqualsJsonFromHandles) {
    const FileInfoPtr root = scanned_sample();
    ASSERT_TRUE(root);
    std::ostringstream straight;
    quiva::write_json_tree(straight, root);  // nothing made yet: read from the storage
    EXPECT_NE(straight.str().find("{\"name\":\"x\",\"path\":\"/r/a/y/x\",\"size\":10,"), std::string::npos)
        << straight.str();
    // This walk must come after the first write, since reading children is what makes the handles.
    // The second write then has them to use, and both texts must match.
    std::vector<FileInfoPtr> pending{root};
    while (!pending.empty()) {  // make every handle
        const FileInfoPtr node = pending.back();
        pending.pop_back();
        for (const auto& c : node->children) pending.push_back(c);
    }
    std::ostringstream from_handles;
    quiva::write_json_tree(from_handles, root);
    EXPECT_EQ(straight.str(), from_handles.str());
}
