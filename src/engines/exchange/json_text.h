#pragma once

#include "engines/exchange/byte_source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// The JSON text of an export file, read one byte at a time for a one-pass,
// non-recursive reader: the lexer pieces it needs, each error naming its byte.
namespace quiva::json_text {

// A failure at a byte of the text.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

// A string after its opening quote. Bytes are kept as they are (names need
// not be UTF-8); \udcXX alone stands for the byte XX, as quiva-scan --json
// writes it. With `keep` false the text is only skipped; past `limit` bytes
// it is an error, so a huge string never fills memory.
void read_string(Text& text, std::string& out, bool keep, std::size_t limit);
// A whole number (the format's sizes and ids).
std::uint64_t read_number(Text& text);
// true, false (or null, read as false).
bool read_literal(Text& text);
// Any value, read and forgotten; nesting on a counter, not the stack.
void skip_value(Text& text, std::size_t max_depth);

}  // namespace quiva::json_text
