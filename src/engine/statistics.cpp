#include "engine/statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/storage.h"

namespace kestrova::engine {

namespace {

struct PairSums {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
};

PairSums pairSums(double missing, std::span<const double> x, std::span<const double> y,
                  std::int32_t n)
{
    PairSums s;
    for (std::int32_t i = 1; i <= n; ++i) {
        const double xi = at(x, i);
        const double yi = at(y, i);
        if (xi == missing || yi == missing)
            continue;
        s.n += 1;
        s.sx += xi;
        s.sy += yi;
        s.sxx += xi * xi;
        s.syy += yi * yi;
        s.sxy += xi * yi;
    }
    return s;
}

// COV, R, A and B of S as SREG defines them.
void regression(const PairSums& s, double& cov, double& r, double& a, double& b)
{
    cov = r = a = b = 0.0;
    if (s.n == 0)
        return;
    const double mx = s.sx / s.n, my = s.sy / s.n;
    const double vx = s.sxx / s.n - mx * mx;
    const double vy = s.syy / s.n - my * my;
    const double cxy = s.sxy / s.n - mx * my;
    a = my;
    cov = cxy;
    if (vx > 0.0) {
        b = cxy / vx;
        a = my - mx * cxy / vx;
        if (vy > 0.0)
            r = cxy / std::sqrt(vx * vy);
    }
}

// The products of column X with the columns Y (up to four), each summed over rows 1..N in
// row order as pairSums sums them; the sums are independent, so they run side by side.
void productSums(std::span<const double> x, std::span<const std::span<const double>> y,
                 std::int32_t n, std::span<double> sums)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const auto count = static_cast<std::size_t>(n);
    const double* const xs = x.data();
    switch (y.size()) {
    case 4:
        for (std::size_t i = 0; i < count; ++i) {
            const double xi = xs[i];
            s0 += xi * y[0][i];
            s1 += xi * y[1][i];
            s2 += xi * y[2][i];
            s3 += xi * y[3][i];
        }
        break;
    case 3:
        for (std::size_t i = 0; i < count; ++i) {
            const double xi = xs[i];
            s0 += xi * y[0][i];
            s1 += xi * y[1][i];
            s2 += xi * y[2][i];
        }
        break;
    case 2:
        for (std::size_t i = 0; i < count; ++i) {
            const double xi = xs[i];
            s0 += xi * y[0][i];
            s1 += xi * y[1][i];
        }
        break;
    default:
        for (std::size_t i = 0; i < count; ++i)
            s0 += xs[i] * y[0][i];
        break;
    }
    const double all[] = {s0, s1, s2, s3};
    std::copy_n(all, sums.size(), sums.begin());
}

}  // namespace

void STAR(Engine& e, std::span<double> x, std::int32_t n, std::int32_t m, std::int32_t mscale,
          std::int32_t mcov, std::span<double> mean, std::span<double> sd,
          std::span<double> cov)
{
    const double missing = e.cm.missingCode;
    const auto column = [&](std::int32_t j) {
        return x.subspan(static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n),
                         static_cast<std::size_t>(n));
    };
    // Sums of each column's values and squares; for a column without missing values they
    // are the sums every pair with another such column needs.
    std::vector<double> sums(static_cast<std::size_t>(m) + 1), squares(sums.size());
    std::vector<bool> complete(sums.size());
    for (std::int32_t j = 1; j <= m; ++j) {
        double count = 0, sum = 0, sumsq = 0;
        for (double v : column(j)) {
            if (v == missing)
                continue;
            count += 1;
            sum += v;
            sumsq += v * v;
        }
        const auto jj = static_cast<std::size_t>(j);
        sums[jj] = sum;
        squares[jj] = sumsq;
        complete[jj] = count == n;
        double mu = 0.0, var = 0.0;
        if (count > 0) {
            mu = sum / count;
            var = sumsq / count - mu * mu;
        }
        at(mean, j) = mu;
        at(sd, j) = var > 0.0 ? std::sqrt(var) : var;
    }
    if (mcov != 0) {
        std::int32_t pos = 0;
        for (std::int32_t j = 1; j <= m; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            for (std::int32_t k = 1; k <= j;) {
                double c = 0, r = 0, a = 0, b = 0;
                if (!complete[jj] || !complete[static_cast<std::size_t>(k)]) {
                    SREG(e, column(j), column(k), n, c, r, a, b);
                    at(cov, ++pos) = mcov == 2 ? r : c;
                    ++k;
                    continue;
                }
                // Up to four complete columns from K on, their products with column J
                // summed together.
                std::array<std::span<const double>, 4> others;
                std::size_t taken = 0;
                while (taken < others.size() && k + static_cast<std::int32_t>(taken) <= j &&
                       complete[static_cast<std::size_t>(k) + taken]) {
                    others[taken] = column(k + static_cast<std::int32_t>(taken));
                    ++taken;
                }
                std::array<double, 4> products{};
                productSums(column(j), std::span(others).first(taken), n,
                            std::span(products).first(taken));
                for (std::size_t t = 0; t < taken; ++t, ++k) {
                    const auto kk = static_cast<std::size_t>(k);
                    const PairSums pair{static_cast<double>(n), sums[jj], sums[kk],
                                        squares[jj], squares[kk], products[t]};
                    regression(pair, c, r, a, b);
                    at(cov, ++pos) = mcov == 2 ? r : c;
                }
            }
        }
    }
    if (mscale == 0)
        return;
    for (std::int32_t j = 1; j <= m; ++j) {
        const double mu = at(mean, j);
        const double s = at(sd, j);
        for (double& v : column(j)) {
            if (v == missing)
                continue;
            v -= mu;
            if (mscale == 4)
                continue;
            if (s > e.cm.zeroTolerance)
                v /= s;
            if (mscale == 5)
                v = v < 0.0 ? 0.0 : (v > 0.0 ? 1.0 : v);
        }
    }
}

void SREG(Engine& e, std::span<const double> x, std::span<const double> y, std::int32_t n,
          double& cov, double& r, double& a, double& b)
{
    regression(pairSums(e.cm.missingCode, x, y, n), cov, r, a, b);
}

void SREG2(Engine& e, std::span<const double> x, std::span<const double> y, std::int32_t n,
           double& r)
{
    r = 0.0;
    const PairSums s = pairSums(e.cm.missingCode, x, y, n);
    if (s.n == 0)
        return;
    const double mx = s.sx / s.n, my = s.sy / s.n;
    const double vx = s.sxx / s.n - mx * mx;
    const double vy = s.syy / s.n - my * my;
    if (vx > 0.0 && vy > 0.0)
        r = (s.sxy / s.n - mx * my) / std::sqrt(vx * vy);
}

}  // namespace kestrova::engine
