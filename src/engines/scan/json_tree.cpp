#include "engines/scan/json_tree.h"

#include "engines/scan/utf8_text.h"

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
        out << "{\"name\":";
        write_string(out, node.name());
        out << ",\"path\":";
        write_string(out, node.path());
        out << ",\"size\":" << node.size << ",\"is_directory\":" << (node.is_directory ? "true" : "false")
            << ",\"children\":[";
        stack.push_back({&node, 0});
    };
    open_node(*root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_child < top.node->children.size()) {
            const FileInfo* child = top.node->children[top.next_child].get();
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
