#include "engine/statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/storage.h"

namespace kestrova::engine {

namespace {

// The moments of a pair of columns over the rows where both are present, in two passes:
// the means of the first pass, then the sums of the deviations from them, their squares
// and products, corrected by the deviations' own sums. A shift of location thus leaves
// the moments as exact as the data: no sum of squares less a squared mean.
struct PairSums {
    double n = 0, mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
};

// The sum PRODUCTS of the products of two columns' deviations from their first-pass means,
// corrected by the sums of those deviations over the COUNT rows.
double correctedProducts(double products, double deviationsX, double deviationsY, double count)
{
    return products - deviationsX * deviationsY / count;
}

PairSums pairSums(double missing, std::span<const double> x, std::span<const double> y,
                  std::int32_t n)
{
    PairSums s;
    double sx = 0, sy = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const double xi = at(x, i);
        const double yi = at(y, i);
        if (xi == missing || yi == missing)
            continue;
        s.n += 1;
        sx += xi;
        sy += yi;
    }
    if (s.n == 0)
        return s;
    const double mx = sx / s.n, my = sy / s.n;
    double cx = 0, cy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const double xi = at(x, i);
        const double yi = at(y, i);
        if (xi == missing || yi == missing)
            continue;
        const double dx = xi - mx, dy = yi - my;
        cx += dx;
        cy += dy;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    s.mx = mx + cx / s.n;
    s.my = my + cy / s.n;
    s.sxx = correctedProducts(sxx, cx, cx, s.n);
    s.syy = correctedProducts(syy, cy, cy, s.n);
    s.sxy = correctedProducts(sxy, cx, cy, s.n);
    return s;
}

// COV, R, A and B of S as SREG defines them.
void regression(const PairSums& s, double& cov, double& r, double& a, double& b)
{
    cov = r = a = b = 0.0;
    if (s.n == 0)
        return;
    const double vx = s.sxx / s.n;
    const double vy = s.syy / s.n;
    const double cxy = s.sxy / s.n;
    a = s.my;
    cov = cxy;
    if (vx > 0.0) {
        b = cxy / vx;
        a = s.my - s.mx * cxy / vx;
        if (vy > 0.0)
            r = cxy / std::sqrt(vx * vy);
    }
}

// The products of column X's deviations from MX with the deviations of the columns Y (up
// to four) from their MY, each summed over rows 1..N in row order as pairSums sums them;
// the sums are independent, so they run side by side.
void productSums(std::span<const double> x, double mx, std::span<const std::span<const double>> y,
                 std::span<const double> my, std::int32_t n, std::span<double> sums)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const auto count = static_cast<std::size_t>(n);
    const double* const xs = x.data();
    switch (y.size()) {
    case 4:
        for (std::size_t i = 0; i < count; ++i) {
            const double dx = xs[i] - mx;
            s0 += dx * (y[0][i] - my[0]);
            s1 += dx * (y[1][i] - my[1]);
            s2 += dx * (y[2][i] - my[2]);
            s3 += dx * (y[3][i] - my[3]);
        }
        break;
    case 3:
        for (std::size_t i = 0; i < count; ++i) {
            const double dx = xs[i] - mx;
            s0 += dx * (y[0][i] - my[0]);
            s1 += dx * (y[1][i] - my[1]);
            s2 += dx * (y[2][i] - my[2]);
        }
        break;
    case 2:
        for (std::size_t i = 0; i < count; ++i) {
            const double dx = xs[i] - mx;
            s0 += dx * (y[0][i] - my[0]);
            s1 += dx * (y[1][i] - my[1]);
        }
        break;
    default:
        for (std::size_t i = 0; i < count; ++i)
            s0 += (xs[i] - mx) * (y[0][i] - my[0]);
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
    // Each column's first-pass mean, the sum of its values' deviations from it and their
    // corrected sum of squares; for a column without missing values they are what every
    // pair with another such column needs.
    std::vector<double> firstMeans(static_cast<std::size_t>(m) + 1), deviations(firstMeans.size()),
        squares(firstMeans.size());
    std::vector<bool> complete(firstMeans.size());
    for (std::int32_t j = 1; j <= m; ++j) {
        double count = 0, sum = 0;
        for (double v : column(j)) {
            if (v == missing)
                continue;
            count += 1;
            sum += v;
        }
        const auto jj = static_cast<std::size_t>(j);
        complete[jj] = count == n;
        double mu = 0.0, var = 0.0;
        if (count > 0) {
            const double first = sum / count;
            double deviation = 0, square = 0;
            for (double v : column(j)) {
                if (v == missing)
                    continue;
                const double d = v - first;
                deviation += d;
                square += d * d;
            }
            firstMeans[jj] = first;
            deviations[jj] = deviation;
            squares[jj] = correctedProducts(square, deviation, deviation, count);
            mu = first + deviation / count;
            var = squares[jj] / count;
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
                std::array<double, 4> otherMeans{};
                std::size_t taken = 0;
                while (taken < others.size() && k + static_cast<std::int32_t>(taken) <= j &&
                       complete[static_cast<std::size_t>(k) + taken]) {
                    others[taken] = column(k + static_cast<std::int32_t>(taken));
                    otherMeans[taken] = firstMeans[static_cast<std::size_t>(k) + taken];
                    ++taken;
                }
                std::array<double, 4> products{};
                productSums(column(j), firstMeans[jj], std::span(others).first(taken),
                            std::span(otherMeans).first(taken), n, std::span(products).first(taken));
                const double count = n;
                for (std::size_t t = 0; t < taken; ++t, ++k) {
                    const auto kk = static_cast<std::size_t>(k);
                    const PairSums pair{count,
                                        firstMeans[jj] + deviations[jj] / count,
                                        firstMeans[kk] + deviations[kk] / count,
                                        squares[jj],
                                        squares[kk],
                                        correctedProducts(products[t], deviations[jj],
                                                          deviations[kk], count)};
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
    const double vx = s.sxx / s.n;
    const double vy = s.syy / s.n;
    if (vx > 0.0 && vy > 0.0)
        r = (s.sxy / s.n) / std::sqrt(vx * vy);
}

}  // namespace kestrova::engine
