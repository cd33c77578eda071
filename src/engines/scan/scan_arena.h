#pragma once

#include "platform/path_rules.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quiva {

// One entry of a scan tree: 24 bytes. A directory's children lie side by side
// at [first_child, first_child + child_count); its size is its total.
struct TreeNode {
    std::uint64_t size = 0;
    std::uint64_t bits = 0;  // the name's place in the pool and the flags below
    std::uint32_t first_child = 0;
    std::uint32_t child_count = 0;

    static constexpr std::uint64_t kLinkRepeat = std::uint64_t{1} << 56;  // its inode counted at another link
    static constexpr std::uint64_t kHardLinked = std::uint64_t{1} << 57;  // a file with several links
    static constexpr std::uint64_t kNotRegular = std::uint64_t{1} << 58;  // a link, pipe, socket or device
    static constexpr std::uint64_t kUnreadable = std::uint64_t{1} << 59;  // a folder whose listing failed
    static constexpr std::uint64_t kDirectory = std::uint64_t{1} << 61;
    static constexpr std::uint64_t kListed = std::uint64_t{1} << 62;      // its listing is in the tree
    static constexpr std::uint64_t kOtherMount = std::uint64_t{1} << 63;  // a mount point left unentered
    static constexpr std::uint64_t kNameMask = (std::uint64_t{1} << 49) - 1;

    bool is_directory() const { return bits & kDirectory; }
    bool listed() const { return bits & kListed; }
    bool unreadable() const { return bits & kUnreadable; }
    bool other_mount() const { return bits & kOtherMount; }
    // Its size goes into its folder's total (false for a repeated hard link).
    bool counted() const { return !(bits & kLinkRepeat); }
    std::uint64_t name_ref() const { return bits & kNameMask; }
};
static_assert(sizeof(TreeNode) == 24, "a node is three words");

// The inode behind a file with several links.
struct HardLink {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t links = 0;
};

// The files already counted, by device and inode.
struct InodeKey {
    std::uint64_t device, inode;
    bool operator==(const InodeKey&) const = default;
};
struct InodeKeyHash {
    std::size_t operator()(const InodeKey& k) const { return std::hash<std::uint64_t>()(k.inode * 31 + k.device); }
};
using InodeSet = std::unordered_set<InodeKey, InodeKeyHash>;

// A folder's own status figures, kept when the arena records disk usage.
struct FolderStatus {
    std::uint32_t node = 0;
    std::uint64_t length = 0;
    std::uint64_t allocated = 0;
    std::uint64_t device = 0;
};

// A folder that could not be listed, with the system's reason (an errno value).
struct UnreadableFolder {
    std::uint32_t node = 0;
    int error = 0;
};

// The storage of one scan: nodes in large blocks, names in a byte pool. Nodes
// are added by the walk (ranges reserved under `commit_lock`, names written by
// one NameWriter per thread); once the walk is closed, sizes are summed and
// children sorted in place, and the arena is only read from then on.
class ScanArena {
public:
    // `records_usage`: keep each entry's allocated space (8 more bytes per
    // entry) and each folder's own status figures.
    ScanArena(std::string root_path, PathRules rules, bool records_usage = false);
    ~ScanArena();
    ScanArena(const ScanArena&) = delete;
    ScanArena& operator=(const ScanArena&) = delete;

    const std::string root_path;
    const PathRules rules;

    static constexpr std::uint32_t kRoot = 0;

    TreeNode& node(std::uint32_t index) { return _blocks[index >> kBlockShift][index & kBlockMask]; }
    const TreeNode& node(std::uint32_t index) const { return _blocks[index >> kBlockShift][index & kBlockMask]; }
    std::string_view name(std::uint64_t name_ref) const;

    bool records_usage() const { return _usage_blocks != nullptr; }
    // Allocated bytes: a file's own; a folder's own until summed, then with
    // everything below it (each inode once). Only when records_usage().
    std::uint64_t& usage(std::uint32_t index) { return _usage_blocks[index >> kBlockShift][index & kBlockMask]; }
    std::uint64_t usage(std::uint32_t index) const { return _usage_blocks[index >> kBlockShift][index & kBlockMask]; }

    // Appends names to a chunk of the pool that only this writer fills.
    class NameWriter {
    public:
        explicit NameWriter(ScanArena& arena) : _arena(arena) {}
        // The name's reference; false for a name too long to keep (none on real systems).
        bool add(std::string_view name, std::uint64_t& ref);

    private:
        ScanArena& _arena;
        char* _chunk = nullptr;
        std::uint32_t _chunk_index = 0;
        std::uint32_t _used = 0;
        std::uint32_t _prepared = 0;  // bytes of the chunk mapped ahead of the writing
    };

    // The walk's commits: under `commit_lock`, refused once `closed`.
    std::mutex commit_lock;
    bool closed = false;
    // `count` contiguous nodes; the first one's index.
    std::uint32_t reserve_locked(std::size_t count);
    std::size_t listed_directories = 0;  // guarded by commit_lock until closed

    // Guarded by commit_lock until closed. A file with several links is
    // counted at the first of them the walk commits; its inode is kept by node
    // only when usage is recorded (an export writes it).
    std::unordered_map<std::uint32_t, HardLink> hard_links;
    // Marks the node as the inode's first link or as a repeat.
    void count_link_locked(std::uint32_t index, const HardLink& link);
    std::vector<FolderStatus> folder_status;  // only when records_usage(); ordered by node once summed
    std::vector<UnreadableFolder> unreadable;
    std::uint64_t root_device = 0;
    std::uint64_t root_length = 0;     // the start folder's own status size
    std::uint64_t root_allocated = 0;  // and its own allocated space

    // The folder's own status figures, once summed; null when not recorded.
    const FolderStatus* find_folder_status(std::uint32_t index) const;
    // The lengths of all folders themselves, the start's included.
    std::uint64_t folder_lengths() const;

    // Totals of a finished tree.
    std::size_t directories = 1;
    std::size_t files = 0;

    // Sums every listed directory's children into its size, each after all of
    // its subdirectories (their ranges lie after it). `tick(i, n)` runs before
    // the i-th of the n listed directories; a false return cancels. Counts
    // the items below each folder on the way.
    bool sum_sizes(const std::function<bool(std::size_t, std::size_t)>& tick);
    // Orders every directory's children largest first, equal sizes in listing
    // order. `cancelled` is polled; a true return leaves the order partial.
    // The counts are given once the order is final.
    bool sort_children(const std::function<bool()>& cancelled);

    // Files and folders anywhere below a listed folder (8 bytes per folder,
    // taken once the tree is final); absent for an unlisted or unreadable folder, or before.
    std::optional<std::uint32_t> items_below(std::uint32_t index) const;
    // Takes every folder's count in a tree not summed here (an imported one).
    void count_items();

private:
    static constexpr unsigned kBlockShift = 18;
    static constexpr std::uint32_t kBlockNodes = std::uint32_t{1} << kBlockShift;
    static constexpr std::uint32_t kBlockMask = kBlockNodes - 1;
    static constexpr std::size_t kMaxBlocks = (std::size_t{1} << 32) >> kBlockShift;
    static constexpr std::uint32_t kChunkBytes = std::uint32_t{1} << 20;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << 16;

    char* _new_chunk(std::uint32_t& index);

    std::unique_ptr<TreeNode*[]> _blocks;
    std::unique_ptr<std::uint64_t*[]> _usage_blocks;  // beside _blocks when usage is recorded
    std::vector<void*> _regions;  // each covers one or more whole blocks
    std::uint64_t _next = 0;      // next free node
    std::uint64_t _end = 0;       // end of the last region

    std::mutex _chunk_lock;
    std::unique_ptr<char*[]> _chunks;
    std::size_t _chunk_count = 0;
    std::vector<std::uint32_t> _listed;  // the listed directories, filled by sum_sizes
    InodeSet _counted_inodes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _items_below;  // a folder's first child, its count; by range
    bool _items_counted = false;
};

}  // namespace quiva
