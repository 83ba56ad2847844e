// Bootstrap statistics of one estimate: mean and standard error of its bootstrap
// distribution, t and two-sided p, and the percentile and bias-corrected and accelerated
// (BCa) confidence intervals, the acceleration taken from a jackknife of the full sample.
// docs/statistics.md defines every formula.
#pragma once

#include <span>

namespace kestrova {

// Default confidence level of the intervals.
inline constexpr double kDefaultConfidenceLevel = 0.95;

struct BootstrapSummary {
    double original;  // the full-sample estimate
    double mean;      // mean of the bootstrap estimates
    double se;        // their standard deviation (divisor N - 1)
    double t;         // |original| / se; 0 when se is 0
    double p;         // two-sided p of t under the standard normal distribution; NaN when
                      // se is 0
    double percentileLow, percentileHigh;
    // NaN when the bias correction or acceleration is not defined, or se is 0.
    double bcaLow, bcaHigh;
};

// The quantile at probability P (0..1) of the values SORTED (ascending): linear
// interpolation between the order statistics at (N - 1) P. NaN for no values.
double sampleQuantile(std::span<const double> sorted, double p);

// The standard normal distribution function and its inverse (NaN outside 0 < P < 1).
double normalCdf(double x);
double normalQuantile(double p);

// The statistics of ORIGINAL from its bootstrap estimates SAMPLES (at least two) at
// confidence LEVEL (0 < LEVEL < 1), the acceleration of the BCa interval from JACKKNIFE,
// the estimates with each case of the full sample left out in turn (empty: BCa is NaN).
BootstrapSummary summariseBootstrap(double original, std::span<const double> samples,
                                    std::span<const double> jackknife, double level);

}  // namespace kestrova
