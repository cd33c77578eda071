#include "engines/scan/unreadable_folders.h"

#include <cstring>

namespace quiva {

std::vector<UnreadableFolderPath> unreadable_folder_paths(const ScanArena& arena, std::size_t limit) {
    std::vector<UnreadableFolderPath> found;
    if (arena.unreadable.empty() || limit == 0) return found;
    auto reason = [&](std::uint32_t index) -> std::string {
        for (const UnreadableFolder& u : arena.unreadable) {
            if (u.node == index) return u.error ? std::strerror(u.error) : std::string();
        }
        return {};
    };
    std::string path = arena.root_path;
    if (arena.node(ScanArena::kRoot).unreadable()) found.push_back({path, reason(ScanArena::kRoot)});
    struct Frame {
        std::uint32_t first, count, next;
        std::size_t prefix;
    };
    std::vector<Frame> stack;
    auto enter = [&](const TreeNode& dir) {
        if (path.empty() || path.back() != arena.rules.separator) path.push_back(arena.rules.separator);
        stack.push_back({dir.first_child, dir.child_count, 0, path.size()});
    };
    enter(arena.node(ScanArena::kRoot));
    while (!stack.empty() && found.size() < limit) {
        Frame& top = stack.back();
        if (top.next == top.count) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t index = top.first + top.next++;
        const TreeNode& node = arena.node(index);
        if (!node.is_directory()) continue;
        path.resize(top.prefix);
        path.append(arena.name(node.name_ref()));
        if (node.unreadable()) found.push_back({path, reason(index)});
        if (node.child_count > 0) enter(node);
    }
    return found;
}

}  // namespace quiva
