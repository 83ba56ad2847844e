#include "deck/raw_tokenizer.h"

#include <algorithm>
#include <cstdint>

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

// The value of TOKEN (digits, "." and a leading "-" only) when its number has at most 15
// digits: the digits form an exact integer and the division by an exact power of ten is
// correctly rounded, so the result equals a full decimal conversion. Nothing otherwise.
std::optional<double> parseShortNumber(std::string_view token)
{
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t at = token.empty() || token[0] != '-' ? 0 : 1;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    for (bool point = false; at < token.size(); ++at) {
        const char c = token[at];
        if (c == '.') {
            if (point)
                break;
            point = true;
            continue;
        }
        if (++digits > 15)
            return std::nullopt;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        fraction += point ? 1 : 0;
    }
    if (digits == 0)
        return std::nullopt;
    const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    return token[0] == '-' ? -value : value;
}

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
    // A UTF-8 byte-order mark before the first name is not part of it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (!started_) {
        started_ = true;
        while (valid_ > 0 && valid_ < kByteOrderMark.size() &&
               kByteOrderMark.starts_with(std::string_view(buffer_.data(), valid_))) {
            const std::size_t more = source_.read(buffer_.data() + valid_, buffer_.size() - valid_);
            if (more == 0)
                break;
            valid_ += more;
        }
        if (std::string_view(buffer_.data(), valid_).starts_with(kByteOrderMark)) {
            position_ = kByteOrderMark.size();
            if (position_ == valid_)
                return fill();
        }
    }
    if (valid_ == 0)
        ended_ = true;
    return position_ < valid_;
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
        if (position_ == valid_ && !fill())
            return;
        const std::size_t start = position_;
        while (position_ < valid_) {
            const int c = static_cast<unsigned char>(buffer_[position_]);
            if (c == kEndByte) {
                keep(buffer_.data() + start, position_ - start);
                ended_ = true;
                valid_ = position_;
                return;
            }
            if (isSpace(c) || (c == '-' && splitsAtMinus && !first)) {
                keep(buffer_.data() + start, position_ - start);
                return;
            }
            ++position_;
            first = false;
        }
        keep(buffer_.data() + start, position_ - start);
    }
}

bool RawTokenizer::next(std::string& token)
{
    token.clear();
    if (!skipSpace())
        return false;
    takeToken([&token](const char* data, std::size_t size) {
        token.append(data, std::min(size, kMaxRawNameLength - token.size()));
    });
    return true;
}

bool RawTokenizer::skip()
{
    if (!skipSpace())
        return false;
    takeToken([](const char*, std::size_t) {});
    return true;
}

std::optional<double> parseNumberToken(std::string_view token)
{
    token = token.substr(0, kMaxNumberLength);
    for (std::size_t i = 0; i < token.size(); ++i)
        if (!isDigit(token[i]) && token[i] != '.' && !(token[i] == '-' && i == 0))
            return std::nullopt;
    if (const std::optional<double> value = parseShortNumber(token))
        return value;
    return parseLeadingDecimal(token);
}

}  // namespace kestrova
