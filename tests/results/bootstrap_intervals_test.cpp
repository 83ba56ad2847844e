#include "results/bootstrap_intervals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrova {
namespace {

// The standard normal distribution function and its inverse by bisection, written apart
// from the product's.
double cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double inverseByBisection(double p)
{
    // Above the median the upper tail 1 - p is searched, which erfc gives to full precision.
    const bool upper = p > 0.5;
    const double target = upper ? 1.0 - p : p;
    double low = -40.0, high = 40.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2.0;
        const double tail = upper ? 0.5 * std::erfc(mid / std::sqrt(2.0)) : cdf(mid);
        ((upper ? tail > target : tail < target) ? low : high) = mid;
    }
    return (low + high) / 2.0;
}

// Definition 7 of Hyndman and Fan: the order statistic at (n - 1) p, 0-based, interpolated.
double quantile(std::vector<double> x, double p)
{
    std::sort(x.begin(), x.end());
    const double h = (static_cast<double>(x.size()) - 1.0) * p;
    const double below = std::floor(h);
    const auto i = static_cast<std::size_t>(below);
    const double next = i + 1 < x.size() ? x[i + 1] : x[i];
    return x[i] + (h - below) * (next - x[i]);
}

TEST(SampleQuantile, InterpolatesBetweenOrderStatistics)
{
    const std::vector<double> sorted{1, 2, 3, 4, 5};
    struct Case {
        double p, want;
    };
    for (const Case& c : {Case{0.0, 1.0}, Case{1.0, 5.0}, Case{0.5, 3.0}, Case{0.1, 1.4},
                          Case{0.975, 4.9}, Case{0.025, 1.1}})
        EXPECT_NEAR(sampleQuantile(sorted, c.p), c.want, 1e-12) << c.p;
    EXPECT_DOUBLE_EQ(sampleQuantile(std::vector<double>{7.0}, 0.3), 7.0);
    EXPECT_TRUE(std::isnan(sampleQuantile({}, 0.5)));
    EXPECT_TRUE(std::isnan(sampleQuantile(sorted, 1.5)));
}

TEST(NormalQuantile, InvertsTheDistributionFunction)
{
    for (double p : {1e-12, 1e-6, 0.001, 0.02, 0.025, 0.3, 0.5, 0.8, 0.975, 0.99, 0.999999})
        EXPECT_NEAR(normalQuantile(p), inverseByBisection(p), 1e-12) << p;
    EXPECT_NEAR(normalQuantile(0.975), 1.959963984540054, 1e-14);
    EXPECT_TRUE(std::isnan(normalQuantile(0.0)));
    EXPECT_TRUE(std::isnan(normalQuantile(1.0)));
}

TEST(SummariseBootstrap, MatchesTheFormulas)
{
    std::vector<double> samples;
    for (int i = 1; i <= 40; ++i)
        samples.push_back(std::pow(static_cast<double>(i) / 40.0, 2.0));
    const double original = 0.3;
    const std::vector<double> jackknife{0.31, 0.29, 0.33, 0.28, 0.30, 0.35};
    const double level = 0.9;
    const BootstrapSummary s = summariseBootstrap(original, samples, jackknife, level);

    double mean = 0.0;
    for (double v : samples)
        mean += v / 40.0;
    double ss = 0.0;
    for (double v : samples)
        ss += (v - mean) * (v - mean);
    const double se = std::sqrt(ss / 39.0);
    EXPECT_NEAR(s.original, original, 0.0);
    EXPECT_NEAR(s.mean, mean, 1e-14);
    EXPECT_NEAR(s.se, se, 1e-14);
    EXPECT_NEAR(s.t, original / se, 1e-12);
    EXPECT_NEAR(s.p, 2.0 * (1.0 - cdf(original / se)), 1e-12);
    EXPECT_NEAR(s.percentileLow, quantile(samples, 0.05), 1e-14);
    EXPECT_NEAR(s.percentileHigh, quantile(samples, 0.95), 1e-14);

    const double below = static_cast<double>(
        std::count_if(samples.begin(), samples.end(), [&](double v) { return v < original; }));
    const double z0 = inverseByBisection(below / 40.0);
    double jm = 0.0;
    for (double v : jackknife)
        jm += v / static_cast<double>(jackknife.size());
    double num = 0.0, den = 0.0;
    for (double v : jackknife) {
        num += std::pow(jm - v, 3.0);
        den += std::pow(jm - v, 2.0);
    }
    const double a = num / (6.0 * std::pow(den, 1.5));
    const double zl = inverseByBisection(0.05), zh = inverseByBisection(0.95);
    const double a1 = cdf(z0 + (z0 + zl) / (1.0 - a * (z0 + zl)));
    const double a2 = cdf(z0 + (z0 + zh) / (1.0 - a * (z0 + zh)));
    EXPECT_NEAR(s.bcaLow, quantile(samples, a1), 1e-10);
    EXPECT_NEAR(s.bcaHigh, quantile(samples, a2), 1e-10);
    EXPECT_NE(s.bcaLow, s.percentileLow);
}

TEST(SummariseBootstrap, UndefinedPartsAreNaN)
{
    // Every sample above the estimate: no bias correction.
    const BootstrapSummary above = summariseBootstrap(0.0, std::vector<double>{1, 2, 3}, std::vector<double>{1, 2}, 0.95);
    EXPECT_TRUE(std::isnan(above.bcaLow));
    EXPECT_TRUE(std::isnan(above.bcaHigh));
    EXPECT_FALSE(std::isnan(above.percentileLow));
    // No jackknife: no acceleration.
    const BootstrapSummary noJackknife =
        summariseBootstrap(2.0, std::vector<double>{1, 2, 3}, {}, 0.95);
    EXPECT_TRUE(std::isnan(noJackknife.bcaLow));
    // No spread: t is 0, p undefined.
    const BootstrapSummary flat = summariseBootstrap(1.0, std::vector<double>{1, 1, 1}, {}, 0.95);
    EXPECT_EQ(flat.se, 0.0);
    EXPECT_EQ(flat.t, 0.0);
    EXPECT_TRUE(std::isnan(flat.p));
    // A spread of rounding errors, as the loading of a single indicator has, is none.
    const BootstrapSummary fixed = summariseBootstrap(
        1.0, std::vector<double>{1.0, 1.0 + 2e-16, 1.0 - 2e-16, 1.0 + 4e-16}, {}, 0.95);
    EXPECT_EQ(fixed.se, 0.0);
    EXPECT_EQ(fixed.t, 0.0);
    EXPECT_TRUE(std::isnan(fixed.p));
    const BootstrapSummary small = summariseBootstrap(
        1.0, std::vector<double>{1.0, 1.0 + 1e-9, 1.0 - 1e-9}, {}, 0.95);
    EXPECT_GT(small.se, 0.0);
    // One sample: nothing but the original.
    const BootstrapSummary one = summariseBootstrap(1.0, std::vector<double>{1}, {}, 0.95);
    EXPECT_TRUE(std::isnan(one.mean));
}

TEST(SummariseBootstrap, RoundingNoiseIsNoSpreadButASmallRealSpreadIs)
{
    // A single indicator's loading: 1 in every sample but for the last bits.
    std::vector<double> noise;
    for (int k = -3; k <= 3; ++k)
        noise.push_back(1.0 + k * 2.220446049250313e-16);
    const std::vector<double> jackknife{1.0, 1.0 + 2.220446049250313e-16, 1.0};
    const BootstrapSummary flat = summariseBootstrap(1.0, noise, jackknife, 0.95);
    EXPECT_EQ(flat.se, 0.0);
    EXPECT_EQ(flat.t, 0.0);
    EXPECT_TRUE(std::isnan(flat.p));
    EXPECT_TRUE(std::isnan(flat.bcaLow));
    EXPECT_TRUE(std::isnan(flat.bcaHigh));
    // A spread of 1e-12 around 0.5 is thousands of units of the last place: a real one.
    const BootstrapSummary small =
        summariseBootstrap(0.5, std::vector<double>{0.5 - 1e-12, 0.5, 0.5 + 1e-12}, {}, 0.95);
    EXPECT_NEAR(small.se, 1e-12, 1e-15);
    EXPECT_GT(small.t, 1e11);
}

}  // namespace
}  // namespace kestrova
