// Locale-independent reading and writing of the numbers kept in text: INI values, and the
// decimal syntax shared with the raw data file (an optional "-", digits with an optional
// "." and further digits, or a "." followed by digits; no "+" and no exponent).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// True for the ASCII digits 0 to 9, whatever the locale.
bool isDigit(char c);

// The leading decimal integer of TEXT after blanks and tabs, with an optional sign; nothing
// when no digit follows. Values beyond the range of long long saturate.
std::optional<long long> parseLeadingInteger(std::string_view text);

// The leading decimal number of TEXT after blanks and tabs, in the raw-data syntax; the
// characters after it are ignored, and only the first 99 characters count. Nothing when
// TEXT does not begin with such a number.
std::optional<double> parseLeadingDecimal(std::string_view text);

// VALUE in fixed notation with DECIMALS decimals ("%.*f" in the C locale).
std::string formatFixed(double value, int decimals);

}  // namespace kestrova
