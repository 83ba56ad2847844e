#include "engine/statistics.h"

#include <cmath>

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
    for (std::int32_t j = 1; j <= m; ++j) {
        double count = 0, sum = 0, sumsq = 0;
        for (double v : column(j)) {
            if (v == missing)
                continue;
            count += 1;
            sum += v;
            sumsq += v * v;
        }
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
            for (std::int32_t k = 1; k <= j; ++k) {
                double c = 0, r = 0, a = 0, b = 0;
                SREG(e, column(j), column(k), n, c, r, a, b);
                at(cov, ++pos) = mcov == 2 ? r : c;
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
    cov = r = a = b = 0.0;
    const PairSums s = pairSums(e.cm.missingCode, x, y, n);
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
