// The workspace manager: carves the arrays of a module run out of the real, integer and
// character areas of the entry, and reports how much of them a run needs.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace kestrova::engine {

// Allocation kinds of SPACE8.
inline constexpr std::int32_t kReals = 1;
inline constexpr std::int32_t kIntegers = 2;
inline constexpr std::int32_t kCharacters = 3;
inline constexpr std::int32_t kFirstFreeInteger = 4;

// P := 1, the first position of the real area handed to the monitor.
void SPACE1(Engine& e, std::int32_t& p);
// Starts the real bookkeeping for a monitor run with the requested length FL (0: all that
// is available) and writes the available and requested lengths; a request above the
// available length is error 900, a warning, and the request reduced. P := 1.
void SPACE3(Engine& e, std::int32_t& fl, std::int32_t& p);
// Allocates LEN items of kind abs(K) (1 real, 2 integer, 3 character) and returns the first
// position in P; kind 4 returns the first free integer position in P. An allocation that
// would pass the end of its area is refused: P := 0 and error 900 is left pending.
void SPACE8(Engine& e, std::int32_t len, std::int32_t& p, std::int32_t k);
// Writes the words needed; error 900 when the real pointer is beyond the real limit.
void SPACE4(Engine& e);

}  // namespace kestrova::engine
