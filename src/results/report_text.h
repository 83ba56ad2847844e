// Text pieces of the result files: fixed-point numbers written without the C locale, and
// names cut or padded to the eight characters of decks and listings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova {

// The text a value that is not a finite number is written as.
inline constexpr std::string_view kNotANumberText = "n/a";

// VALUE in fixed notation with DECIMALS decimals ("%.*f" of the C locale), or "n/a" when
// VALUE is infinite or not a number.
std::string fixedText(double value, int decimals);

// fixedText(VALUE, DECIMALS) right-aligned in WIDTH characters ("%*.*f"); a longer text is
// written whole.
std::string fixedField(double value, int decimals, std::size_t width);

// TEXT padded with blanks on the right to WIDTH characters; a longer text is written whole.
std::string padRight(std::string_view text, std::size_t width);

// TEXT right-aligned in WIDTH characters; a longer text is written whole.
std::string padLeft(std::string_view text, std::size_t width);

// NAME cut or blank-padded to exactly eight characters, every white-space character among
// them replaced by a blank, as the resampling report prints construct and indicator names.
std::string shortName(std::string_view name);

}  // namespace kestrova
