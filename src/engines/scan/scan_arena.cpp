/*
 * Keeps a scanned tree as fixed-size nodes in large blocks and packs the names into separate
 * chunks, both reached through pointer tables of fixed length that never move. The walk fills it
 * through reserve_locked, count_link_locked and NameWriter. Then sum_sizes runs once, going
 * through the nodes backwards so that subfolders are finished before their parents, and leaves in
 * _listed the child ranges that sort_children orders. A tree summed elsewhere goes through
 * count_items instead; items_below answers after either path has completed.
 */
#include "engines/scan/scan_arena.h"

#include "engines/scan/small_stable_sort.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

namespace quiva {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// A name reference packs, from the low end, 13 bits of length, 20 bits of offset in the chunk and
// the chunk number. With at most 65536 chunks that makes 49 bits, the width of
// TreeNode::kNameMask, so the flags from bit 56 up stay clear of it.
constexpr unsigned kLengthBits = 13;
constexpr unsigned kOffsetBits = 20;
// Names are written into a chunk a piece at a time, each piece mapped at once.
constexpr std::uint32_t kNamePiece = std::uint32_t{32} << 10;
constexpr std::size_t kPageAlignment = 4096;

}  // namespace

ScanArena::ScanArena(std::string root_path_, PathRules rules_, bool records_usage_)
    : root_path(std::move(root_path_)),
      rules(rules_),
      _blocks(new TreeNode*[kMaxBlocks]()),
      _usage_blocks(records_usage_ ? new std::uint64_t*[kMaxBlocks]() : nullptr),
      _chunks(new char*[kMaxChunks]()) {
    std::lock_guard<std::mutex> lock(commit_lock);
    // The first reservation in an empty arena gives index 0, which is kRoot, so nothing may be
    // reserved before it.
    node(reserve_locked(1)) = TreeNode{0, TreeNode::kDirectory, 0, 0};
}

ScanArena::~ScanArena() {
    for (void* region : _regions) ::operator delete(region, std::align_val_t(kLargePage));
    for (std::size_t i = 0; i < _chunk_count; ++i) ::operator delete(_chunks[i], std::align_val_t(kPageAlignment));
}

std::string_view ScanArena::name(std::uint64_t ref) const {
    const std::size_t length = ref & ((1u << kLengthBits) - 1);
    const std::size_t offset = (ref >> kLengthBits) & ((1u << kOffsetBits) - 1);
    // The chunk number is whatever remains above the offset, unmasked, so pass name_ref() and not
    // a node's raw bits. Chunk 2, offset 5 and length 3 are stored as (2 << 33) | (5 << 13) | 3.
    const std::size_t chunk = ref >> (kLengthBits + kOffsetBits);
    return {_chunks[chunk] + offset, length};
}

char* ScanArena::_new_chunk(std::uint32_t& index) {
    std::lock_guard<std::mutex> lock(_chunk_lock);
    if (_chunk_count >= kMaxChunks) throw std::bad_alloc();
    auto* chunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kPageAlignment)));
    index = static_cast<std::uint32_t>(_chunk_count);
    _chunks[_chunk_count++] = chunk;
    return chunk;
}

bool ScanArena::NameWriter::add(std::string_view name, std::uint64_t& ref) {
    if (name.size() >= (1u << kLengthBits)) return false;
    // A name is never split: when it does not fit, the rest of the chunk stays unused and a new
    // one begins.
    if (!_chunk || _used + name.size() > kChunkBytes) {
        _chunk = _arena._new_chunk(_chunk_index);
        _used = 0;
        _prepared = 0;
    }
    // One piece is enough for any name: names stay under 8192 bytes and a piece is 32768. A chunk
    // holds exactly 32 pieces, so preparing never runs past its end.
    if (_used + name.size() > _prepared) {
        prepare_for_writing(_chunk + _prepared, kNamePiece);
        _prepared += kNamePiece;
    }
    std::memcpy(_chunk + _used, name.data(), name.size());
    ref = (std::uint64_t{_chunk_index} << (kLengthBits + kOffsetBits)) | (std::uint64_t{_used} << kLengthBits) |
          name.size();
    _used += static_cast<std::uint32_t>(name.size());
    return true;
}

std::uint32_t ScanArena::reserve_locked(std::size_t count) {
    // Index 0 is the root, so a caller that asked for nothing must not write through this result.
    if (count == 0) return 0;
    if (_next + count > _end) {
        // A new region, so the range is contiguous; the old region's tail is
        // left as empty files that belong to no directory.
        const std::size_t blocks = (count + kBlockNodes - 1) / kBlockNodes;
        // Regions are whole blocks, so _end is a multiple of 262144 and the shift is exact. With
        // _next at 1 and _end at 262144, a request for 300000 nodes takes blocks 1 and 2, skips
        // indices 1 to 262143 and returns 262144.
        const std::size_t first_block = static_cast<std::size_t>(_end >> kBlockShift);
        if (first_block + blocks > kMaxBlocks) throw std::bad_alloc();
        const std::size_t bytes = blocks * kBlockNodes * sizeof(TreeNode);
        // Both allocations come before any change to the block tables, _next and _end, so when one
        // throws the numbering is as before.
        void* region = ::operator new(bytes, std::align_val_t(kLargePage));
        _regions.push_back(region);
        advise_large_pages(region, bytes);
        void* usage_region = nullptr;
        if (_usage_blocks) {
            const std::size_t usage_bytes = blocks * kBlockNodes * sizeof(std::uint64_t);
            usage_region = ::operator new(usage_bytes, std::align_val_t(kLargePage));
            _regions.push_back(usage_region);
            advise_large_pages(usage_region, usage_bytes);
        }
        // sum_sizes visits these indices too; left unset, their stray bits could pass for listed
        // folders.
        for (std::uint64_t i = _next; i < _end; ++i) {
            node(static_cast<std::uint32_t>(i)) = TreeNode{};
            if (_usage_blocks) usage(static_cast<std::uint32_t>(i)) = 0;
        }
        for (std::size_t b = 0; b < blocks; ++b) {
            _blocks[first_block + b] = static_cast<TreeNode*>(region) + b * kBlockNodes;
            if (usage_region) _usage_blocks[first_block + b] = static_cast<std::uint64_t*>(usage_region) + b * kBlockNodes;
        }
        _next = _end;
        _end += std::uint64_t{blocks} * kBlockNodes;
    }
    const auto first = static_cast<std::uint32_t>(_next);
    _next += count;
    if (_usage_blocks) {
        // Usage starts at zero, but the nodes themselves come back unset: the caller must write
        // each of them before sum_sizes reads it.
        for (std::size_t k = 0; k < count; ++k) usage(first + static_cast<std::uint32_t>(k)) = 0;
    }
    return first;
}

void ScanArena::count_link_locked(std::uint32_t index, const HardLink& link) {
    TreeNode& n = node(index);
    // Flags are added to the node, so its other bits must be written first. Of two links to one
    // inode, the first committed keeps its size in the totals and the second gets kLinkRepeat,
    // which makes counted() false.
    n.bits |= TreeNode::kHardLinked;
    if (!_counted_inodes.insert(InodeKey{link.device, link.inode}).second) n.bits |= TreeNode::kLinkRepeat;
    if (_usage_blocks) hard_links[index] = link;
}

const FolderStatus* ScanArena::find_folder_status(std::uint32_t index) const {
    // Needs a list sorted by node, which sum_sizes leaves behind and sort_children restores after
    // moving nodes.
    auto it = std::lower_bound(folder_status.begin(), folder_status.end(), index,
                               [](const FolderStatus& f, std::uint32_t i) { return f.node < i; });
    return it != folder_status.end() && it->node == index ? &*it : nullptr;
}

std::uint64_t ScanArena::folder_lengths() const {
    std::uint64_t total = root_length;
    for (const FolderStatus& f : folder_status) total += f.length;
    return total;
}

bool ScanArena::sum_sizes(const std::function<bool(std::size_t, std::size_t)>& tick) {
    const std::size_t n = listed_directories;
    directories = 1;
    files = 0;
    _listed.clear();
    _listed.reserve(2 * n);
    std::size_t done = 0;
    // Each listed folder's node and items below, newest node first: a
    // folder's subfolders lie in its range, listed before it here, side by side.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> below;
    below.reserve(n);
    _items_counted = false;
    for (std::uint64_t i = _next; i-- > 0;) {
        TreeNode& dir = node(static_cast<std::uint32_t>(i));
        if (!dir.listed()) continue;
        if (tick && !tick(done++, n)) return false;
        std::uint64_t total = 0;
        // usage(i) still holds the folder's own space here and is overwritten with the sum below,
        // so a second run would add everything under it again.
        std::uint64_t allocated = _usage_blocks ? usage(static_cast<std::uint32_t>(i)) : 0;
        std::uint64_t items = dir.child_count;
        if (dir.child_count > 0) {
            const TreeNode* child = &node(dir.first_child);
            for (std::uint32_t k = 0; k < dir.child_count; ++k, ++child) {
                if (child->counted()) {
                    total += child->size;
                    if (_usage_blocks) allocated += usage(dir.first_child + k);
                }
                if (child->is_directory()) {
                    ++directories;
                } else {
                    ++files;
                }
            }
            _listed.push_back(dir.first_child);
            _listed.push_back(dir.child_count);
            const std::uint64_t end = std::uint64_t{dir.first_child} + dir.child_count;
            // `below` is in descending node order, so the folders among the children form one run.
            // With children 1 to 3 and folder 2 holding two files, the entry (2, 2) is found and 3
            // + 2 gives 5 items.
            auto it = std::partition_point(below.begin(), below.end(), [&](const auto& b) { return b.first >= end; });
            for (; it != below.end() && it->first >= dir.first_child; ++it) items += it->second;
        }
        below.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(std::min<std::uint64_t>(items, UINT32_MAX)));
        dir.size = total;
        if (_usage_blocks) usage(static_cast<std::uint32_t>(i)) = allocated;
    }
    std::sort(folder_status.begin(), folder_status.end(),
              [](const FolderStatus& a, const FolderStatus& b) { return a.node < b.node; });
    // Kept by range, which sorting leaves in place; an empty folder needs none.
    // Rewritten where they lie: no second list at the scan's peak.
    std::size_t kept = 0;
    for (const auto& [index, count] : below) {
        const TreeNode& dir = node(index);
        // `kept` never passes the entry being read, and the new pair is built before it is stored,
        // so `count` is read before its entry is overwritten.
        if (dir.child_count > 0) below[kept++] = {dir.first_child, count};
    }
    below.resize(kept);
    std::sort(below.begin(), below.end());
    _items_below = std::move(below);
    return true;
}

bool ScanArena::sort_children(const std::function<bool()>& cancelled) {
    // The ranges stay where they are; only their contents move, so the list of
    // ranges taken before sorting stays true. Ranges are independent: a few
    // threads share them. What is kept by node index beside the nodes moves
    // with them.
    const std::size_t ranges = _listed.size() / 2;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    // Flags of nodes that side lists refer to by index: unreadable folders, and with usage
    // recorded also hard links and the folders' status figures. If such a node moves, its move
    // must be noted.
    std::uint64_t keyed = TreeNode::kUnreadable;
    if (_usage_blocks) keyed |= TreeNode::kHardLinked | TreeNode::kDirectory;
    std::mutex moves_lock;
    std::unordered_map<std::uint32_t, std::uint32_t> moves;  // old index to new
    auto work = [&] {
        constexpr std::size_t kBatch = 64;
        std::vector<std::uint32_t> order;
        std::vector<TreeNode> nodes;
        std::vector<std::uint64_t> usages;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> moved;
        for (;;) {
            // Threads claim 64 ranges at a time. Stopping is tested between ranges, so none is
            // left half permuted.
            const std::size_t first = next.fetch_add(kBatch);
            if (first >= ranges) break;
            for (std::size_t r = first; r < std::min(ranges, first + kBatch); ++r) {
                if (stop.load(std::memory_order_relaxed)) break;
                const std::uint32_t start = _listed[2 * r];
                const std::uint32_t count = _listed[2 * r + 1];
                TreeNode* begin = &node(start);
                TreeNode* end = begin + count;
                auto larger = [](const TreeNode& a, const TreeNode& b) { return a.size > b.size; };
                if (std::is_sorted(begin, end, larger)) continue;
                if (!_usage_blocks && std::none_of(begin, end, [&](const TreeNode& n) { return n.bits & keyed; })) {
                    stable_sort_small_first(begin, end, larger);
                    continue;
                }
                order.resize(count);
                for (std::uint32_t k = 0; k < count; ++k) order[k] = k;
                stable_sort_small_first(order.begin(), order.end(),
                                        [&](std::uint32_t a, std::uint32_t b) { return begin[a].size > begin[b].size; });
                nodes.assign(begin, end);
                for (std::uint32_t k = 0; k < count; ++k) {
                    // order[k] is the old place of what lands at k: sizes 5, 9, 7 give order 1, 2,
                    // 0 and so 9, 7, 5.
                    begin[k] = nodes[order[k]];
                    if (order[k] != k && (begin[k].bits & keyed)) moved.emplace_back(start + order[k], start + k);
                }
                if (_usage_blocks) {
                    usages.resize(count);
                    for (std::uint32_t k = 0; k < count; ++k) usages[k] = usage(start + k);
                    for (std::uint32_t k = 0; k < count; ++k) usage(start + k) = usages[order[k]];
                }
            }
            // Called from several threads at once when helpers run, so `cancelled` must allow
            // that. After a stop the remaining batches are claimed but not sorted.
            if (cancelled && cancelled()) stop = true;
        }
        std::lock_guard<std::mutex> lock(moves_lock);
        // Moves from ranges sorted before a cancellation are kept too, so the side lists match
        // even a partial order.
        for (const auto& m : moved) moves.emplace(m.first, m.second);
    };
    std::vector<std::thread> helpers;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0, which like a single core means no helpers.
    const std::size_t helper_count = ranges < 256 ? 0 : std::min(3u, cores > 1 ? cores - 1 : 0u);
    for (std::size_t i = 0; i < helper_count; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::exception&) {  // no thread (std::system_error) or no memory for it
            break;  // fewer hands, same result
        }
    }
    work();
    for (auto& t : helpers) t.join();
    _listed.clear();
    _listed.shrink_to_fit();
    if (!moves.empty()) {
        auto moved_to = [&](std::uint32_t index) {
            auto it = moves.find(index);
            return it == moves.end() ? index : it->second;
        };
        std::unordered_map<std::uint32_t, HardLink> links;
        links.reserve(hard_links.size());
        // Built afresh because two links may trade indices; renaming keys in place could hit one
        // not yet moved.
        for (const auto& [index, link] : hard_links) links.emplace(moved_to(index), link);
        hard_links.swap(links);
        for (UnreadableFolder& u : unreadable) u.node = moved_to(u.node);
        for (FolderStatus& f : folder_status) f.node = moved_to(f.node);
        std::sort(folder_status.begin(), folder_status.end(),
                  [](const FolderStatus& a, const FolderStatus& b) { return a.node < b.node; });
    }
    const bool complete = !stop && !(cancelled && cancelled());
    _items_counted = complete;
    return complete;
}

void ScanArena::count_items() {
    // Depth first from the root, a folder's count summed in its stack entry as
    // its children finish; no assumption on where ranges lie (an imported tree
    // places them otherwise). Kept for listed folders only: 8 bytes a folder.
    struct Open {
        std::uint32_t index;
        std::uint32_t next_child;
        std::uint64_t below;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> counts;
    counts.reserve(listed_directories);
    std::vector<Open> open{{kRoot, 0, 0}};
    while (!open.empty()) {
        Open& top = open.back();
        const TreeNode& dir = node(top.index);
        if (dir.listed() && top.next_child < dir.child_count) {
            // The counter advances before the push, since growing `open` may leave `top` dangling;
            // nothing uses it after that.
            const std::uint32_t child = dir.first_child + top.next_child++;
            if (node(child).is_directory())
                open.push_back({child, 0, 0});
            else
                ++top.below;
            continue;
        }
        const auto below = static_cast<std::uint32_t>(std::min<std::uint64_t>(top.below, UINT32_MAX));
        if (dir.listed() && dir.child_count > 0) counts.emplace_back(dir.first_child, below);
        open.pop_back();
        if (!open.empty()) open.back().below += 1 + std::uint64_t{below};  // the folder and what it holds
    }
    std::sort(counts.begin(), counts.end());
    _items_below = std::move(counts);
    _items_counted = true;
}

std::optional<std::uint32_t> ScanArena::items_below(std::uint32_t index) const {
    // An unreadable folder holds more than its listing says.
    if (!_items_counted || index >= _next) return std::nullopt;
    const TreeNode& dir = node(index);
    if (!dir.listed() || dir.unreadable()) return std::nullopt;
    if (dir.child_count == 0) return 0;
    // Zero is the lowest count, so the search lands on the pair with this first child if there is
    // one.
    const auto it =
        std::lower_bound(_items_below.begin(), _items_below.end(), std::make_pair(dir.first_child, std::uint32_t{0}));
    if (it == _items_below.end() || it->first != dir.first_child) return std::nullopt;
    return it->second;
}

}  // namespace quiva
