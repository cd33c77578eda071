/*
 * Takes and reads a snapshot of a folder's subtree that is partly copied and partly shared. take
 * copies entries into one flat list until it meets a folder whose children exist only in a scan
 * arena; there it notes the arena and node and goes no deeper. The accessors choose by Ref: a null
 * arena means an index into the copied list, otherwise a node of that arena.
 */
#include "engines/browse/subtree_view.h"

#include "engines/scan/scan_arena.h"

#include <algorithm>

namespace quiva {

SubtreeView SubtreeView::take(const FileInfo& folder, const PathRules& rules) {
    SubtreeView view;
    view._root_path = folder.path();
    view._rules = rules;
    // Breadth first, so each folder's copied children lie side by side.
    std::vector<const FileInfo*> sources{&folder};
    // sources and _copied grow in step, so index i is the same entry in both. The folder itself
    // must be entry 0, which root() returns.
    view._copied.push_back({folder.name(), folder.size, folder.is_directory});
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const FileInfo& source = *sources[i];
        if (!source.is_directory) continue;
        const ChildList& children = source.children;
        if (children.only_in_arena()) {
            const std::shared_ptr<const ScanArena> arena = children.shared_arena();
            // Holding each arena once is enough to keep the raw pointers in the entries and Refs
            // valid while the view lives.
            if (std::find(view._arenas.begin(), view._arenas.end(), arena) == view._arenas.end())
                view._arenas.push_back(arena);
            view._copied[i].arena = arena.get();
            view._copied[i].arena_node = children.arena_node();
            continue;
        }
        // Read before the children are appended: a root with 3 children gets first 1, and its
        // first child's own children start at 4.
        view._copied[i].first = static_cast<std::uint32_t>(view._copied.size());
        std::uint32_t count = 0;
        for (const FileInfoPtr& child : children) {
            if (!child) continue;
            sources.push_back(child.get());
            view._copied.push_back({child->name(), child->size, child->is_directory});
            ++count;
        }
        view._copied[i].count = count;
    }
    return view;
}

SubtreeView::ArenaRange SubtreeView::arena_children(const ScanArena& arena, std::uint32_t node) const {
    const TreeNode& n = arena.node(node);
    // An unlisted folder reads as empty, without using its first_child.
    if (!n.is_directory() || !n.listed()) return {0, 0};
    return {n.first_child, n.child_count};
}

std::string_view SubtreeView::name(Ref ref) const {
    if (!ref.arena) return _copied[ref.index].name;
    return ref.arena->name(ref.arena->node(ref.index).name_ref());
}

std::uint64_t SubtreeView::size(Ref ref) const {
    if (!ref.arena) return _copied[ref.index].size;
    return ref.arena->node(ref.index).size;
}

bool SubtreeView::is_directory(Ref ref) const {
    if (!ref.arena) return _copied[ref.index].is_directory;
    return ref.arena->node(ref.index).is_directory();
}

bool SubtreeView::counted(Ref ref) const { return !ref.arena || ref.arena->node(ref.index).counted(); }

}  // namespace quiva
