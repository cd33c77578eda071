/*
 * Checks the geometry of the treemap: cells stay in their parent's inner box, don't overlap their
 * siblings and have areas in proportion to size. Cells form a flat array in which each one holds
 * the index of its parent, and the tests rebuild the tree from those indexes. The second test
 * turns to the cut-off for small cells and to finding a cell from a point.
 */
#include "browse_fixture.h"

#include "engines/browse/treemap_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using browse_test::make_fixture;
using quiva::TreemapBox;
using quiva::TreemapCell;

namespace {

// Both sides must be tested before multiplying: boxes apart in both directions give two negative
// lengths, and -2 times -3 would pass for an overlap of 6.
double overlap(const TreemapBox& a, const TreemapBox& b) {
    const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The tolerance absorbs rounding where a cell's edge lies on that of the outer box.
bool inside(const TreemapBox& inner, const TreemapBox& outer, double eps = 1e-6) {
    return inner.x >= outer.x - eps && inner.y >= outer.y - eps && inner.x + inner.w <= outer.x + outer.w + eps &&
           inner.y + inner.h <= outer.y + outer.h + eps;
}

}  // namespace

TEST(TreemapLayout, AreasFollowSizesWithoutOverlapInsideEachFrame) {
    auto fixture = make_fixture(400, 11, [](int i) { return std::uint64_t(1 + (i * 37) % 1000) * (i % 17 == 0 ? 50 : 1); });
    ASSERT_TRUE(fixture.root);
    const auto view = quiva::SubtreeView::take(*fixture.root, quiva::linux_path_rules());
    const TreemapBox frame{10, 20, 800, 500};
    quiva::TreemapOptions options;
    options.frame = 1.0;
    options.min_area = 0;  // every entry, for the check
    const auto cells = quiva::layout_treemap(view, frame, options);
    ASSERT_FALSE(cells.empty());

    // Every non-empty file of the fixture has its cell.
    std::size_t file_cells = 0;
    std::map<std::uint32_t, std::vector<std::uint32_t>> children;
    for (std::uint32_t i = 0; i < cells.size(); ++i) {
        const TreemapCell& c = cells[i];
        EXPECT_TRUE(inside(c.box, frame)) << c.name;
        if (c.parent == TreemapCell::kNoParent) continue;
        children[c.parent].push_back(i);
        if (!c.is_directory) {
            ++file_cells;
            EXPECT_EQ(fixture.files.at(quiva::treemap_cell_path(view, cells, i)), c.size);
        }
    }
    EXPECT_EQ(file_cells, std::count_if(fixture.files.begin(), fixture.files.end(),
                                        [](const auto& f) { return f.second > 0; }));

    std::size_t checked = 0;
    for (const auto& [parent, kids] : children) {
        // Needs the same options as the layout, since the children were placed in the box left
        // inside the frame.
        const TreemapBox inner = quiva::treemap_inner_box(cells[parent].box, options);
        EXPECT_TRUE(inside(inner, cells[parent].box));
        std::uint64_t total = 0;
        for (auto k : kids) total += cells[k].size;
        // The children's sizes must add up to the parent's, or the shares worked out below would
        // be wrong.
        ASSERT_EQ(total, cells[parent].size) << cells[parent].name;
        for (std::size_t a = 0; a < kids.size(); ++a) {
            const TreemapCell& c = cells[kids[a]];
            EXPECT_TRUE(inside(c.box, inner)) << c.name;
            // A child with a quarter of its parent's size should cover a quarter of the inner box,
            // give or take one percent.
            const double want = inner.area() * double(c.size) / double(total);
            EXPECT_NEAR(c.box.area(), want, want * 0.01) << c.name;
            for (std::size_t b = a + 1; b < kids.size(); ++b)
                EXPECT_LT(overlap(c.box, cells[kids[b]].box), 1e-6) << c.name << " / " << cells[kids[b]].name;
            ++checked;
        }
    }
    // All 400 files are non-empty and are counted here, so a larger number means that at least one
    // nested folder was checked too.
    EXPECT_GT(checked, 400u);
}

// Sizes run from 1 to 524288, 20 files of each, 20971500 in total. Leaving frames aside, on 60000
// units of area a file of size 1 would get about 0.003 and one of 524288 about 1500, so the limit
// of 25 drops the small ones and keeps the large.
TEST(TreemapLayout, SmallEntriesAreLeftOutAndAPointFindsTheDeepestCell) {
    auto fixture = make_fixture(400, 13, [](int i) { return std::uint64_t(1) << (i % 20); });
    ASSERT_TRUE(fixture.root);
    const auto view = quiva::SubtreeView::take(*fixture.root, quiva::linux_path_rules());
    quiva::TreemapOptions options;
    options.min_area = 25;
    const auto cells = quiva::layout_treemap(view, {0, 0, 300, 200}, options);
    ASSERT_GT(cells.size(), 1u);
    // A full layout has 400 file cells and at least the root, so fewer than 401 proves that some
    // were left out.
    EXPECT_LT(cells.size(), 401u);
    for (const TreemapCell& c : cells) EXPECT_GE(c.box.area(), 25 - 1e-9) << c.name;

    for (std::uint32_t i = 1; i < cells.size(); ++i) {
        const TreemapBox& b = cells[i].box;
        // The centre of a folder's cell may lie in a child, so the hit can be deeper than cell i;
        // climbing the parents must then reach i.
        const std::uint32_t hit = quiva::treemap_cell_at(cells, b.x + b.w / 2, b.y + b.h / 2);
        ASSERT_NE(hit, TreemapCell::kNoParent);
        // The hit is this cell or lies inside it.
        std::uint32_t up = hit;
        while (up != TreemapCell::kNoParent && up != i) up = cells[up].parent;
        EXPECT_EQ(up, i);
    }
    EXPECT_EQ(quiva::treemap_cell_at(cells, -1, -1), TreemapCell::kNoParent);
}
