#include "deck/deck_fields.h"

#include <charconv>
#include <algorithm>
#include <cmath>


namespace kestrova {

std::string deckName(std::string_view text)
{
    std::string name(text.substr(0, 8));
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            c = ' ';
    name.resize(8, ' ');
    return name;
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Below this size a scaled value is held in a double with an error far below one half.
constexpr double kExactScaledLimit = 1e15;

// Writes VALUE with DECIMALS decimals into BUFFER when VALUE is the double nearest to a
// decimal with at most DECIMALS decimals (as data values almost always are): that decimal
// is then the correctly rounded result. Returns the end of the text, or null otherwise.
char* writeShortDecimal(char* buffer, double value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        return nullptr;
    const double scale = kPowersOfTen[decimals];
    const double scaled = std::nearbyint(value * scale);
    if (!(std::fabs(scaled) < kExactScaledLimit) || scaled / scale != value)
        return nullptr;
    char digits[24];
    const auto magnitude = static_cast<unsigned long long>(std::fabs(scaled));
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    std::size_t count = static_cast<std::size_t>(end - digits);
    char* out = buffer;
    if (std::signbit(value))
        *out++ = '-';
    const auto wanted = static_cast<std::size_t>(decimals);
    if (count <= wanted) {
        *out++ = '0';
    } else {
        out = std::copy(digits, digits + (count - wanted), out);
    }
    if (wanted > 0) {
        *out++ = '.';
        for (std::size_t i = count; i < wanted; ++i)
            *out++ = '0';
        out = std::copy(digits + (count > wanted ? count - wanted : 0), end, out);
    }
    return out;
}

}  // namespace

void appendDataField(std::string& out, double value, int width, int decimals)
{
    char buffer[400];
    const double shown = decimals > 0 ? value : std::trunc(value) == 0.0 ? 0.0 : std::trunc(value);
    const int places = decimals > 0 ? decimals : 0;
    char* end = writeShortDecimal(buffer, shown, places);
    if (end == nullptr) {
        const std::to_chars_result written = std::to_chars(
            buffer, buffer + sizeof buffer, shown, std::chars_format::fixed, places);
        end = written.ec == std::errc() ? written.ptr : buffer;
    }
    const auto length = static_cast<std::size_t>(end - buffer);
    if (width > 0 && length < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(buffer, length);
}

int decimalsHeld(double value)
{
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return kMostDataDecimals + 1;
    const char* point = std::find(buffer, written.ptr, '.');
    return point == written.ptr ? 0 : static_cast<int>(written.ptr - point - 1);
}

bool holdsAtMost(double value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        return false;
    const double scale = kPowersOfTen[decimals];
    const double scaled = std::nearbyint(value * scale);
    return std::fabs(scaled) < kExactScaledLimit && scaled / scale == value;
}

double fieldValue(double value, int decimals)
{
    std::string field;
    appendDataField(field, value, 0, decimals);
    double read = value;
    std::from_chars(field.data(), field.data() + field.size(), read);
    return read;
}

double deckReading(double value)
{
    return decimalsHeld(value) <= kMostDataDecimals ? value : fieldValue(value, kMostDataDecimals);
}

std::string dataField(double value, int width, int decimals)
{
    std::string field;
    appendDataField(field, value, width, decimals);
    return field;
}

std::string padLeft(std::string_view text, int width)
{
    const std::size_t size = width > 0 ? static_cast<std::size_t>(width) : 0;
    std::string result;
    if (text.size() < size)
        result.assign(size - text.size(), ' ');
    result += text;
    return result;
}

std::string padRight(std::string_view text, int width)
{
    std::string result(text);
    if (width > 0 && result.size() < static_cast<std::size_t>(width))
        result.resize(static_cast<std::size_t>(width), ' ');
    return result;
}

std::string decimal(long long value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

}  // namespace kestrova
