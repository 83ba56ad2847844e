// Matrix input and output of the engine: the labelled-matrix reader MREADN and the matrix
// printer MPRINN of the listing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/engine.h"

namespace kestrova::engine {

// Error number of MREADN for a format text it cannot use, or matrix rows that cannot be
// read (bad data or the end of the file); it has no text of its own in the message table.
inline constexpr std::int32_t kMatrixRowsUnreadable = 955;

// Reads the labelled NR by NC matrix A (column-major) and its row names NAMES (two words
// per row) under the format card that comes next on the card input unit: columns 1-2 the
// unit (0: the card input unit), 3-4 a rewind flag, 9-72 the row format. A format text
// beginning with "OLD " reads nothing. On failure the error number is set (950 for a unit
// that is not 4 or 5, kMatrixRowsUnreadable otherwise) and false is returned.
bool MREADN(Engine& e, std::span<double> a, std::span<Word> names, std::int32_t nr,
            std::int32_t nc);

// Prints the NR by NC matrix A to the listing in blocks of columns that fit the line width,
// with ROW_NAMES and COLUMN_NAMES (two words each) and the title of TITLE_WORDS words.
// KIND 3: A is packed symmetric and the lower triangle is printed; otherwise A is
// rectangular, column-major.
void MPRINN(Engine& e, std::span<const double> a, std::int32_t nr, std::int32_t nc,
            std::span<const Word> rowNames, std::span<const Word> columnNames,
            std::int32_t kind, std::int32_t titleWords, std::string_view title);

}  // namespace kestrova::engine
