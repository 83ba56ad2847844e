// Matrix kernels of the engine: Cholesky factorisation and inversion of packed symmetric
// matrices, and summary measures of matrices.
#pragma once

#include <cstdint>
#include <span>

namespace kestrova::engine {

// Factors the packed symmetric N by N matrix A in place into the upper-triangular T with
// A = T'T (T(l,k), l <= k, at the position of element (k,l)). EPS is the relative pivot
// tolerance. IER := 0; -1 when N < 1 or a reduced pivot is not above 0 (A is then partly
// factored); k-1 for the first pivot k >= 2 that is not above EPS times its diagonal.
void INVF(std::span<double> a, std::int32_t n, double eps, std::int32_t& ier);
// Inverts the packed symmetric positive-definite N by N matrix A in place (MODE 0) and sets
// LOGDET to the natural logarithm of its determinant. IER := 0; 940 when A is not positive
// definite (A is then unusable and LOGDET unchanged); 941 when a pivot lost significance
// (the inverse is delivered all the same).
void INVP(std::span<double> a, std::int32_t n, double eps, std::int32_t mode, double& logdet,
          std::int32_t& ier);
// A summary measure of the matrix A: MODE 1 root mean square and MODE 3 mean absolute value
// of all N*M elements of a rectangular A; MODE 2 root mean square and MODE 4 mean absolute
// value of the off-diagonal elements of a packed symmetric N by N A (0 when N <= 1).
double FRMS(std::span<const double> a, std::int32_t n, std::int32_t m, std::int32_t mode);

}  // namespace kestrova::engine
