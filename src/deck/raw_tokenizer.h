// Tokens of a raw data file: white-space separated words read from a byte source in large
// blocks. Names keep their first 256 characters; any token, however long, costs no memory
// beyond that. A byte 255 ends the data.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

class FileStream;

// Where a tokenizer gets its bytes from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to COUNT bytes into DATA; 0 at the end of the data (or after a read error).
    virtual std::size_t read(char* data, std::size_t count) = 0;
};

// The raw bytes of an open file stream.
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(FileStream& stream) : stream_(stream) {}
    std::size_t read(char* data, std::size_t count) override;

private:
    FileStream& stream_;
};

// The longest name a raw data file can give a variable.
inline constexpr std::size_t kMaxRawNameLength = 256;

class RawTokenizer {
public:
    explicit RawTokenizer(ByteSource& source) : source_(source) {}
    RawTokenizer(const RawTokenizer&) = delete;
    RawTokenizer& operator=(const RawTokenizer&) = delete;

    // Reads the next token into TOKEN (its first 256 characters); false at the end of the
    // data. A UTF-8 byte-order mark at the start of the data is passed over. A "-" inside a token that does not begin with a letter ends it and begins the
    // next one, so "3-2" is the two tokens "3" and "-2".
    bool next(std::string& token);
    // Passes over the next token without keeping it; false at the end of the data.
    bool skip();

private:
    // The next byte (0-255) without taking it, or -1 at the end of the data.
    int peek();
    bool fill();
    bool skipSpace();
    template <typename Keep>
    void takeToken(Keep keep);

    ByteSource& source_;
    std::array<char, 65536> buffer_{};
    std::size_t valid_ = 0;
    std::size_t position_ = 0;
    bool ended_ = false;
    bool started_ = false;  // the first bytes were read
};

// The value of a raw data number token: an optional "-", then digits with an optional "."
// and further digits, or a "." and digits; further "." and digits after the number are
// ignored, and only the first 99 characters count. Nothing when TOKEN is not a number.
std::optional<double> parseNumberToken(std::string_view token);

// True for the letters A-Z and a-z, whatever the locale.
inline bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace kestrova
