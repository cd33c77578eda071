/*
 * Turns a subtree into nested rectangles whose areas follow the entries' sizes. layout_treemap
 * keeps a stack of folders still to be filled; for each it gathers the children, sorts them
 * largest first and has squarify divide the folder's inner box. Each placed child becomes a cell,
 * and child folders go on the stack. Cells refer to their parents by index, which
 * treemap_cell_path follows upwards, while treemap_cell_at relies on parents coming before
 * children.
 */
#include "engines/browse/treemap_layout.h"

#include <algorithm>
#include <cmath>

namespace quiva {

namespace {

struct Item {
    std::uint64_t size;
    SubtreeView::Ref ref;
};

// The worst aspect ratio of a row of areas summing to `sum`, with largest
// `most` and smallest `least`, laid along a side of length `side`.
double worst_ratio(double sum, double most, double least, double side) {
    // A cell's length is its area divided by the row's thickness, sum / side. Areas 6 and 2 on a
    // side of 4 make a row 2 thick with cells 3 and 1 long: ratios 1.5 and 2, so the result is 2.
    const double s2 = sum * sum;
    const double w2 = side * side;
    return std::max(w2 * most / s2, s2 / (w2 * least));
}

// Lays `items` (largest first) into `box`, calling `place(item, box)` for each.
// Stops once an item's area falls below `min_area`: all after it are smaller.
template <class Place>
void squarify(const std::vector<Item>& items, std::uint64_t total, TreemapBox box, double min_area, Place&& place) {
    if (total == 0 || box.w <= 0 || box.h <= 0) return;
    // Map area per byte; the check above keeps this division from meeting a total of zero.
    const double scale = box.area() / static_cast<double>(total);
    std::size_t next = 0;
    while (next < items.size()) {
        if (static_cast<double>(items[next].size) * scale < min_area) return;
        // Rows run along the shorter side, which keeps cells closer to squares.
        const double side = std::min(box.w, box.h);
        std::size_t end = next + 1;
        double sum = static_cast<double>(items[next].size) * scale;
        const double most = sum;
        double least = sum;
        double worst = worst_ratio(sum, most, least, side);
        while (end < items.size()) {
            // As items come largest first, the candidate is the row's new smallest, and the row's
            // first item stays its largest.
            const double area = static_cast<double>(items[end].size) * scale;
            const double trial = worst_ratio(sum + area, most, area, side);
            // The candidate then starts the next row. In a 6 by 4 box with areas 6, 6, 4 and more,
            // the worst ratio goes from 2.67 to 1.5 with the second 6, but the 4 would raise it to
            // 4, so the row holds two cells of 3 by 2.
            if (trial > worst) break;
            sum += area;
            least = area;
            worst = trial;
            ++end;
        }
        if (end == items.size()) {
            // The last row takes what is left, so rounding leaves no sliver.
            sum = box.area();
        }
        const double thickness = sum / side;
        double offset = 0;
        for (std::size_t k = next; k < end; ++k) {
            // The very last item takes the rest of the side, again to absorb rounding.
            const double area = end == items.size() && k + 1 == end
                                    ? (side - offset) * thickness
                                    : static_cast<double>(items[k].size) * scale;
            const double length = area / thickness;
            // This test must agree with the choice of side: in a wide box the row stands upright
            // at the left edge, otherwise it lies along the top.
            if (box.w >= box.h)
                place(items[k], TreemapBox{box.x, box.y + offset, thickness, length});
            else
                place(items[k], TreemapBox{box.x + offset, box.y, length, thickness});
            offset += length;
        }
        if (box.w >= box.h) {
            box.x += thickness;
            box.w = std::max(0.0, box.w - thickness);
        } else {
            box.y += thickness;
            box.h = std::max(0.0, box.h - thickness);
        }
        next = end;
    }
}

}  // namespace

std::vector<TreemapCell> layout_treemap(const SubtreeView& view, TreemapBox frame, const TreemapOptions& options,
                                        const std::function<bool()>& cancelled) {
    std::vector<TreemapCell> cells;
    if (view.empty() || frame.w <= 0 || frame.h <= 0) return cells;
    struct Open {
        std::uint32_t cell;
        SubtreeView::Ref ref;
    };
    // Cell 0 is the view's folder and fills the whole frame, even when its size is 0.
    cells.push_back({frame, TreemapCell::kNoParent, 0, view.is_directory(view.root()), view.size(view.root()),
                     std::string(view.name(view.root()))});
    std::vector<Open> open;
    if (cells[0].is_directory) open.push_back({0, view.root()});
    std::vector<Item> items;
    std::size_t folders = 0;
    while (!open.empty()) {
        // Copied, because placing children pushes onto this same stack.
        const Open folder = open.back();
        open.pop_back();
        // Polled at the first folder and every 256th after it; cells laid out so far are dropped.
        if ((folders++ & 0xff) == 0 && cancelled && cancelled()) return {};
        const TreemapBox inner = treemap_inner_box(cells[folder.cell].box, options);
        // A folder too small to divide keeps its own cell but gets no children.
        if (inner.w <= 0 || inner.h <= 0 || inner.area() < options.min_area) continue;
        items.clear();
        std::uint64_t total = 0;
        view.for_each_child(folder.ref, [&](SubtreeView::Ref child) {
            const std::uint64_t size = view.size(child);
            if (size == 0 || !view.counted(child)) return;
            items.push_back({size, child});
            // Sums just the kept children, so they share the whole inner box even if the folder's
            // own size is larger.
            total += size;
        });
        const auto larger = [](const Item& a, const Item& b) { return a.size > b.size; };
        // Children already in order skip the sort; otherwise ties keep the tree's order.
        if (!std::is_sorted(items.begin(), items.end(), larger)) std::stable_sort(items.begin(), items.end(), larger);
        const std::uint32_t depth = cells[folder.cell].depth + 1;
        squarify(items, total, inner, options.min_area, [&](const Item& item, TreemapBox box) {
            const auto index = static_cast<std::uint32_t>(cells.size());
            const bool is_directory = view.is_directory(item.ref);
            cells.push_back({box, folder.cell, depth, is_directory, item.size, std::string(view.name(item.ref))});
            if (is_directory) open.push_back({index, item.ref});
        });
    }
    return cells;
}

TreemapBox treemap_inner_box(const TreemapBox& outer, const TreemapOptions& options) {
    // With a frame of 2 the shorter side must be at least 16, which leaves 12 or more inside.
    const double frame = std::min(outer.w, outer.h) >= 8 * options.frame ? options.frame : 0.0;
    return {outer.x + frame, outer.y + frame, outer.w - 2 * frame, outer.h - 2 * frame};
}

std::string treemap_cell_path(const SubtreeView& view, const std::vector<TreemapCell>& cells, std::uint32_t cell) {
    std::vector<std::uint32_t> chain;
    // Cell 0 is left out because root_path() already covers it; kNoParent also yields the root
    // path.
    for (std::uint32_t c = cell; c != TreemapCell::kNoParent && c != 0; c = cells[c].parent) chain.push_back(c);
    std::string path = view.root_path();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path = join_path(path, cells[*it].name, view.rules());
    return path;
}

std::uint32_t treemap_cell_at(const std::vector<TreemapCell>& cells, double x, double y) {
    // Children come after their folder, so the last cell containing the point is the deepest.
    for (std::size_t i = cells.size(); i-- > 0;) {
        const TreemapBox& b = cells[i].box;
        // Left and top edges belong to the box, right and bottom ones do not, so a point on a
        // shared edge falls in one sibling.
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return static_cast<std::uint32_t>(i);
    }
    return TreemapCell::kNoParent;
}

}  // namespace quiva
