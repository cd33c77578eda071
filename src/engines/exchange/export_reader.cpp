/*
 * Rebuilds a scan tree from a JSON export made of nested arrays. import_export stacks a
 * ByteSource, a Text and an Importer, whose read_tree walks the arrays with its own stack of
 * levels instead of recursion. read_info parses each entry's object, and the entry then waits in
 * its folder's level until close_folder moves the finished children into the arena. Folders are
 * thus stored from the bottom up, with the start folder's totals filled in last. Parse errors
 * travel as ParseError and end up as the result's error text.
 */
#include "engines/exchange/export_reader.h"

#include "engines/exchange/byte_source.h"
#include "engines/exchange/json_text.h"
#include "engines/scan/scan_arena.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <vector>

namespace quiva {

namespace {

using namespace json_text;

constexpr std::size_t kMaxName = 8191;  // the longest name the name pool keeps

// One entry's info object, read after its '{'.
struct Info {
    std::string name;
    // nlink starts at 1 so that an entry without the key is not taken for a hard link.
    std::uint64_t asize = 0, dsize = 0, dev = 0, ino = 0, nlink = 1;
    bool has_dev = false, has_ino = false, hardlink = false;
    bool read_error = false, notreg = false;
    std::string excluded;
};

void read_info(Text& text, Info& info, std::size_t name_limit, std::size_t max_depth) {
    // The caller reuses one Info for all entries, so nothing may remain from the previous one.
    info = Info{};
    bool has_name = false;
    std::string key;
    // The loop begins by expecting a key, so an empty object is caught here with a clearer
    // message.
    if (text.peek_token() == '}') text.fail("an entry without a name");
    for (;;) {
        text.expect('"', "a key");
        read_string(text, key, true, 64);
        text.expect(':', "':'");
        // Only peeked: numbers, literals and skipped values are read from their first character,
        // while the string branches take the opening quote themselves.
        const int c = text.peek_token();
        auto number = [&](std::uint64_t& field) {
            // Checked before read_number so that the message can name the key.
            if (c != '-' && !std::isdigit(c)) text.unexpected(c, ("a number for \"" + key + "\"").c_str(), true);
            field = read_number(text);
        };
        auto flag = [&](bool& field) {
            if (c != 't' && c != 'f') text.unexpected(c, ("true or false for \"" + key + "\"").c_str(), true);
            field = read_literal(text);
        };
        if (key == "name") {
            if (c != '"') text.unexpected(c, "a string for \"name\"", true);
            text.next();
            read_string(text, info.name, true, name_limit);
            has_name = true;
        } else if (key == "asize") {
            number(info.asize);
        } else if (key == "dsize") {
            number(info.dsize);
        } else if (key == "dev") {
            number(info.dev);
            info.has_dev = true;
        } else if (key == "ino") {
            number(info.ino);
            info.has_ino = true;
        } else if (key == "nlink") {
            number(info.nlink);
        } else if (key == "hlnkc") {
            flag(info.hardlink);
        } else if (key == "read_error") {
            flag(info.read_error);
        } else if (key == "notreg") {
            flag(info.notreg);
        } else if (key == "excluded" && c == '"') {
            text.next();
            read_string(text, info.excluded, true, 64);
        } else {
            // Unknown keys, and "excluded" with a value that is not a string, are passed over with
            // everything nested in them, so extra fields do not stop an import.
            skip_value(text, max_depth);
        }
        const int sep = text.next_token();
        if (sep == '}') break;
        if (sep != ',') text.unexpected(sep, "',' or '}'");
    }
    if (!has_name) text.fail("an entry without a name");
    if (info.name.empty()) text.fail("an entry with an empty name");
}

// An entry waiting for its folder to close.
struct Pending {
    // A folder's size, child range and usage are filled in when it closes; until then they hold
    // their defaults.
    TreeNode node;
    std::uint64_t usage = 0;
    HardLink link;
    FolderStatus status;  // for folders; node set when committed
};

// One open folder: the children read so far, the device they inherit when they give none, and the
// folder's own allocated bytes.
struct Level {
    std::vector<Pending> children;
    std::uint64_t device = 0;
    std::uint64_t own_allocated = 0;
};

// Good for one run: the entry count, the links seen and the level stack carry over from entry to
// entry, and run gives the arena away at the end.
class Importer {
public:
    Importer(Text& text, PathRules rules, const ImportLimits& limits) : _text(text), _rules(rules), _limits(limits) {}

    ImportResult run() {
        ImportResult result;
        _text.expect('[', "'[' (this is not an export file)");
        const std::uint64_t major = read_number(_text);
        if (major != 1) _text.fail("format version 1");
        _text.expect(',', "','");
        // The minor version is read to get past it and then ignored; the major one alone decides.
        read_number(_text);
        _text.expect(',', "','");
        read_metadata(result);
        _text.expect(',', "','");
        _text.expect('[', "'[' opening the start folder");
        read_tree();
        // Later elements are for future versions; the array must still close.
        for (;;) {
            const int c = _text.next_token();
            if (c == ']') break;
            if (c != ',') _text.unexpected(c, "',' or ']'");
            skip_value(_text, _limits.max_depth);
        }
        // A negative token means the end of the input, the one thing accepted here besides white
        // space.
        if (_text.peek_token() >= 0) _text.unexpected(_text.peek(), "nothing after the closing ']'", true);
        result.arena = std::move(_arena);
        return result;
    }

private:
    void read_metadata(ImportResult& result) {
        _text.expect('{', "the metadata object");
        // An empty object is valid here, but the loop below would insist on a key.
        if (_text.peek_token() == '}') {
            _text.next();
            return;
        }
        std::string key;
        for (;;) {
            _text.expect('"', "a key");
            read_string(_text, key, true, 64);
            _text.expect(':', "':'");
            const int c = _text.peek_token();
            if (key == "progname" && c == '"') {
                _text.next();
                read_string(_text, result.program, true, 256);
            } else if (key == "partial" && (c == 't' || c == 'f')) {
                result.partial = read_literal(_text);
            } else {
                // Also takes "progname" and "partial" when their values have another type, so odd
                // metadata does not block the tree.
                skip_value(_text, _limits.max_depth);
            }
            const int sep = _text.next_token();
            if (sep == '}') return;
            if (sep != ',') _text.unexpected(sep, "',' or '}'");
        }
    }

    void read_tree() {
        Info info;
        _text.expect('{', "the start folder's info object");
        read_info(_text, info, _limits.max_root_name, _limits.max_depth);
        // The start folder bypasses make_entry: its name may be a whole path with separators, and
        // it does not count towards max_entries.
        _arena = std::make_shared<ScanArena>(info.name, _rules, true);
        _arena->root_length = info.asize;
        _arena->root_allocated = info.dsize;
        _arena->root_device = info.dev;
        _names = std::make_unique<ScanArena::NameWriter>(*_arena);
        // The bottom level belongs to the start folder; its device is the fallback for entries
        // without "dev".
        _levels.push_back(Level{{}, info.dev, info.dsize});
        // Reported here because close_folder records unreadable folders just among the children it
        // stores.
        if (info.read_error) mark_unreadable(_arena->node(ScanArena::kRoot), ScanArena::kRoot);
        // Equals the number of open levels. Nesting uses heap memory rather than the call stack,
        // so a deep export cannot exhaust the latter.
        std::size_t depth = 1;
        while (depth > 0) {
            const int c = _text.next_token();
            if (c == ']') {
                close_folder();
                --depth;
                continue;
            }
            // The folder's info object comes first in its array, so each entry after it is
            // preceded by a comma.
            if (c != ',') _text.unexpected(c, "',' or ']'");
            const int kind = _text.next_token();
            if (kind == '[') {
                // The start folder counts as depth 1, so a max_depth of 2 allows its direct
                // subfolders but nothing nested in them.
                if (depth >= _limits.max_depth) _text.fail("folders nested deeper than " + std::to_string(_limits.max_depth));
                _text.expect('{', "a folder's info object");
                read_info(_text, info, kMaxName, _limits.max_depth);
                open_folder(info);
                ++depth;
            } else if (kind == '{') {
                read_info(_text, info, kMaxName, _limits.max_depth);
                add_entry(info);
            } else {
                _text.unexpected(kind, "'[' or '{' for an entry");
            }
        }
    }

    Pending make_entry(const Info& info, bool folder) {
        // Counted before anything is stored: a limit of 3 admits three entries and fails on the
        // fourth.
        if (++_entries > _limits.max_entries) _text.fail("more entries than " + std::to_string(_limits.max_entries));
        // Paths are built by joining names, so "a/b" or ".." would point somewhere other than the
        // entry's place in the tree.
        if (info.name.find('/') != std::string::npos || info.name == "." || info.name == "..") {
            _text.fail("a name that is not a single path component");
        }
        Pending p;
        // The name's reference is kept in the node's bits, so later flags are added with |= and
        // never assigned.
        if (!_names->add(info.name, p.node.bits)) _text.fail("a name too long");
        if (folder) p.node.bits |= TreeNode::kDirectory;
        return p;
    }

    void add_entry(const Info& info) {
        // These values mark a folder on another filesystem that was not entered. It becomes a
        // directory with no size and no listing; an entry excluded for another reason is kept as a
        // file with the sizes it gives.
        const bool mount = info.excluded == "otherfs" || info.excluded == "othfs" || info.excluded == "kernfs";
        Pending p = make_entry(info, mount);
        if (mount) {
            p.node.bits |= TreeNode::kOtherMount;
        } else {
            p.node.size = info.asize;
            p.usage = info.dsize;
            if (info.notreg) p.node.bits |= TreeNode::kNotRegular;
            // Either sign of a hard link will do, but without an inode number its other links
            // could not be recognised.
            if ((info.nlink > 1 || info.hardlink) && info.has_ino) {
                const std::uint64_t device = info.has_dev ? info.dev : _levels.back().device;
                p.node.bits |= TreeNode::kHardLinked;
                // The count is capped at the 32-bit maximum rather than wrapped, which could turn
                // a huge value into a small one.
                p.link = HardLink{device, info.ino, static_cast<std::uint32_t>(std::min<std::uint64_t>(info.nlink, UINT32_MAX))};
                // The first link met in the export carries the bytes and later ones are marked as
                // repeats: three links to a 10 MB file add 10 MB once.
                if (!_counted.insert({device, info.ino}).second) p.node.bits |= TreeNode::kLinkRepeat;
            }
        }
        _levels.back().children.push_back(p);
    }

    void open_folder(const Info& info) {
        Pending p = make_entry(info, true);
        p.node.bits |= TreeNode::kListed;
        if (info.read_error) p.node.bits |= TreeNode::kUnreadable;
        // Taken from the parent's level, so it must be read before the folder's own level is
        // pushed.
        const std::uint64_t device = info.has_dev ? info.dev : _levels.back().device;
        // The node number stays 0 until the parent closes and the entry gets its index.
        p.status = FolderStatus{0, info.asize, info.dsize, device};
        // The folder joins its parent's children before its own level opens. No sibling can follow
        // until it closes, so close_folder finds it as the parent's last child.
        _levels.back().children.push_back(p);
        _levels.push_back(Level{{}, device, info.dsize});
    }

    void mark_unreadable(TreeNode& node, std::uint32_t index) {
        node.bits |= TreeNode::kUnreadable;
        _arena->unreadable.push_back(UnreadableFolder{index, 0});
    }

    // The folder on top is complete: its children go into the arena side by
    // side, largest first, and its totals into its own entry.
    void close_folder() {
        // Moved out before the pop, after which the back of the stack is the parent.
        Level level = std::move(_levels.back());
        _levels.pop_back();
        std::vector<Pending>& kids = level.children;
        // Subfolders have closed already, so their sizes are final. Reordering them does not
        // disturb their own children, which they reach through first_child. Ties keep the export's
        // order.
        std::stable_sort(kids.begin(), kids.end(),
                         [](const Pending& a, const Pending& b) { return a.node.size > b.node.size; });
        std::uint64_t size = 0;
        // Usage includes the folder's own blocks, while size covers its contents alone. A folder
        // with dsize 4096 and two files of 100 and 50 bytes, each using 4096, ends with size 150
        // and usage 12288.
        std::uint64_t usage = level.own_allocated;
        std::uint32_t first = 0;
        {
            std::lock_guard<std::mutex> lock(_arena->commit_lock);
            // Reserving the whole block at once gives the children consecutive indices, which
            // first_child and child_count depend on.
            first = _arena->reserve_locked(kids.size());
        }
        for (std::size_t k = 0; k < kids.size(); ++k) {
            const Pending& p = kids[k];
            const auto index = first + static_cast<std::uint32_t>(k);
            _arena->node(index) = p.node;
            _arena->usage(index) = p.usage;
            // Repeated links get a node like the others but add nothing to the totals.
            if (p.node.counted()) {
                size += p.node.size;
                usage += p.usage;
            }
            if (p.node.is_directory()) {
                ++_arena->directories;
                // A mount that was not entered has no times or sizes of its own to record.
                if (!p.node.other_mount()) {
                    FolderStatus status = p.status;
                    status.node = index;
                    _arena->folder_status.push_back(status);
                }
                if (p.node.unreadable()) _arena->unreadable.push_back(UnreadableFolder{index, 0});
            } else {
                ++_arena->files;
            }
            if (p.node.bits & TreeNode::kHardLinked) _arena->hard_links[index] = p.link;
        }
        TreeNode* self = nullptr;
        std::uint64_t* self_usage = nullptr;
        // An empty stack means the start folder has just closed; its node has been in the arena
        // from the beginning.
        if (_levels.empty()) {
            self = &_arena->node(ScanArena::kRoot);
            self_usage = &_arena->usage(ScanArena::kRoot);
        } else {
            Pending& entry = _levels.back().children.back();
            self = &entry.node;
            self_usage = &entry.usage;
        }
        // An empty folder gets 0 instead of the index returned for an empty reservation.
        self->first_child = kids.empty() ? 0 : first;
        self->child_count = static_cast<std::uint32_t>(kids.size());
        self->size = size;
        self->bits |= TreeNode::kListed;
        *self_usage = usage;
        ++_arena->listed_directories;
    }

    Text& _text;
    PathRules _rules;
    // A reference, so the limits must outlive the importer.
    const ImportLimits& _limits;
    std::shared_ptr<ScanArena> _arena;
    std::unique_ptr<ScanArena::NameWriter> _names;
    std::vector<Level> _levels;
    std::uint64_t _entries = 0;
    // Device and inode pairs seen anywhere in the export, so links are matched across folders.
    InodeSet _counted;
};

}  // namespace

ImportResult import_export(std::istream& in, PathRules rules, const std::function<bool(std::uint64_t)>& progress,
                           const ImportLimits& limits) {
    ByteSource source(in);
    // Outside the try block, so the memory handler can still ask for the offset.
    Text text(source, progress);
    try {
        Importer importer(text, rules, limits);
        ImportResult result = importer.run();
        {
            std::lock_guard<std::mutex> lock(result.arena->commit_lock);
            result.arena->closed = true;
        }
        std::sort(result.arena->folder_status.begin(), result.arena->folder_status.end(),
                  [](const FolderStatus& a, const FolderStatus& b) { return a.node < b.node; });
        // Needs the finished tree, so it comes after run has closed the start folder.
        result.arena->count_items();
        return result;
    } catch (const ParseError& e) {
        // A fresh result, so nothing of a half-built tree reaches the caller.
        ImportResult failed;
        failed.error = e.what();
        return failed;
    } catch (const std::bad_alloc&) {
        // The importer and its pending entries were destroyed on the way here, which frees memory
        // for building the message.
        ImportResult failed;
        failed.error = "not enough memory for the tree, at byte " + std::to_string(text.offset());
        return failed;
    }
}

}  // namespace quiva
