// The labelled-matrix reader MREADN: a format card and matrix rows read from deck cards or
// the data file under the card's FORMAT text.
#pragma once

#include <cstdint>
#include <span>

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

}  // namespace kestrova::engine
