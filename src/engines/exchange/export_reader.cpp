#include "engines/exchange/export_reader.h"

#include "engines/exchange/byte_source.h"
#include "engines/scan/scan_arena.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace quiva {

namespace {

// A failure at a byte of the text.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr std::size_t kMaxName = 8191;  // the longest name the name pool keeps

// Bytes of the text one at a time, with the offset for messages.
class Text {
public:
    Text(ByteSource& source, const std::function<bool(std::uint64_t)>& progress)
        : _source(source), _progress(progress), _buffer(new char[kBuffer]) {}

    std::uint64_t offset() const { return _offset; }

    [[noreturn]] void fail(const std::string& what) const {
        throw ParseError(what + " at byte " + std::to_string(_offset));
    }

    int peek() {
        if (_pos == _size && !refill()) return -1;
        return static_cast<unsigned char>(_buffer[_pos]);
    }
    int next() {
        const int c = peek();
        if (c >= 0) {
            ++_pos;
            ++_offset;
        }
        return c;
    }
    int next_token() {
        skip_space();
        return next();
    }
    int peek_token() {
        skip_space();
        return peek();
    }
    void skip_space() {
        for (int c = peek(); c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = peek()) next();
    }
    void expect(char wanted, const char* what) {
        const int c = next_token();
        if (c != wanted) unexpected(c, what);
    }
    // `c` was taken with next() unless `peeked`; the message names its own offset.
    [[noreturn]] void unexpected(int c, const char* what, bool peeked = false) {
        if (c < 0) fail(std::string("the file ends too early (truncated?), expected ") + what);
        throw ParseError(std::string("expected ") + what + " at byte " + std::to_string(_offset - (peeked ? 0 : 1)));
    }

private:
    bool refill() {
        _size = _source.read(_buffer.get(), kBuffer);
        _pos = 0;
        if (_size == 0) {
            if (!_source.error().empty()) throw ParseError(_source.error());
            return false;
        }
        if (_progress && !_progress(_source.consumed())) throw ParseError("cancelled");
        return true;
    }

    static constexpr std::size_t kBuffer = 1 << 16;
    ByteSource& _source;
    const std::function<bool(std::uint64_t)>& _progress;
    std::unique_ptr<char[]> _buffer;
    std::size_t _size = 0;
    std::size_t _pos = 0;
    std::uint64_t _offset = 0;
};

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

std::uint32_t hex4(Text& text) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        const int c = text.next();
        v <<= 4;
        if (c >= '0' && c <= '9') {
            v |= static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            v |= static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            v |= static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            text.unexpected(c, "four hex digits after \\u");
        }
    }
    return v;
}

// A string after its opening quote. Bytes are kept as they are (names need
// not be UTF-8); \udcXX alone stands for the byte XX, as quiva-scan --json
// writes it. With `keep` false the text is only skipped; past `limit` bytes
// it is an error, so a huge string never fills memory.
void read_string(Text& text, std::string& out, bool keep, std::size_t limit) {
    out.clear();
    for (;;) {
        int c = text.next();
        if (c < 0) text.unexpected(c, "the end of a string");
        if (c == '"') return;
        if (c < 0x20) text.unexpected(c, "no control character inside a string");
        if (c == '\\') {
            c = text.next();
            std::uint32_t cp = 0;
            switch (c) {
                case '"': case '\\': case '/': cp = static_cast<std::uint32_t>(c); break;
                case 'b': cp = '\b'; break;
                case 'f': cp = '\f'; break;
                case 'n': cp = '\n'; break;
                case 'r': cp = '\r'; break;
                case 't': cp = '\t'; break;
                case 'u': {
                    cp = hex4(text);
                    if (cp >= 0xd800 && cp < 0xdc00) {
                        if (text.peek() == '\\') {
                            text.next();
                            if (const int u = text.next(); u != 'u') text.unexpected(u, "a low surrogate");
                            const std::uint32_t low = hex4(text);
                            if (low < 0xdc00 || low >= 0xe000) text.fail("a high surrogate without its low half");
                            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                        } else {
                            cp = 0xfffd;
                        }
                    } else if (cp >= 0xdc00 && cp < 0xe000) {
                        if (keep && cp >= 0xdc80 && cp <= 0xdcff) {
                            out.push_back(static_cast<char>(cp - 0xdc00));
                            if (out.size() > limit) text.fail("a string longer than " + std::to_string(limit) + " bytes");
                            continue;
                        }
                        cp = 0xfffd;
                    }
                    break;
                }
                default: text.unexpected(c, "a valid escape after \\");
            }
            if (keep) append_utf8(out, cp);
        } else if (keep) {
            out.push_back(static_cast<char>(c));
        }
        if (keep && out.size() > limit) text.fail("a string longer than " + std::to_string(limit) + " bytes");
    }
}

// A whole number (the format's sizes and ids).
std::uint64_t read_number(Text& text) {
    text.skip_space();
    const std::uint64_t start = text.offset();
    char digits[32];
    std::size_t n = 0;
    for (int c = text.peek(); c >= 0 && (std::isdigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E');
         c = text.peek()) {
        if (n == sizeof digits) throw ParseError("a number too long at byte " + std::to_string(start));
        digits[n++] = static_cast<char>(text.next());
    }
    if (n == 0 && text.peek() < 0) text.unexpected(-1, "a number");
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(digits, digits + n, v);
    if (n == 0 || ec != std::errc() || end != digits + n) {
        throw ParseError("expected a whole number from 0 to 2^64-1 at byte " + std::to_string(start));
    }
    return v;
}

bool read_literal(Text& text) {
    const int c = text.next_token();
    const char* rest = c == 't' ? "rue" : c == 'f' ? "alse" : c == 'n' ? "ull" : nullptr;
    if (!rest) text.unexpected(c, "true, false or null");
    for (; *rest; ++rest) {
        const int got = text.next();
        if (got < 0) text.unexpected(got, "true, false or null");
        if (got != *rest) text.fail("a misspelt true, false or null");
    }
    return c == 't';
}

// Any value, read and forgotten; nesting on a counter, not the stack.
void skip_value(Text& text, std::size_t max_depth) {
    std::vector<char> open;  // the closers owed
    std::string scratch;
    for (;;) {
        int c = text.peek_token();
        if (c == '{' || c == '[') {
            text.next();
            if (open.size() >= max_depth) text.fail("nesting deeper than " + std::to_string(max_depth));
            open.push_back(c == '{' ? '}' : ']');
            c = text.peek_token();
            if (c == open.back()) {
                text.next();
                open.pop_back();
            } else {
                if (open.back() == '}') {
                    text.expect('"', "a key");
                    read_string(text, scratch, false, 0);
                    text.expect(':', "':'");
                }
                continue;
            }
        } else if (c == '"') {
            text.next();
            read_string(text, scratch, false, 0);
        } else if (c == 't' || c == 'f' || c == 'n') {
            read_literal(text);
        } else {
            text.skip_space();
            if (!(c == '-' || std::isdigit(c))) text.unexpected(c, "a value", true);
            while (text.peek() >= 0 && (std::isdigit(text.peek()) || std::strchr("+-.eE", text.peek()))) text.next();
        }
        // After a value: a separator or closers.
        for (;;) {
            if (open.empty()) return;
            c = text.next_token();
            if (c == open.back()) {
                open.pop_back();
                continue;
            }
            if (c != ',') text.unexpected(c, "',' or a closing bracket");
            if (open.back() == '}') {
                text.expect('"', "a key");
                read_string(text, scratch, false, 0);
                text.expect(':', "':'");
            }
            break;
        }
    }
}

// One entry's info object, read after its '{'.
struct Info {
    std::string name;
    std::uint64_t asize = 0, dsize = 0, dev = 0, ino = 0, nlink = 1;
    bool has_dev = false, has_ino = false, hardlink = false;
    bool read_error = false, notreg = false;
    std::string excluded;
};

void read_info(Text& text, Info& info, std::size_t name_limit, std::size_t max_depth) {
    info = Info{};
    bool has_name = false;
    std::string key;
    if (text.peek_token() == '}') text.fail("an entry without a name");
    for (;;) {
        text.expect('"', "a key");
        read_string(text, key, true, 64);
        text.expect(':', "':'");
        const int c = text.peek_token();
        auto number = [&](std::uint64_t& field) {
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
    TreeNode node;
    std::uint64_t usage = 0;
    HardLink link;
    FolderStatus status;  // for folders; node set when committed
};

struct Level {
    std::vector<Pending> children;
    std::uint64_t device = 0;
    std::uint64_t own_allocated = 0;
};

class Importer {
public:
    Importer(Text& text, PathRules rules, const ImportLimits& limits) : _text(text), _rules(rules), _limits(limits) {}

    ImportResult run() {
        ImportResult result;
        _text.expect('[', "'[' (this is not an export file)");
        const std::uint64_t major = read_number(_text);
        if (major != 1) _text.fail("format version 1");
        _text.expect(',', "','");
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
        if (_text.peek_token() >= 0) _text.unexpected(_text.peek(), "nothing after the closing ']'", true);
        result.arena = std::move(_arena);
        return result;
    }

private:
    void read_metadata(ImportResult& result) {
        _text.expect('{', "the metadata object");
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
        _arena = std::make_shared<ScanArena>(info.name, _rules, true);
        _arena->root_length = info.asize;
        _arena->root_allocated = info.dsize;
        _arena->root_device = info.dev;
        _names = std::make_unique<ScanArena::NameWriter>(*_arena);
        _levels.push_back(Level{{}, info.dev, info.dsize});
        if (info.read_error) mark_unreadable(_arena->node(ScanArena::kRoot), ScanArena::kRoot);
        std::size_t depth = 1;
        while (depth > 0) {
            const int c = _text.next_token();
            if (c == ']') {
                close_folder();
                --depth;
                continue;
            }
            if (c != ',') _text.unexpected(c, "',' or ']'");
            const int kind = _text.next_token();
            if (kind == '[') {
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
        if (++_entries > _limits.max_entries) _text.fail("more entries than " + std::to_string(_limits.max_entries));
        if (info.name.find('/') != std::string::npos || info.name == "." || info.name == "..") {
            _text.fail("a name that is not a single path component");
        }
        Pending p;
        if (!_names->add(info.name, p.node.bits)) _text.fail("a name too long");
        if (folder) p.node.bits |= TreeNode::kDirectory;
        return p;
    }

    void add_entry(const Info& info) {
        const bool mount = info.excluded == "otherfs" || info.excluded == "othfs" || info.excluded == "kernfs";
        Pending p = make_entry(info, mount);
        if (mount) {
            p.node.bits |= TreeNode::kOtherMount;
        } else {
            p.node.size = info.asize;
            p.usage = info.dsize;
            if (info.notreg) p.node.bits |= TreeNode::kNotRegular;
            if ((info.nlink > 1 || info.hardlink) && info.has_ino) {
                const std::uint64_t device = info.has_dev ? info.dev : _levels.back().device;
                p.node.bits |= TreeNode::kHardLinked;
                p.link = HardLink{device, info.ino, static_cast<std::uint32_t>(std::min<std::uint64_t>(info.nlink, UINT32_MAX))};
                if (!_counted.insert({device, info.ino}).second) p.node.bits |= TreeNode::kLinkRepeat;
            }
        }
        _levels.back().children.push_back(p);
    }

    void open_folder(const Info& info) {
        Pending p = make_entry(info, true);
        p.node.bits |= TreeNode::kListed;
        if (info.read_error) p.node.bits |= TreeNode::kUnreadable;
        const std::uint64_t device = info.has_dev ? info.dev : _levels.back().device;
        p.status = FolderStatus{0, info.asize, info.dsize, device};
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
        Level level = std::move(_levels.back());
        _levels.pop_back();
        std::vector<Pending>& kids = level.children;
        std::stable_sort(kids.begin(), kids.end(),
                         [](const Pending& a, const Pending& b) { return a.node.size > b.node.size; });
        std::uint64_t size = 0;
        std::uint64_t usage = level.own_allocated;
        std::uint32_t first = 0;
        {
            std::lock_guard<std::mutex> lock(_arena->commit_lock);
            first = _arena->reserve_locked(kids.size());
        }
        for (std::size_t k = 0; k < kids.size(); ++k) {
            const Pending& p = kids[k];
            const auto index = first + static_cast<std::uint32_t>(k);
            _arena->node(index) = p.node;
            _arena->usage(index) = p.usage;
            if (p.node.counted()) {
                size += p.node.size;
                usage += p.usage;
            }
            if (p.node.is_directory()) {
                ++_arena->directories;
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
        if (_levels.empty()) {
            self = &_arena->node(ScanArena::kRoot);
            self_usage = &_arena->usage(ScanArena::kRoot);
        } else {
            Pending& entry = _levels.back().children.back();
            self = &entry.node;
            self_usage = &entry.usage;
        }
        self->first_child = kids.empty() ? 0 : first;
        self->child_count = static_cast<std::uint32_t>(kids.size());
        self->size = size;
        self->bits |= TreeNode::kListed;
        *self_usage = usage;
        ++_arena->listed_directories;
    }

    Text& _text;
    PathRules _rules;
    const ImportLimits& _limits;
    std::shared_ptr<ScanArena> _arena;
    std::unique_ptr<ScanArena::NameWriter> _names;
    std::vector<Level> _levels;
    std::uint64_t _entries = 0;
    struct Key {
        std::uint64_t device, inode;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return std::hash<std::uint64_t>()(k.inode * 31 + k.device); }
    };
    std::unordered_set<Key, KeyHash> _counted;
};

}  // namespace

ImportResult import_export(std::istream& in, PathRules rules, const std::function<bool(std::uint64_t)>& progress,
                           const ImportLimits& limits) {
    ByteSource source(in);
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
        return result;
    } catch (const ParseError& e) {
        ImportResult failed;
        failed.error = e.what();
        return failed;
    } catch (const std::bad_alloc&) {
        ImportResult failed;
        failed.error = "not enough memory for the tree, at byte " + std::to_string(text.offset());
        return failed;
    }
}

}  // namespace quiva
