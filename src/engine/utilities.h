// Character and number utilities of the engine: card-number decoding, table look-up and
// the timing line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kestrova::engine {

// The decimal number formed by the first N characters of T; a character that is not a
// digit counts as 0 ("12 4" with N = 4 gives 1204).
std::int32_t INTD(std::string_view t, std::int32_t n);
// MODE 2: T(k) := the digit character of D(k) ("0" outside 0..9); other modes: D(k) := the
// digit value of T(k), 0 for a character that is not a digit. K runs from 1 to N.
void INTC(std::span<std::int32_t> d, std::span<char> t, std::int32_t n, std::int32_t mode);
// Position of the first of the first N elements of TABLE equal to KEY, or 0.
std::int32_t INDF(std::span<const std::int32_t> table, std::int32_t key, std::int32_t n);
// Position of the first of the first N characters of TABLE equal to KEY, or 0.
std::int32_t INDFC1(std::string_view table, char key, std::int32_t n);
// Position of the first of the first N words of TABLE equal to KEY (all four characters,
// case-sensitive), or 0.
std::int32_t INDFC4(std::span<const Word> table, const Word& key, std::int32_t n);
// Positions the listing UNIT by COUNT lines; the listing needs no positioning.
void LOCATN(std::int32_t unit, std::int32_t count);
// A table rule: a blank and WIDTH characters C.
std::string rule(char c, int width);
// The time of day of E's clock in seconds, single precision.
float CPTIM2(Engine& e);
// UNIT 0: starts the clock (START := now, PREVIOUS := 0). Otherwise writes the timing line
// to UNIT: the time since the last timing line and since START, in minutes and seconds.
void CPTIME(Engine& e, std::int32_t unit, float& previous, float& start);
// The zero and inversion tolerance: 0.0087890625 squared in double precision.
double R1MACH(std::int32_t selector);

}  // namespace kestrova::engine
