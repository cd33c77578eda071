/*
 * Checks the list of largest files against a full sort of the sizes the fixture recorded while it
 * built its listing. Each test scans a fake tree, takes a SubtreeView of a folder and asks for a
 * number of files. Paths are compared only where sizes are distinct, because the order among equal
 * sizes is left open.
 */
#include "browse_fixture.h"

#include "engines/browse/largest_files.h"
#include "engines/scan/tree_edit.h"

#include <gtest/gtest.h>

#include <algorithm>

using browse_test::make_fixture;

namespace {

// Leaves out empty files, as the list under test is expected to do. The comparison looks at size
// alone, so files of equal size come out in no fixed order.
std::vector<std::pair<std::uint64_t, std::string>> sorted_by_size(const std::map<std::string, std::uint64_t>& files) {
    std::vector<std::pair<std::uint64_t, std::string>> all;
    for (const auto& [path, size] : files)
        if (size > 0) all.emplace_back(size, path);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return all;
}

}  // namespace

// The sizes are distinct because 100003 is prime and larger than both 7919 and the 600 indexes.
// Every ninth file is empty, 67 in all, which leaves 533: a count of 10000 must return those 533,
// not pad the list or fail.
TEST(LargestFiles, MatchTheFullSortOfTheFixture) {
    // Distinct sizes, in no order the tree keeps; some files empty.
    auto fixture = make_fixture(600, 7, [](int i) { return i % 9 == 0 ? 0u : std::uint64_t((i * 7919) % 100003) + 1; });
    ASSERT_TRUE(fixture.root);
    const auto want = sorted_by_size(fixture.files);
    for (std::size_t count : {std::size_t{1}, std::size_t{100}, std::size_t{10000}}) {
        const auto got = quiva::largest_files(quiva::SubtreeView::take(*fixture.root, quiva::linux_path_rules()), count);
        ASSERT_EQ(got.size(), std::min(count, want.size())) << count;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].size, want[i].first) << i;
            EXPECT_EQ(got[i].path, want[i].second) << i;
            EXPECT_EQ(got[i].folder() + "/" + got[i].name(), got[i].path) << i;
        }
    }
}

// The sizes 0, 10, 20 and 30 occur 75 times each, so the first 100 are all 75 files of 30 and some
// 25 of the 75 files of 20. Which 25 is open, so the test compares sizes and then checks that each
// path is real and listed once.
TEST(LargestFiles, TiesAtTheCutKeepTheRightSizesAndASubFolderSeesOnlyItsOwn) {
    auto fixture = make_fixture(300, 3, [](int i) { return std::uint64_t(i % 4) * 10; });
    ASSERT_TRUE(fixture.root);
    const auto want = sorted_by_size(fixture.files);
    const auto got = quiva::largest_files(quiva::SubtreeView::take(*fixture.root, quiva::linux_path_rules()), 100);
    ASSERT_EQ(got.size(), 100u);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].size, want[i].first) << i;
    std::set<std::string> paths;
    for (const auto& f : got) {
        EXPECT_EQ(fixture.files.at(f.path), f.size);
        paths.insert(f.path);
    }
    EXPECT_EQ(paths.size(), got.size());

    quiva::FileInfoPtr sub;
    for (const auto& child : fixture.root->children)
        if (child->is_directory && child->size > 0) sub = child;
    ASSERT_TRUE(sub);
    std::map<std::string, std::uint64_t> below;
    // The added slash keeps a sibling out: "/r/d1" alone would also match "/r/d10/f3".
    for (const auto& [path, size] : fixture.files)
        if (path.rfind(sub->path() + "/", 0) == 0) below[path] = size;
    // 1000 is more than the fixture's 300 files, so nothing is cut and the totals can be compared.
    const auto in_sub = quiva::largest_files(quiva::SubtreeView::take(*sub, quiva::linux_path_rules()), 1000);
    EXPECT_EQ(in_sub.size(), sorted_by_size(below).size());
    for (const auto& f : in_sub) EXPECT_TRUE(below.count(f.path)) << f.path;
}

TEST(LargestFiles, AFileRemovedFromTheTreeIsGoneFromTheList) {
    auto fixture = make_fixture(200, 5, [](int i) { return std::uint64_t(i) + 1; });
    ASSERT_TRUE(fixture.root);
    const auto rules = quiva::linux_path_rules();
    const auto before = quiva::largest_files(quiva::SubtreeView::take(*fixture.root, rules), 3);
    ASSERT_EQ(before.size(), 3u);
    // The sizes run from 1 to 200, so removing the file of 200 must move those of 199 and 198 up
    // to the first two places.
    ASSERT_TRUE(quiva::remove_and_shrink(fixture.root, before[0].path, rules));
    const auto after = quiva::largest_files(quiva::SubtreeView::take(*fixture.root, rules), 2);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].path, before[1].path);
    EXPECT_EQ(after[1].path, before[2].path);
}

// The callback asks to stop from the first call, and the answer must be empty rather than a
// partial list.
TEST(LargestFiles, ACancelledWalkGivesNothing) {
    auto fixture = make_fixture(200, 5, [](int i) { return std::uint64_t(i) + 1; });
    ASSERT_TRUE(fixture.root);
    EXPECT_TRUE(quiva::largest_files(quiva::SubtreeView::take(*fixture.root, quiva::linux_path_rules()), 10,
                                     [] { return true; })
                    .empty());
}
