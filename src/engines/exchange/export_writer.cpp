#include "engines/exchange/export_writer.h"

#include "engines/scan/scan_arena.h"

#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace quiva {

namespace {

// Collects the text in a fixed buffer and hands it to the stream in large
// pieces. An entry's pieces are bounded (names are short), so room() is asked
// once per entry and the pieces after it are plain copies.
class Buffered {
public:
    explicit Buffered(std::ostream& out) : _out(out), _buffer(new char[kSize]), _at(_buffer.get()) {}
    ~Buffered() { flush(); }

    // Makes room for `bytes` more; false when even an empty buffer has not.
    bool room(std::size_t bytes) {
        if (std::size_t(_buffer.get() + kSize - _at) >= bytes) return true;
        flush();
        return bytes <= kSize;
    }
    template <std::size_t N>
    void put(const char (&text)[N]) {
        std::memcpy(_at, text, N - 1);
        _at += N - 1;
    }
    void put(char c) { *_at++ = c; }
    void number(std::uint64_t n) { _at = std::to_chars(_at, _at + 20, n).ptr; }  // 2^64 - 1 has 20 digits
    void string(std::string_view s) {
        *_at++ = '"';
        const char* p = s.data();
        const char* const end = p + s.size();
        while (p != end) {
            const char* clean = p;
            while (clean != end && !kEscaped[static_cast<unsigned char>(*clean)]) ++clean;
            std::memcpy(_at, p, std::size_t(clean - p));
            _at += clean - p;
            if (clean == end) break;
            escape(static_cast<unsigned char>(*clean));
            p = clean + 1;
        }
        *_at++ = '"';
    }
    // A quoted string, with room for `after` more bytes behind it.
    void text(std::string_view s, std::size_t after) {
        if (room(6 * s.size() + 2 + after)) {
            string(s);
            return;
        }
        long_string(s);
        room(after);
    }

private:
    // A string too long for the buffer, a byte at a time.
    void long_string(std::string_view s) {
        room(1);
        put('"');
        for (const char ch : s) {
            room(6);
            const auto c = static_cast<unsigned char>(ch);
            if (kEscaped[c])
                escape(c);
            else
                put(ch);
        }
        room(1);
        put('"');
    }
    void flush() {
        const std::size_t bytes = std::size_t(_at - _buffer.get());
        if (bytes) _out.write(_buffer.get(), static_cast<std::streamsize>(bytes));
        _at = _buffer.get();
    }

    void escape(unsigned char c) {
        static const char* const kHex = "0123456789abcdef";
        if (c == '"' || c == '\\') {
            *_at++ = '\\';
            *_at++ = char(c);
            return;
        }
        const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        std::memcpy(_at, esc, sizeof esc);
        _at += sizeof esc;
    }

    // '"', '\\' and control characters.
    static constexpr std::array<bool, 256> kEscaped = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 0x20; ++c) table[std::size_t(c)] = true;
        table['"'] = table['\\'] = table[0x7f] = true;
        return table;
    }();
    static constexpr std::size_t kSize = std::size_t{1} << 18;

    std::ostream& _out;
    std::unique_ptr<char[]> _buffer;
    char* _at;
};

// Enough for what an entry writes besides its name (keys, marks, four
// numbers), or for the closers before it.
constexpr std::size_t kEntryRoom = 192;

void sizes(Buffered& out, std::uint64_t length, std::uint64_t allocated) {
    if (length) {
        out.put(",\"asize\":");
        out.number(length);
    }
    if (allocated) {
        out.put(",\"dsize\":");
        out.number(allocated);
    }
}

}  // namespace

void write_export(std::ostream& out_stream, const ScanArena& arena, const std::string& root_name,
                  const ExportHeader& header) {
    Buffered out(out_stream);
    out.room(kEntryRoom);
    out.put("[1,2,{\"progname\":");
    out.text(header.program, kEntryRoom);
    out.put(",\"progver\":");
    out.text(header.version, kEntryRoom);
    out.put(",\"timestamp\":");
    out.number(header.timestamp > 0 ? static_cast<std::uint64_t>(header.timestamp) : 0);
    if (header.partial) out.put(",\"partial\":true");
    out.put("},\n[{\"name\":");
    out.text(root_name, kEntryRoom);
    sizes(out, arena.root_length, arena.root_allocated);
    out.put(",\"dev\":");
    out.number(arena.root_device);
    if (arena.node(ScanArena::kRoot).unreadable()) out.put(",\"read_error\":true");
    out.put('}');

    struct Frame {
        std::uint32_t first, count, next;
        std::uint64_t device;
    };
    std::vector<Frame> stack;
    const TreeNode& root = arena.node(ScanArena::kRoot);
    stack.push_back({root.first_child, root.child_count, 0, arena.root_device});
    while (!stack.empty()) {
        out.room(kEntryRoom);
        Frame& top = stack.back();
        if (top.next == top.count) {
            stack.pop_back();
            out.put(']');
            continue;
        }
        const std::uint32_t index = top.first + top.next++;
        const TreeNode& node = arena.node(index);
        out.put(",\n");
        const bool folder = node.is_directory() && !node.other_mount();
        if (folder) out.put('[');
        out.put("{\"name\":");
        out.text(arena.name(node.name_ref()), kEntryRoom);
        if (node.other_mount()) {
            out.put(",\"excluded\":\"otherfs\"}");
            continue;
        }
        if (folder) {
            const FolderStatus* status = arena.find_folder_status(index);
            std::uint64_t device = top.device;
            if (status) {
                sizes(out, status->length, status->allocated);
                if (status->device != top.device) {
                    device = status->device;
                    out.put(",\"dev\":");
                    out.number(device);
                }
            }
            if (node.unreadable()) out.put(",\"read_error\":true");
            out.put('}');
            stack.push_back({node.first_child, node.child_count, 0, device});
            continue;
        }
        sizes(out, node.size, arena.usage(index));
        if (node.bits & TreeNode::kHardLinked) {
            const auto it = arena.hard_links.find(index);
            if (it != arena.hard_links.end()) {
                out.put(",\"ino\":");
                out.number(it->second.inode);
                out.put(",\"hlnkc\":true,\"nlink\":");
                out.number(it->second.links);
            }
        }
        if (node.bits & TreeNode::kNotRegular) out.put(",\"notreg\":true");
        out.put('}');
    }
    out.room(kEntryRoom);
    out.put("]\n");
}

}  // namespace quiva
