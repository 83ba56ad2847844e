// The matrix printer MPRINN of the listing: a matrix in blocks of columns that fit the
// line width, with row and column names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/engine.h"

namespace kestrova::engine {

// Prints the NR by NC matrix A to the listing in blocks of columns that fit the line width,
// with ROW_NAMES and COLUMN_NAMES (two words each) and the title of TITLE_WORDS words.
// KIND 3: A is packed symmetric and the lower triangle is printed; otherwise A is
// rectangular, column-major.
void MPRINN(Engine& e, std::span<const double> a, std::int32_t nr, std::int32_t nc,
            std::span<const Word> rowNames, std::span<const Word> columnNames,
            std::int32_t kind, std::int32_t titleWords, std::string_view title);

}  // namespace kestrova::engine
