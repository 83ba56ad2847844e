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

// The most decimals the data fields of a deck are written with: a deck carries the decimals
// its data hold, up to this many (the most DECIMAL_PRECISION takes).
inline constexpr int kMostDataDecimals = 24;
// The decimals VALUE holds: those of the shortest decimal that reads back as VALUE.
int decimalsHeld(double value);
// A quick test that VALUE holds at most DECIMALS decimals, true for the usual data value;
// false proves nothing.
bool holdsAtMost(double value, int decimals);
// The number the data field of VALUE with DECIMALS decimals gives the engine.
double fieldValue(double value, int decimals);
// The number the engine reads for VALUE from a deck that carries the decimals of its data:
// VALUE itself, or VALUE rounded to kMostDataDecimals when it holds more. Two values the
// engine must tell apart (a value and a missing value code) differ here.
double deckReading(double value);

// TEXT padded on the left with spaces to WIDTH columns ("%*s").
std::string padLeft(std::string_view text, int width);
// TEXT padded on the right with spaces to WIDTH columns ("%-*s").
std::string padRight(std::string_view text, int width);
// VALUE in decimal.
std::string decimal(long long value);

}  // namespace kestrova
