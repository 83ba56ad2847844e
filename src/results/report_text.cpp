#include "results/report_text.h"

#include <cmath>

#include "model/number_text.h"

namespace kestrova {

namespace {

constexpr std::size_t kShortNameLength = 8;

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::string(kNotANumberText);
    return formatFixed(value, decimals);
}

std::string fixedField(double value, int decimals, std::size_t width)
{
    return padLeft(fixedText(value, decimals), width);
}

std::string padRight(std::string_view text, std::size_t width)
{
    std::string out(text);
    if (out.size() < width)
        out.append(width - out.size(), ' ');
    return out;
}

std::string padLeft(std::string_view text, std::size_t width)
{
    std::string out;
    if (text.size() < width)
        out.append(width - text.size(), ' ');
    out += text;
    return out;
}

std::string shortName(std::string_view name)
{
    std::string out = padRight(name.substr(0, kShortNameLength), kShortNameLength);
    for (char& c : out)
        if (isWhiteSpace(c))
            c = ' ';
    return out;
}

}  // namespace kestrova
