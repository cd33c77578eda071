#include "engines/exchange/export_writer.h"

#include "engines/scan/scan_arena.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace quiva {

namespace {

// Collects the text and hands it to the stream in large pieces.
class Buffered {
public:
    explicit Buffered(std::ostream& out) : _out(out) { _text.reserve(kFlushAt + 4096); }
    ~Buffered() { flush(); }

    void put(std::string_view s) {
        _text.append(s);
        if (_text.size() >= kFlushAt) flush();
    }
    void put(char c) { _text.push_back(c); }
    void number(std::uint64_t n) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        _text.append(digits, end);
    }
    void string(std::string_view s) {
        static const char* const kHex = "0123456789abcdef";
        _text.push_back('"');
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                _text.push_back('\\');
                _text.push_back(ch);
            } else if (c < 0x20 || c == 0x7f) {
                const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                _text.append(esc, sizeof esc);
            } else {
                _text.push_back(ch);
            }
        }
        _text.push_back('"');
    }
    void flush() {
        if (!_text.empty()) _out.write(_text.data(), static_cast<std::streamsize>(_text.size()));
        _text.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::ostream& _out;
    std::string _text;
};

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
    out.put("[1,2,{\"progname\":");
    out.string(header.program);
    out.put(",\"progver\":");
    out.string(header.version);
    out.put(",\"timestamp\":");
    out.number(header.timestamp > 0 ? static_cast<std::uint64_t>(header.timestamp) : 0);
    if (header.partial) out.put(",\"partial\":true");
    out.put("},\n[{\"name\":");
    out.string(root_name);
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
        out.string(arena.name(node.name_ref()));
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
    out.put("]\n");
}

}  // namespace quiva
