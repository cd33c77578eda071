#include "engines/exchange/json_text.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

namespace quiva::json_text {

namespace {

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

}  // namespace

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

}  // namespace quiva::json_text
