#pragma once

// A folder's whole subtree, readable on a worker while the GUI thread keeps
// using and editing the tree: what the handles hold is copied when the view
// is taken, and the scan's storage below them (which no longer changes once a
// scan ends) is shared.

#include "engines/scan/file_info.h"
#include "platform/path_rules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quiva {

class ScanArena;

class SubtreeView {
public:
    // An entry of the view: a copied handle (arena null) or a scan node.
    struct Ref {
        const ScanArena* arena = nullptr;
        std::uint32_t index = 0;
    };

    SubtreeView() = default;
    // On the thread that owns the tree; copies only what handles hold.
    static SubtreeView take(const FileInfo& folder, const PathRules& rules);

    bool empty() const { return _copied.empty(); }
    Ref root() const { return {nullptr, 0}; }
    const std::string& root_path() const { return _root_path; }
    const PathRules& rules() const { return _rules; }

    std::string_view name(Ref ref) const;
    std::uint64_t size(Ref ref) const;
    bool is_directory(Ref ref) const;
    // False for a second link to a file already counted elsewhere.
    bool counted(Ref ref) const;

    // Calls `visit(Ref)` for each child of a folder, in the tree's order.
    template <class Visit>
    void for_each_child(Ref ref, Visit&& visit) const;

private:
    struct Copied {
        std::string name;
        std::uint64_t size = 0;
        bool is_directory = false;
        // Children: copied entries [first, first + count), or the scan node's.
        const ScanArena* arena = nullptr;
        std::uint32_t arena_node = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    struct ArenaRange {
        std::uint32_t first;
        std::uint32_t count;
    };
    ArenaRange arena_children(const ScanArena& arena, std::uint32_t node) const;

    std::string _root_path;
    PathRules _rules;
    std::vector<Copied> _copied;  // the folder first
    std::vector<std::shared_ptr<const ScanArena>> _arenas;
};

template <class Visit>
void SubtreeView::for_each_child(Ref ref, Visit&& visit) const {
    const ScanArena* arena = ref.arena;
    std::uint32_t node = ref.index;
    if (!arena) {
        const Copied& c = _copied[ref.index];
        if (!c.arena) {
            for (std::uint32_t k = 0; k < c.count; ++k) visit(Ref{nullptr, c.first + k});
            return;
        }
        arena = c.arena;
        node = c.arena_node;
    }
    const ArenaRange range = arena_children(*arena, node);
    for (std::uint32_t k = 0; k < range.count; ++k) visit(Ref{arena, range.first + k});
}

}  // namespace quiva
