/*
 * Writes a FileInfo tree as one line of JSON without recursion. Nodes that have handles are walked
 * with a stack of frames; when a node's children exist only in the arena, its whole subtree is
 * written from the compact storage instead. Both walks open an object with the same helper, which
 * stops inside the "children" array, so whoever opened a node must also write the closing "]}".
 */
#include "engines/scan/json_tree.h"

#include "engines/scan/scan_arena.h"
#include "engines/scan/utf8_text.h"
#include "platform/path_rules.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace quiva {

namespace {

void write_string(std::ostream& out, std::string_view s) {
    out.put('"');
    char esc[8];
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out.put('\\').put(static_cast<char>(c));
            ++i;
        } else if (c < 0x20) {
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out << esc;
            ++i;
        } else {
            const std::size_t n = utf8_sequence_length(s, i);
            if (n == 0) {
                std::snprintf(esc, sizeof esc, "\\udc%02x", c);
                out << esc;
                ++i;
            } else {
                out.write(s.data() + i, static_cast<std::streamsize>(n));
                i += n;
            }
        }
    }
    out.put('"');
}


// `marks`: extra members written before the children (only when they hold).
void write_fields(std::ostream& out, std::string_view name, std::string_view path, std::uint64_t size, bool dir,
                  std::string_view marks = {}) {
    out << "{\"name\":";
    write_string(out, name);
    out << ",\"path\":";
    write_string(out, path);
    out << ",\"size\":" << size << ",\"is_directory\":" << (dir ? "true" : "false") << marks << ",\"children\":[";
}

constexpr std::string_view kUnreadableMark = ",\"unreadable\":true";

// The children of a scanned folder still in its arena, written straight from
// there: no handle per entry, one path buffer for the whole subtree.
void write_arena_children(std::ostream& out, const ScanArena& arena, std::uint32_t dir, std::string path) {
    struct Frame {
        std::uint32_t first, count, next;
        std::size_t prefix;  // length of the folder's path plus separator in `path`
    };
    std::vector<Frame> stack;
    auto enter = [&](std::uint32_t index) {
        const TreeNode& node = arena.node(index);
        // A root such as "/" already ends in the separator; adding another would double it in
        // every path below.
        if (path.empty() || path.back() != arena.rules.separator) path.push_back(arena.rules.separator);
        stack.push_back({node.first_child, node.child_count, 0, path.size()});
    };
    enter(dir);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.count) {
            stack.pop_back();
            // The frame of the starting folder gets no closing here, since the caller opened that
            // object and closes it.
            if (!stack.empty()) out << "]}";
            continue;
        }
        if (top.next > 0) out.put(',');
        // Siblings lie next to each other in the arena, so the first index plus a counter reaches
        // each child.
        const std::uint32_t index = top.first + top.next++;
        const TreeNode& node = arena.node(index);
        const std::string_view name = arena.name(node.name_ref());
        // Cuts off whatever the previous sibling and its subtree left in the buffer, back to this
        // folder's prefix.
        path.resize(top.prefix);
        path.append(name);
        write_fields(out, name, path, node.size, node.is_directory(), node.unreadable() ? kUnreadableMark : "");
        if (node.child_count > 0) {
            // Pushing a frame may move the stack, so `top` must not be used after this.
            enter(index);
        } else {
            out << "]}";
        }
    }
}

}  // namespace

void write_json_tree(std::ostream& out, const FileInfoPtr& root) {
    if (!root) {
        out << "null\n";
        return;
    }
    struct Frame {
        const FileInfo* node;
        std::size_t next_child;
    };
    std::vector<Frame> stack;
    auto open_node = [&](const FileInfo& node) {
        std::string marks;
        // Only the root carries the scan-wide mark, and its unreadable state is looked up in the
        // arena's root node.
        if (&node == root.get() && node.scan_incomplete) marks += ",\"partial\":true";
        if (&node == root.get() && node.children.arena() && node.children.arena()->node(ScanArena::kRoot).unreadable()) {
            marks += kUnreadableMark;
        }
        write_fields(out, node.name(), node.path(), node.size, node.is_directory, marks);
        // Such a node is written and closed in one go and gets no frame, so the loop below never
        // sees it.
        if (node.children.only_in_arena()) {
            write_arena_children(out, *node.children.arena(), node.children.arena_node(), node.path());
            out << "]}";
            return;
        }
        stack.push_back({&node, 0});
    };
    open_node(*root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_child < top.node->children.size()) {
            const FileInfo* child = top.node->children[top.next_child].get();
            // The counter moves on before the child is opened, because opening may push a frame
            // and leave `top` dangling.
            if (top.next_child++ > 0) out.put(',');
            open_node(*child);
        } else {
            out << "]}";
            stack.pop_back();
        }
    }
    out.put('\n');
}

}  // namespace quiva
