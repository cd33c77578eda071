/*
 * Checks which slices the share chart draws for a folder: the five largest children, the remaining
 * ones merged into one, and the drive's free space at the end. The trees are built in memory and
 * given to the model, and the free space comes from the fake's usage. A chart appears some time
 * after its folder is opened, so tests wait for the expected slices, and pause for a fixed time
 * where none or no others should come. Between rounds show_drives() leaves the drive, so that
 * opening it picks up the new tree and usage.
 */
#include "disk_page_support.h"

#include "engines/scan/file_info.h"
#include "widgets/pie_chart_widget.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t GiB = 1073741824ULL;

class ShareChartTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeDiskStats> stats = [] {
        auto s = std::make_shared<FakeDiskStats>();
        s->add_drive("/data", usage_of(100 * GiB, 40 * GiB, 60.0));
        return s;
    }();
    DiskWindow window{stats};
    DiskPageView& page = window.page();

    // Drive usage that cannot be read: no free-space slice.
    void clear_usage() {
        // The page's workers look up the same map.
        std::lock_guard guard(stats->lock);
        stats->usage.clear();
    }
    void set_free(std::uint64_t bytes) {
        std::lock_guard guard(stats->lock);
        // Stored with and without the trailing slash, as add_drive() does, so either spelling of
        // the query finds the new figure.
        stats->usage["/data"] = stats->usage["/data/"] = usage_of(100 * GiB, bytes, 60.0);
    }
    std::vector<QString> legend() {
        const QStringList texts = page.browser().chart().legend_texts();
        return {texts.begin(), texts.end()};
    }
    std::vector<QString> labels() {
        std::vector<QString> out;
        for (const auto& s : page.browser().chart().slices()) out.push_back(s.label);
        return out;
    }
    // Builds /data with plain files as children and their sum as its size. A test that adds a
    // child afterwards has to raise that size itself.
    static quiva::FileInfoPtr folder(std::vector<std::pair<std::string, std::uint64_t>> children) {
        std::vector<quiva::FileInfoPtr> nodes;
        std::uint64_t total = 0;
        for (const auto& [name, size] : children) {
            nodes.push_back(quiva::make_file_info(name, "/data/" + name, size, false));
            total += size;
        }
        return quiva::make_file_info("data", "/data", total, true, std::move(nodes));
    }
};

TEST_F(ShareChartTest, FiveRanksThenOthersThenFreeSpace) {
    clear_usage();
    // Exactly five children, so there is nothing to merge, and with the usage unreadable no
    // free-space slice either. They are given out of order to show the sorting by size.
    page.model().set_tree("/data", {folder({{"a", 5}, {"b", 8}, {"c", 7}, {"d", 6}, {"e", 4}})});
    page.open_drive("/data");
    ASSERT_TRUE(wait_until([&] { return page.browser().chart().slices().size() == 5; })) << labels().size();
    EXPECT_EQ(labels(), (std::vector<QString>{"b", "c", "d", "a", "e"}));
    EXPECT_EQ(page.browser().chart().slices()[4].color, QStringLiteral("#88cc00"));

    page.show_drives();
    set_free(1024);
    // h to d, with sizes 8 to 4, take the five ranks; c, b, a and the empty sub are merged. With
    // the free space that makes seven slices.
    auto root = folder({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}, {"h", 8}});
    // A folder whose one row has a size nobody knows.
    auto sub = quiva::make_file_info("sub", "/data/sub", 0, true);
    auto inner = quiva::make_file_info("inner", "/data/sub/inner", 0, true);
    inner->unlisted = true;
    sub->children.push_back(inner);
    // sub has size 0, so the root's total still holds.
    root->children.push_back(sub);
    page.model().set_tree("/data", {root});
    page.open_drive("/data");
    ASSERT_TRUE(wait_until([&] { return page.browser().chart().slices().size() == 7; })) << labels().size();
    EXPECT_EQ(page.browser().chart().slices()[5].label, QStringLiteral("其他"));
    EXPECT_EQ(page.browser().chart().slices()[5].value, 6.0);  // 3 + 2 + 1 + 0
    EXPECT_EQ(page.browser().chart().slices()[5].color, QStringLiteral("#f0e68c"));
    EXPECT_EQ(page.browser().chart().slices()[6].color, QStringLiteral("#888888"));
    EXPECT_EQ(legend(), (std::vector<QString>{"h: 8.0 B", "g: 7.0 B", "f: 6.0 B", "e: 5.0 B", "d: 4.0 B",
                                              "其他: 6.0 B", "剩余空间: 1.0 KB"}));

    // Nothing of known size and no free space: nothing is drawn, and the
    // folder left behind is not kept.
    page.show_drives();
    clear_usage();
    page.open_drive("/data");
    // Without free space six slices remain: five ranks and the merged one. Seeing them first
    // proves that the empty chart below was cleared and not just still undrawn.
    ASSERT_TRUE(wait_until([&] { return page.browser().chart().slices().size() == 6; })) << labels().size();
    page.open_folder("/data/sub");
    QTest::qWait(120);
    // Compares pointers: the list stands on this very node, so the empty chart belongs to sub.
    EXPECT_EQ(page.model().listed_node(), sub);
    EXPECT_TRUE(page.browser().chart().slices().empty()) << labels().size();
    EXPECT_TRUE(legend().empty());
}

TEST_F(ShareChartTest, LegendNamesAndZeroSizes) {
    clear_usage();
    // In UTF-8 this is 40 bytes, so a limit counted in bytes would cut a name that may still be
    // shown whole.
    const std::string twenty = "一二三四五六七八九十abcdefghij";        // 20 code points
    const std::string twenty_one = "一二三四五六七八九十abcdefghijk";  // 21
    page.model().set_tree("/data", {folder({{twenty, 0}, {twenty_one, 0}})});
    page.open_drive("/data");
    // Children of size 0 still get a slice and a legend line, though the ring has no span for
    // them.
    ASSERT_TRUE(wait_until([&] { return page.browser().chart().slices().size() == 2; }));
    EXPECT_TRUE(page.browser().chart().donut().spans().empty());  // nothing to draw
    // A name of more than 20 code points keeps its first 17, here ten characters and "abcdefg",
    // and three dots bring it back to 20.
    EXPECT_EQ(legend(), (std::vector<QString>{QString::fromStdString(twenty) + ": 0 B",
                                              QStringLiteral("一二三四五六七八九十abcdefg...: 0 B")}));
}

// A child is a child whatever its name; the free space is the drive's alone.
TEST_F(ShareChartTest, AChildNamedLikeTheFreeSpaceIsAChildAndTheFreeSpaceComesFromTheDrive) {
    page.model().set_tree("/data", {folder({{"a", 10}, {"【剩余空间】", 7}})});
    page.open_drive("/data");
    ASSERT_TRUE(wait_until([&] { return page.browser().chart().slices().size() == 3; })) << labels().size();
    // The free space stands last although its 40 GiB dwarf both children: it is not ranked among
    // them.
    EXPECT_EQ(labels(), (std::vector<QString>{"a", "【剩余空间】", "剩余空间"}));
    EXPECT_EQ(page.browser().chart().slices()[1].value, 7.0);
    EXPECT_EQ(page.browser().chart().slices()[2].value, double(40 * GiB));

    // Unreadable usage: no free-space slice.
    page.show_drives();
    clear_usage();
    page.open_drive("/data");
    // The child keeps its slice when the drive's figure is gone, so the two are not told apart by
    // their label.
    ASSERT_TRUE(wait_until([&] { return labels() == std::vector<QString>{"a", "【剩余空间】"}; }));
}

TEST_F(ShareChartTest, AChartForAFolderLeftBehindIsNeverDrawn) {
    auto root = folder({{"a", 10}});
    auto sub = quiva::make_file_info("sub", "/data/sub", 5, true);
    sub->children.push_back(quiva::make_file_info("inner", "/data/sub/inner", 5, false));
    root->children.push_back(sub);
    // folder() counted only the 10 bytes of a, so the 5 of sub are added by hand.
    root->size += 5;
    page.model().set_tree("/data", {root});
    page.open_drive("/data");
    page.open_folder("/data/sub");  // before the root's chart is due
    ASSERT_TRUE(wait_until([&] { return !page.browser().chart().slices().empty(); }));
    QTest::qWait(120);
    // The root's chart would show a and sub instead, so one arriving late would be seen here.
    EXPECT_EQ(labels(), (std::vector<QString>{"inner", "剩余空间"}));
}

}  // namespace
