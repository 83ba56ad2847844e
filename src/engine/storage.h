// Index rules of the engine's matrix storage: 1-based positions, column-major rectangles,
// packed lower triangles for symmetric matrices.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrova::engine {

// Position of element (I,J) of a packed symmetric matrix: the lower triangle by rows.
inline constexpr std::int32_t INDEX3(std::int32_t i, std::int32_t j)
{
    const std::int32_t big = i > j ? i : j;
    const std::int32_t small = i > j ? j : i;
    return big * (big - 1) / 2 + small;
}

// Position of element (I,J): L = 0 rectangular with N rows, L > 0 packed symmetric,
// L < 0 diagonal.
inline constexpr std::int32_t INDX(std::int32_t i, std::int32_t j, std::int32_t n, std::int32_t l)
{
    if (l == 0)
        return (j - 1) * n + i;
    if (l < 0)
        return i;
    return i < j ? (j * j - j) / 2 + i : (i * i - i) / 2 + j;
}

// Number of words of a packed symmetric N by N matrix.
inline constexpr std::int32_t packedSize(std::int32_t n)
{
    return n * (n + 1) / 2;
}

// Element at 1-based position POS of A.
template <class T>
inline T& at(std::span<T> a, std::int32_t pos)
{
    assert(pos >= 1 && static_cast<std::size_t>(pos) <= a.size());
    return a[static_cast<std::size_t>(pos) - 1];
}

}  // namespace kestrova::engine
