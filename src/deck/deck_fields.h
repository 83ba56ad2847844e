// Fields of deck cards, formatted without regard to the C locale.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// TEXT as an 8-column deck name ("%-8.8s"), every white-space character replaced by a space.
std::string deckName(std::string_view text);

// VALUE right-aligned in WIDTH columns: with DECIMALS > 0 in fixed notation with that many
// decimals (rounded), otherwise truncated toward zero and written as an integer. A value
// wider than WIDTH is written in full.
std::string dataField(double value, int width, int decimals);
// Appends dataField(VALUE, WIDTH, DECIMALS) to OUT.
void appendDataField(std::string& out, double value, int width, int decimals);

// TEXT padded on the left with spaces to WIDTH columns ("%*s").
std::string padLeft(std::string_view text, int width);
// TEXT padded on the right with spaces to WIDTH columns ("%-*s").
std::string padRight(std::string_view text, int width);
// VALUE in decimal.
std::string decimal(long long value);

}  // namespace kestrova
