/*
 * Finds the largest files of a subtree in one depth-first pass, without sorting them all. Folders
 * wait on an explicit stack, while `chain` holds the names leading to the current one, so a path
 * is built only for a file that enters the heap. The heap holds at most `count` candidates between
 * files, and sorting it at the end gives the largest first.
 */
#include "engines/browse/largest_files.h"

#include <algorithm>

namespace quiva {

namespace {

struct Candidate {
    std::uint64_t size;
    std::uint64_t order;  // when it was met: earlier wins a tie
    std::string path;
    std::size_t name_length;
};

// True when `a` ranks before `b`.
bool ranks_before(const Candidate& a, const Candidate& b) {
    return a.size != b.size ? a.size > b.size : a.order < b.order;
}

}  // namespace

std::string LargeFile::folder() const {
    std::string folder = path.substr(0, name_at);
    // A root keeps its separator: "/" and "C:\" stay whole, while "/home/" becomes "/home".
    const bool root = folder.size() <= 1 || (folder.size() == 3 && folder[1] == ':');
    if (!root) folder.pop_back();
    return folder;
}

std::vector<LargeFile> largest_files(const SubtreeView& view, std::size_t count,
                                     const std::function<bool()>& cancelled) {
    if (view.empty() || count == 0) return {};
    // A heap whose front is the weakest candidate kept.
    std::vector<Candidate> kept;
    // Bounded, so a huge `count` does not reserve memory up front.
    kept.reserve(std::min<std::size_t>(count, 1024) + 1);
    struct Open {
        SubtreeView::Ref ref;
        std::uint32_t depth;
    };
    std::vector<Open> open{{view.root(), 0}};
    std::vector<std::string_view> chain;  // folder names below the root, down to the one being read
    std::uint64_t met = 0;
    std::uint64_t folders = 0;
    const char separator = view.rules().separator;
    const std::string root_prefix = child_prefix(view.root_path(), view.rules());
    auto path_of = [&](std::string_view name) {
        std::string path = root_prefix;
        for (std::string_view folder : chain) path.append(folder).push_back(separator);
        path.append(name);
        return path;
    };
    while (!open.empty()) {
        const Open folder = open.back();
        open.pop_back();
        if (folder.depth > 0) {
            // The stack finishes a folder's whole subtree before its next sibling, so the first
            // depth - 1 names are still this folder's ancestors. After a/b, folder c at depth 1
            // cuts the chain to nothing and leaves just c.
            chain.resize(folder.depth - 1);
            chain.push_back(view.name(folder.ref));
        }
        // Asked at the first folder and every 256th after it; cancelling discards what was found.
        if ((folders++ & 0xff) == 0 && cancelled && cancelled()) return {};
        view.for_each_child(folder.ref, [&](SubtreeView::Ref child) {
            if (view.is_directory(child)) {
                open.push_back({child, folder.depth + 1});
                return;
            }
            const std::uint64_t size = view.size(child);
            const std::uint64_t order = met++;
            if (size == 0 || !view.counted(child)) return;
            if (kept.size() == count && size <= kept.front().size) return;  // a tie keeps the earlier one
            const std::string_view name = view.name(child);
            kept.push_back({size, order, path_of(name), name.size()});
            std::push_heap(kept.begin(), kept.end(), ranks_before);
            if (kept.size() > count) {
                std::pop_heap(kept.begin(), kept.end(), ranks_before);
                kept.pop_back();
            }
        });
    }
    std::sort_heap(kept.begin(), kept.end(), ranks_before);
    std::vector<LargeFile> out;
    out.reserve(kept.size());
    for (Candidate& c : kept) {
        // Must be computed before the path is moved out in the next statement.
        const std::size_t name_at = c.path.size() - c.name_length;
        out.push_back({std::move(c.path), c.size, name_at});
    }
    return out;
}

}  // namespace quiva
