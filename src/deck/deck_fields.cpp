#include "deck/deck_fields.h"

#include <charconv>
#include <cmath>

#include "model/number_text.h"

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

std::string dataField(double value, int width, int decimals)
{
    std::string text;
    if (decimals > 0) {
        text = formatFixed(value, decimals);
    } else {
        const double whole = std::trunc(value);
        text = formatFixed(whole == 0.0 ? 0.0 : whole, 0);
    }
    return padLeft(text, width);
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
