/*
 * Searches a scanned subtree by displayed name and hands the hits over in batches. Each folder
 * taken from the stack is read twice, for matching subfolders and then files, before its non-empty
 * subfolders are stacked. A stop request takes effect between folders, and the batch is finished
 * either way.
 */
#include "app/disk/disk_search_worker.h"

#include "app/disk/display_name.h"
#include "engines/scan/scan_arena.h"
#include "platform/path_rules.h"

#include <utility>
#include <vector>

void run_arena_search(const quiva::ScanArena& arena, std::uint32_t folder, const std::string& top,
                      const QString& needle, std::stop_token stop, SearchFeed& feed) {
    SearchBatch batch(feed);
    // Folders still to visit, with their paths; no recursion, so depth costs no stack.
    std::vector<std::pair<std::uint32_t, std::string>> pending{{folder, top}};
    while (!pending.empty() && !stop.stop_requested()) {
        auto [index, path] = std::move(pending.back());
        pending.pop_back();
        const quiva::TreeNode& dir = arena.node(index);
        const std::string prefix = quiva::child_prefix(path, arena.rules);
        for (const bool folders : {true, false}) {
            for (std::uint32_t k = 0; k < dir.child_count; ++k) {
                const quiva::TreeNode& child = arena.node(dir.first_child + k);
                if (child.is_directory() != folders) continue;
                const std::string_view name = arena.name(child.name_ref());
                // The name is lowercased but the needle is not, so the caller must pass it in
                // lower case.
                if (!display_name_of(std::string(name)).toLower().contains(needle)) continue;
                // prefix.size() is where the name starts in the path: 3 for "/a/".
                batch.add({prefix + std::string(name), prefix.size(), folders, child.size});
            }
        }
        // Visited in list order: the first child folder comes off the stack first.
        for (std::uint32_t k = dir.child_count; k-- > 0;) {
            const quiva::TreeNode& child = arena.node(dir.first_child + k);
            if (child.is_directory() && child.child_count > 0)
                pending.emplace_back(dir.first_child + k, prefix + std::string(arena.name(child.name_ref())));
        }
        batch.hand_over_if_due();
    }
    batch.finish();
}
