#include "deck/raw_tokenizer.h"

#include "model/number_text.h"
#include "support/file_stream.h"

namespace kestrova {

namespace {

constexpr int kEndByte = 255;  // a byte 255 ends a raw data file
constexpr std::size_t kMaxNumberLength = 99;

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t FileByteSource::read(char* data, std::size_t count)
{
    return stream_.readBlock(data, count);
}

bool RawTokenizer::fill()
{
    if (ended_)
        return false;
    valid_ = source_.read(buffer_.data(), buffer_.size());
    position_ = 0;
    if (valid_ == 0)
        ended_ = true;
    return valid_ > 0;
}

int RawTokenizer::peek()
{
    if (position_ == valid_ && !fill())
        return -1;
    const int c = static_cast<unsigned char>(buffer_[position_]);
    if (c == kEndByte) {
        ended_ = true;
        valid_ = position_;
        return -1;
    }
    return c;
}

bool RawTokenizer::skipSpace()
{
    for (;;) {
        while (position_ < valid_ && isSpace(static_cast<unsigned char>(buffer_[position_])))
            ++position_;
        const int c = peek();
        if (c < 0)
            return false;
        if (!isSpace(c))
            return true;
    }
}

template <typename Keep>
void RawTokenizer::takeToken(Keep keep)
{
    const bool splitsAtMinus = !isAsciiLetter(buffer_[position_]);
    bool first = true;
    for (;;) {
        const int c = peek();
        if (c < 0 || isSpace(c) || (c == '-' && splitsAtMinus && !first))
            return;
        keep(static_cast<char>(c));
        ++position_;
        first = false;
    }
}

bool RawTokenizer::next(std::string& token)
{
    token.clear();
    if (!skipSpace())
        return false;
    takeToken([&token](char c) {
        if (token.size() < kMaxRawNameLength)
            token.push_back(c);
    });
    return true;
}

bool RawTokenizer::skip()
{
    if (!skipSpace())
        return false;
    takeToken([](char) {});
    return true;
}

std::optional<double> parseNumberToken(std::string_view token)
{
    token = token.substr(0, kMaxNumberLength);
    for (std::size_t i = 0; i < token.size(); ++i)
        if (!isDigit(token[i]) && token[i] != '.' && !(token[i] == '-' && i == 0))
            return std::nullopt;
    return parseLeadingDecimal(token);
}

}  // namespace kestrova
