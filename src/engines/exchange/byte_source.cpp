/*
 * Hands out a stream's bytes in pieces, inflating them when the stream starts as gzip. The first
 * read call fills the input buffer and settles the mode for good. After that, plain bytes are
 * copied from the buffer, while compressed ones go through zlib in a loop that refills the buffer
 * as it empties. An error is kept, and later reads return 0.
 */
#include "engines/exchange/byte_source.h"

#include <cstring>

#if QUIVA_HAVE_ZLIB
#include <zlib.h>
#endif

namespace quiva {

namespace {

constexpr std::size_t kInputBytes = 1 << 16;

}  // namespace

struct ByteSource::Inflater {
#if QUIVA_HAVE_ZLIB
    z_stream stream{};
    bool open = false;
    bool member_done = false;
    ~Inflater() {
        if (open) inflateEnd(&stream);
    }
#endif
};

ByteSource::ByteSource(std::istream& in) : _in(in), _input(new char[kInputBytes]) {}

// Defined here because deleting the Inflater needs its complete type.
ByteSource::~ByteSource() = default;

std::size_t ByteSource::fill_input() {
    _in.read(_input.get(), kInputBytes);
    // A short last read sets the stream's fail state too, so the byte count decides and just bad()
    // is treated as an error.
    _input_size = static_cast<std::size_t>(_in.gcount());
    _input_pos = 0;
    _consumed += _input_size;
    if (_input_size == 0 && _in.bad()) _error = "the file could not be read";
    return _input_size;
}

std::size_t ByteSource::read(char* buffer, std::size_t capacity) {
    if (!_error.empty() || capacity == 0) return 0;
    if (!_started) {
        _started = true;
        fill_input();
        // Gzip data starts with the bytes 1f 8b; an input shorter than two bytes counts as plain.
        _compressed = _input_size >= 2 && static_cast<unsigned char>(_input[0]) == 0x1f &&
                      static_cast<unsigned char>(_input[1]) == 0x8b;
#if QUIVA_HAVE_ZLIB
        if (_compressed) _inflater = std::make_unique<Inflater>();
#else
        if (_compressed) {
            _error = "gzip data cannot be read by this build (no zlib)";
            return 0;
        }
#endif
    }
    if (!_compressed) {
        if (_input_pos == _input_size && fill_input() == 0) return 0;
        const std::size_t n = std::min(capacity, _input_size - _input_pos);
        std::memcpy(buffer, _input.get() + _input_pos, n);
        _input_pos += n;
        return n;
    }
#if QUIVA_HAVE_ZLIB
    Inflater& z = *_inflater;
    for (;;) {
        if (_input_pos == _input_size && fill_input() == 0) {
            if (!_error.empty()) return 0;
            // Input that ends between two members is a normal end; inside one it is a truncation.
            if (z.open && !z.member_done) _error = "the compressed data ends too early (the file is truncated)";
            return 0;
        }
        if (!z.open || z.member_done) {
            if (z.open) inflateEnd(&z.stream);
            z.stream = z_stream{};
            // Adding 16 to the window bits makes zlib expect a gzip header and trailer. Each
            // member needs a fresh stream.
            if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK) {
                _error = "the decompressor could not start";
                return 0;
            }
            z.open = true;
            z.member_done = false;
        }
        z.stream.next_in = reinterpret_cast<Bytef*>(_input.get() + _input_pos);
        z.stream.avail_in = static_cast<uInt>(_input_size - _input_pos);
        z.stream.next_out = reinterpret_cast<Bytef*>(buffer);
        z.stream.avail_out = static_cast<uInt>(capacity);
        const int rc = inflate(&z.stream, Z_NO_FLUSH);
        // Bytes zlib did not take stay for the next round; after a member's end they belong to the
        // next member.
        _input_pos = _input_size - z.stream.avail_in;
        const std::size_t produced = capacity - z.stream.avail_out;
        if (rc == Z_STREAM_END) {
            z.member_done = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            // _consumed counts whole buffer fills, so the unread part is subtracted: 65536 taken
            // with 100 left gives byte 65436.
            _error = std::string("the compressed data is damaged (") + (z.stream.msg ? z.stream.msg : "zlib") +
                     ") near byte " + std::to_string(_consumed - (_input_size - _input_pos)) + " of the file";
            return 0;
        }
        // Callers take 0 as the end, so a round that yields nothing, such as one that read just a
        // header, goes on with more input.
        if (produced > 0) return produced;
    }
#else
    return 0;
#endif
}

}  // namespace quiva
