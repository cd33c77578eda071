#pragma once

#include "engines/browse/subtree_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quiva {

struct TreemapBox {
    double x = 0, y = 0, w = 0, h = 0;
    double area() const { return w * h; }
};

// One rectangle of the map: a folder (framed; its children inside its inner
// box) or a file.
struct TreemapCell {
    TreemapBox box;
    std::uint32_t parent = kNoParent;  // the folder's cell; kNoParent for the map's folder
    std::uint32_t depth = 0;
    bool is_directory = false;
    std::uint64_t size = 0;
    std::string name;

    static constexpr std::uint32_t kNoParent = UINT32_MAX;
};

struct TreemapOptions {
    double frame = 2.0;     // a folder's border; its children lie inside it
    double min_area = 4.0;  // smaller entries are left out (and all smaller after them)
};

// Where a folder's children go: inside its frame, or its whole box when it is
// too small for one (so small folders still show their files).
TreemapBox treemap_inner_box(const TreemapBox& outer, const TreemapOptions& options);

// Squarified layout of the view's whole subtree in `frame`: cells in the order
// laid out, a folder before its children, areas proportional to sizes among
// siblings. Entries of 0 bytes and second links are left out. Empty when
// `cancelled` returns true (polled now and then).
std::vector<TreemapCell> layout_treemap(const SubtreeView& view, TreemapBox frame, const TreemapOptions& options,
                                        const std::function<bool()>& cancelled = nullptr);

// The path of a cell, from the view's folder down.
std::string treemap_cell_path(const SubtreeView& view, const std::vector<TreemapCell>& cells, std::uint32_t cell);

// The deepest cell containing the point; kNoParent when none.
std::uint32_t treemap_cell_at(const std::vector<TreemapCell>& cells, double x, double y);

}  // namespace quiva
