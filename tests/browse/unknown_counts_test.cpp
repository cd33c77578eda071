/*
 * Checks which nodes have an item count when parts of a tree couldn't be listed, first after a
 * failed listing and then after a scan cut short by its limit.
 */
#include "scan/scan_test_support.h"

#include <gtest/gtest.h>

// A folder whose listing failed, or one the time limit left unlisted, has no
// count; the folders above count what was listed.
TEST(ItemCounts, UnreadableAndUnlistedFoldersHaveNoCount) {
    auto listing = std::make_shared<scan_test::FakeListing>();
    listing->dirs["/r"] = {{"ok", true, 0}, {"broken", true, 0}, {"f", false, 5}};
    listing->dirs["/r/ok"] = {{"g", false, 1}, {"h", false, 2}};
    // "/r/broken" is missing: its listing fails.
    quiva::ParallelScan scan("/r", 2, scan_test::options_with(listing));
    const quiva::FileInfoPtr root = scan_test::run_scan(scan).tree;
    ASSERT_TRUE(root);
    // ok, broken, f, g and h. The failed folder still counts as one item of its parent; only its
    // own count is unknown.
    EXPECT_EQ(root->items(), 5u);
    for (const auto& child : root->children) {
        // The file "f" is expected to have no count either.
        const std::optional<std::uint32_t> want = child->name() == "ok" ? std::optional<std::uint32_t>(2) : std::nullopt;
        EXPECT_EQ(child->items(), want) << child->name();
    }

    listing->generated = [](const std::string&) {
        // Each generated folder holds another, so the chain never ends and only the limit can stop
        // the scan.
        return std::vector<scan_test::FakeListing::Entry>{{"deeper", true, 0}, {"x", false, 1}};
    };
    listing->delay_per_listing = std::chrono::milliseconds(20);
    quiva::ParallelScan cut("/r", 2, scan_test::options_with(listing, 0.2));
    const quiva::FileInfoPtr partial = scan_test::run_scan(cut).tree;
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->scan_incomplete);
    std::size_t unlisted = 0;
    // Follows one folder per level down to the first unlisted one. The loop could also end without
    // meeting any, which the final check rules out.
    for (quiva::FileInfoPtr node = partial; node && node->is_directory;) {
        quiva::FileInfoPtr next;
        for (const auto& child : node->children)
            if (child->is_directory) next = child;
        if (next && next->unlisted) {
            EXPECT_EQ(next->items(), std::nullopt);
            ++unlisted;
            break;
        }
        node = next;
    }
    EXPECT_EQ(unlisted, 1u);
}
