#include "model/number_text.h"

#include <charconv>
#include <climits>
#include <system_error>

namespace kestrova {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

namespace {

// Only the first 99 characters of a number token count.
constexpr std::size_t kMaxTokenLength = 99;

std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

}  // namespace

std::optional<long long> parseLeadingInteger(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !isDigit(text.front()))
        return std::nullopt;
    unsigned long long magnitude = 0;
    constexpr unsigned long long kLimit = static_cast<unsigned long long>(LLONG_MAX) + 1;
    for (char c : text) {
        if (!isDigit(c))
            break;
        const unsigned digit = static_cast<unsigned>(c - '0');
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == kLimit ? LLONG_MIN : -static_cast<long long>(magnitude);
    return magnitude >= kLimit ? LLONG_MAX : static_cast<long long>(magnitude);
}

std::optional<double> parseLeadingDecimal(std::string_view text)
{
    text = skipBlanks(text).substr(0, kMaxTokenLength);
    std::size_t end = 0;
    if (end < text.size() && text[end] == '-')
        ++end;
    std::size_t digits = 0;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
        ++digits;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + end, value);
    if (ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (ec != std::errc() || ptr != text.data() + end)
        return std::nullopt;
    return value;
}

std::string formatFixed(double value, int decimals)
{
    char buffer[400];
    auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return std::string();
    return std::string(buffer, ptr);
}

}  // namespace kestrova
