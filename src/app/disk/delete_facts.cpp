/*
 * Gathers what a delete would take and words it for the user. The numbers come from a node of an
 * existing scan, read in memory and refused unless it covers the whole folder, or from a fresh
 * scan of the path, which takes time and can be stopped. The wording depends on which fields are
 * filled, so a folder whose entry count is still absent reads as being counted.
 */
#include "app/disk/delete_facts.h"

#include "app/disk/disk_texts.h"

#include "engines/scan/format_size.h"
#include "engines/scan/parallel_scan.h"
#include "engines/scan/scan_arena.h"

#include <QtGlobal>

#include <utility>
#include <vector>

std::string delete_facts_line(const DeleteFacts& facts) {
    using disk_texts::translated;
    const std::string size = quiva::format_size(facts.bytes);
    // The order decides: a link is answered before the folder test, and a failed count before a
    // missing one, since a failed count leaves `entries` empty too and would otherwise read as
    // still counting.
    if (facts.link) return translated(QT_TRANSLATE_NOOP("DiskTexts", "符号链接：只删除链接本身，它指向的内容保留"));
    if (!facts.folder) return translated(QT_TRANSLATE_NOOP("DiskTexts", "文件，%1"), {size});
    if (facts.uncountable) return translated(QT_TRANSLATE_NOOP("DiskTexts", "文件夹，无法统计其中的项目"));
    if (!facts.entries) return translated(QT_TRANSLATE_NOOP("DiskTexts", "文件夹，正在统计…"));
    return translated(QT_TRANSLATE_NOOP("DiskTexts", "文件夹，共 %1 项，%2"), {std::to_string(*facts.entries), size});
}

namespace {

// Entries below arena node `index`; false when a folder below was not listed.
bool count_in_arena(const quiva::ScanArena& arena, std::uint32_t index, std::uint64_t& entries) {
    std::vector<std::uint32_t> pending{index};
    bool whole = true;
    while (!pending.empty()) {
        const quiva::TreeNode& node = arena.node(pending.back());
        pending.pop_back();
        // Adding each folder's direct children covers all levels without counting the starting
        // node: 3 children, one of them a folder holding 2, give 3 + 2 = 5.
        entries += node.child_count;
        for (std::uint32_t i = 0; i < node.child_count; ++i) {
            const std::uint32_t child = node.first_child + i;
            const quiva::TreeNode& c = arena.node(child);
            // A folder on another mount was already counted as one entry of its parent; it is not
            // entered and does not make the count partial.
            if (!c.is_directory() || (c.bits & quiva::TreeNode::kOtherMount)) continue;
            if (!c.listed()) whole = false;
            pending.push_back(child);
        }
    }
    return whole;
}

}  // namespace

std::optional<DeleteFacts> facts_from_tree(const quiva::FileInfo& node, bool scan_incomplete) {
    if (scan_incomplete) return std::nullopt;
    DeleteFacts facts;
    facts.folder = node.is_directory;
    facts.bytes = node.size;
    if (!node.is_directory) return facts;
    std::uint64_t entries = 0;
    bool whole = true;
    // Handles where the page has used them, the scan's storage below.
    std::vector<const quiva::FileInfo*> pending{&node};
    while (!pending.empty()) {
        const quiva::FileInfo& dir = *pending.back();
        pending.pop_back();
        // A folder the tree never listed (another file system, a cut scan) holds more than it shows.
        if (dir.is_directory && dir.unlisted) {
            whole = false;
            continue;
        }
        if (dir.children.only_in_arena()) {
            whole = count_in_arena(*dir.children.arena(), dir.children.arena_node(), entries) && whole;
            continue;
        }
        entries += dir.children.size();
        for (const quiva::FileInfoPtr& child : dir.children)
            if (child->is_directory) pending.push_back(child.get());
    }
    // A partial count would understate what goes, so none is given.
    if (!whole) return std::nullopt;
    facts.entries = entries;
    return facts;
}

FolderCount count_folder(const std::string& path, std::stop_token stop) {
    quiva::ParallelScanOptions options;
    options.max_scan_time = 0.0;  // no limit: the count is of the whole folder
    // Two workers: the count shares the machine with the window and the delete.
    quiva::ParallelScan scan(path, 2, std::move(options));
    std::stop_callback on_stop(stop, [&scan] { scan.stop(); });
    FolderCount count;
    quiva::ScanCallbacks callbacks;
    callbacks.result = [&count](quiva::FileInfoPtr tree) { count.tree = std::move(tree); };
    scan.run(callbacks);
    // A stop that arrives after the scan has finished still discards its result.
    if (!count.tree || stop.stop_requested()) return {};
    const quiva::ScanCounts counts = scan.counts();
    // The scanned folder is itself among the directories: 4 directories and 5 files make 4 - 1 + 5
    // = 8 entries.
    count.entries = counts.directories - 1 + counts.files;
    count.bytes = count.tree->size;
    return count;
}
