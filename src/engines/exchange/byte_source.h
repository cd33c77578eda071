#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

namespace quiva {

// The bytes of an export file, unpacked on the fly when they are gzip data
// (several members in a row too); plain text passes through.
class ByteSource {
public:
    explicit ByteSource(std::istream& in);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Up to `capacity` bytes into `buffer`; 0 at the end or on an error
    // (then error() says what). Never more than one read of the input at a time.
    std::size_t read(char* buffer, std::size_t capacity);
    const std::string& error() const { return _error; }
    bool compressed() const { return _compressed; }
    // Bytes taken from the input so far (compressed bytes for gzip data).
    std::uint64_t consumed() const { return _consumed; }

private:
    std::size_t fill_input();

    std::istream& _in;
    bool _compressed = false;
    bool _started = false;
    std::string _error;
    std::uint64_t _consumed = 0;
    std::unique_ptr<char[]> _input;
    std::size_t _input_size = 0;
    std::size_t _input_pos = 0;
    struct Inflater;
    std::unique_ptr<Inflater> _inflater;
};

}  // namespace quiva
