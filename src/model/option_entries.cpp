#include "model/option_entries.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "model/number_text.h"

namespace kestrova {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The length of the decimal number at the start of TEXT (sign, digits, point, exponent),
// 0 when none starts there.
std::size_t numberLength(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    return at;
}

}  // namespace

std::optional<long long> integerEntry(std::string_view text)
{
    text = trimmed(text);
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at == text.size())
        return std::nullopt;
    for (std::size_t i = at; i < text.size(); ++i)
        if (!isDigit(text[i]))
            return std::nullopt;
    return parseLeadingInteger(text);
}

std::optional<long long> wholeNumberEntry(std::string_view text)
{
    return parseLeadingInteger(text.substr(0, kWholeNumberLength));
}

std::optional<double> realEntry(std::string_view entry, std::size_t maxLength)
{
    entry = entry.substr(0, maxLength);
    while (!entry.empty() && isBlank(entry.front()))
        entry.remove_prefix(1);
    if (!entry.empty() && entry.front() == '+' && numberLength(entry) > 1)
        entry.remove_prefix(1);
    // A decimal comma, as typed where the comma is the decimal sign, counts as a point.
    std::string text(entry);
    std::size_t at = text.empty() || text.front() != '-' ? 0 : 1;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    if (at + 1 < text.size() && text[at] == ',' && isDigit(text[at + 1]))
        text[at] = '.';
    const std::size_t length = numberLength(text);
    if (length == 0)
        return std::nullopt;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + length, value);
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> missingValueEntry(std::string_view text)
{
    text = text.substr(0, kMissingValueLength);
    if (!text.empty() && text.front() == '&')
        text.remove_prefix(1);
    return realEntry(text, kMissingValueLength);
}

void storeDimensions(RunSettings& settings, std::string_view text)
{
    if (const auto entry = integerEntry(text))
        settings.dimensions = holdDimensions(*entry);
}

void storeDataFormat(RunSettings& settings, std::string_view decimals, std::string_view width)
{
    storeHeld(settings.decimalPrecision, integerEntry(decimals), 0, kMaxDecimalPrecision);
    const long long narrowest = settings.decimalPrecision + 2;
    storeHeld(settings.outputFieldWidth,
              integerEntry(width).value_or(settings.outputFieldWidth), narrowest,
              kMaxOutputFieldWidth);
}

void storeBlindfoldMeasure(RunSettings& settings, std::int16_t block)
{
    if (block == 0 && settings.blindfoldBlock != 0)
        setBlindfoldBlock(settings, 0);
    else
        settings.blindfoldBlock = block;
}

std::uint32_t withResamplingOptions(std::uint32_t flags, std::uint32_t checked)
{
    return (flags & ~kResamplingOptionBits) | (checked & kResamplingOptionBits);
}

std::uint32_t withSignCorrection(std::uint32_t flags, bool on)
{
    return on ? (flags | kSignCorrection) : (flags & ~kSignCorrection);
}

std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::string withoutCr(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

}  // namespace kestrova
