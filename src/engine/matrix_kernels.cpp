#include "engine/matrix_kernels.h"

#include <cmath>

#include "engine/storage.h"

namespace kestrova::engine {

void INVF(std::span<double> a, std::int32_t n, double eps, std::int32_t& ier)
{
    ier = 0;
    if (n < 1 || a.size() < static_cast<std::size_t>(packedSize(n))) {
        ier = -1;
        return;
    }
    auto t = [&](std::int32_t i, std::int32_t j) -> double& { return at(a, INDEX3(i, j)); };
    for (std::int32_t k = 1; k <= n; ++k) {
        const double tol = std::fabs(eps * t(k, k));
        double pivot = 0.0;
        for (std::int32_t i = k; i <= n; ++i) {
            double s = t(k, i);
            for (std::int32_t l = 1; l < k; ++l)
                s -= t(l, k) * t(l, i);
            if (i == k) {
                if (s - tol <= 0.0) {
                    if (s <= 0.0) {
                        ier = -1;
                        return;
                    }
                    if (ier <= 0)
                        ier = k - 1;
                }
                t(k, k) = std::sqrt(s);
                pivot = 1.0 / t(k, k);
            } else {
                t(k, i) = s * pivot;
            }
        }
    }
}

void INVP(std::span<double> a, std::int32_t n, double eps, std::int32_t, double& logdet,
          std::int32_t& ier)
{
    INVF(a, n, eps, ier);
    if (ier == -1) {
        ier = 940;
        return;
    }
    auto t = [&](std::int32_t i, std::int32_t j) -> double& { return at(a, INDEX3(i, j)); };
    // Invert the factor in place, from the last diagonal element to the first; each row is
    // formed from the rows below it, right to left so that its own old values are read
    // before they are overwritten.
    double d = 1.0;
    for (std::int32_t k = n; k >= 1; --k) {
        t(k, k) = 1.0 / t(k, k);
        d *= t(k, k);
        for (std::int32_t j = n; j > k; --j) {
            double s = 0.0;
            for (std::int32_t l = k + 1; l <= j; ++l)
                s += t(k, l) * t(l, j);
            t(k, j) = -s * t(k, k);
        }
    }
    logdet = 0.0;
    if (d > 0.0)
        logdet = -2.0 * std::log(d);
    // The inverse of A is the inverted factor times its transpose.
    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = i; j <= n; ++j) {
            double s = 0.0;
            for (std::int32_t l = j; l <= n; ++l)
                s += t(i, l) * t(j, l);
            t(i, j) = s;
        }
    }
    if (ier > 0)
        ier = 941;
}

double FRMS(std::span<const double> a, std::int32_t n, std::int32_t m, std::int32_t mode)
{
    double sum = 0.0;
    double count = 0.0;
    if (mode == 1 || mode == 3) {
        if (n < 1 || m < 1)
            return 0.0;
        const std::size_t size = static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
        for (std::size_t k = 0; k < size && k < a.size(); ++k)
            sum += mode == 1 ? a[k] * a[k] : std::fabs(a[k]);
        count = static_cast<double>(size);
    } else if (mode == 2 || mode == 4) {
        if (n <= 1)
            return 0.0;
        for (std::int32_t i = 2; i <= n; ++i) {
            for (std::int32_t j = 1; j < i; ++j) {
                const double v = at(a, INDEX3(i, j));
                sum += mode == 2 ? v * v : std::fabs(v);
            }
        }
        count = static_cast<double>(n) * static_cast<double>(n - 1) / 2.0;
    } else {
        return 0.0;
    }
    const double mean = sum / count;
    if ((mode == 1 || mode == 2) && mean > 0.0)
        return std::sqrt(mean);
    return mean;
}

}  // namespace kestrova::engine
