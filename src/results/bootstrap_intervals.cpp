#include "results/bootstrap_intervals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace kestrova {
namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The acceleration of Efron (1987) from jackknife estimates: the skewness of their
// deviations from their mean, over six.
double acceleration(std::span<const double> jackknife)
{
    if (jackknife.size() < 2)
        return kNoValue;
    double mean = 0.0;
    for (double v : jackknife)
        mean += v;
    mean /= static_cast<double>(jackknife.size());
    double squares = 0.0, cubes = 0.0;
    for (double v : jackknife) {
        const double d = mean - v;
        squares += d * d;
        cubes += d * d * d;
    }
    return squares > 0.0 ? cubes / (6.0 * std::pow(squares, 1.5)) : 0.0;
}

}  // namespace

double sampleQuantile(std::span<const double> sorted, double p)
{
    if (sorted.empty() || !(p >= 0.0 && p <= 1.0))
        return kNoValue;
    const double h = static_cast<double>(sorted.size() - 1) * p;
    const auto low = static_cast<std::size_t>(std::floor(h));
    const std::size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (h - static_cast<double>(low)) * (sorted[high] - sorted[low]);
}

double normalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double normalQuantile(double p)
{
    if (!(p > 0.0 && p < 1.0))
        return kNoValue;
    // The upper half by symmetry, so that the refinement works on the small tail probability.
    if (p > 0.5)
        return -normalQuantile(1.0 - p);
    // Acklam's rational approximation, refined by one step of Halley's method.
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                   -1.556989798598866e+02, 6.680131188771972e+01,
                                   -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00, 2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                   2.445134137142996e+00, 3.754408661907416e+00};
    constexpr double kLow = 0.02425;
    double x;
    if (p < kLow || p > 1.0 - kLow) {
        const double q = std::sqrt(-2.0 * std::log(p < kLow ? p : 1.0 - p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
        if (p > kLow)
            x = -x;
    } else {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
    }
    const double e = normalCdf(x) - p;
    const double u = e * std::sqrt(2.0 * std::numbers::pi) * std::exp(x * x / 2.0);
    return x - u / (1.0 + x * u / 2.0);
}

BootstrapSummary summariseBootstrap(double original, std::span<const double> samples,
                                    std::span<const double> jackknife, double level)
{
    BootstrapSummary s{original, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
    const std::size_t n = samples.size();
    if (n < 2)
        return s;
    std::vector<double> sorted(samples.begin(), samples.end());
    std::sort(sorted.begin(), sorted.end());

    double sum = 0.0;
    for (double v : samples)
        sum += v;
    s.mean = sum / static_cast<double>(n);
    double squares = 0.0;
    for (double v : samples)
        squares += (v - s.mean) * (v - s.mean);
    s.se = std::sqrt(squares / static_cast<double>(n - 1));
    // A spread of rounding errors only (an estimate the model fixes, such as the loading of
    // a block's single indicator) is no spread.
    constexpr double kRoundingSpread = 1e-12;
    if (s.se <= kRoundingSpread * std::fabs(s.mean))
        s.se = 0.0;
    s.t = s.se > 0.0 ? std::fabs(original) / s.se : 0.0;
    s.p = s.se > 0.0 ? 2.0 * normalCdf(-s.t) : kNoValue;

    const double alpha = (1.0 - level) / 2.0;
    s.percentileLow = sampleQuantile(sorted, alpha);
    s.percentileHigh = sampleQuantile(sorted, 1.0 - alpha);

    const auto below = std::lower_bound(sorted.begin(), sorted.end(), original) - sorted.begin();
    const double z0 = normalQuantile(static_cast<double>(below) / static_cast<double>(n));
    const double a = acceleration(jackknife);
    auto adjusted = [&](double z) {
        return normalCdf(z0 + (z0 + z) / (1.0 - a * (z0 + z)));
    };
    if (std::isfinite(z0) && std::isfinite(a)) {
        s.bcaLow = sampleQuantile(sorted, adjusted(normalQuantile(alpha)));
        s.bcaHigh = sampleQuantile(sorted, adjusted(normalQuantile(1.0 - alpha)));
    }
    return s;
}

}  // namespace kestrova
