// The estimates of one module run at full precision, as the engine hands them to its caller
// after the run (the listing prints the same numbers rounded to 3 or 4 decimals). Vectors
// over manifest variables (MVs) are in deck order, over latent variables (LVs) in block
// order, both 0-based; square matrices are NBLOCS by NBLOCS, row-major, row the target.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova::engine {

// Blindfolding of one dimension: the sums of squared prediction errors E and of squared
// withheld observations O over the samples, and 1 - E/O (0 where O is 0, as the listing
// prints it), for the whole block and per MV of the blindfolded block.
struct BlindfoldEstimates {
    std::int32_t block = 0;    // the blindfolded LV, 0-based
    bool redundancy = false;   // cross-validated redundancy; otherwise communality
    std::int32_t omissionDistance = 0;
    double error = 0.0;
    double observed = 0.0;
    double q2 = 0.0;
    double q2Deviation = 0.0;  // standard deviation of 1 - E/O over the samples
    std::vector<double> mvError;     // per MV of the block
    std::vector<double> mvObserved;
    std::vector<double> mvQ2;

    friend bool operator==(const BlindfoldEstimates&, const BlindfoldEstimates&) = default;
};

struct DimensionEstimates {
    // Outer weights and loadings on the scale the listing prints them (by METRIC: for 2 and
    // 3 the weights apply to the centred raw data and the loadings carry its deviations).
    std::vector<double> weights;
    std::vector<double> loadings;
    // The same on standardised MVs: weights scaled so that each LV score has unit variance,
    // loadings the correlations of each MV with its LV.
    std::vector<double> standardisedWeights;
    std::vector<double> standardisedLoadings;
    std::vector<double> paths;           // paths[to * NBLOCS + from]
    std::vector<double> rSquared;        // per LV; 0 for an LV without predictors
    std::vector<double> lvCorrelations;  // NBLOCS by NBLOCS
    // The LV scores of every case, column by column: scores[j * NCASES + c].
    std::vector<double> scores;
    std::int32_t iterations = 0;
    bool converged = false;  // the largest weight change fell below the accuracy
    std::optional<BlindfoldEstimates> blindfold;

    friend bool operator==(const DimensionEstimates&, const DimensionEstimates&) = default;
};

struct ModuleEstimates {
    std::int32_t cases = 0;
    std::int32_t indicators = 0;                  // NMVTOT
    std::int32_t blocks = 0;                      // NBLOCS
    std::vector<std::int32_t> blockIndicators;    // MVs per block, in block order
    std::vector<DimensionEstimates> dimensions;   // the dimensions the run estimated

    friend bool operator==(const ModuleEstimates&, const ModuleEstimates&) = default;
};

// Receives the estimates of every module run of a deck, once per run and in deck order,
// right after the run's outcome was reported. A run that failed before it estimated
// anything hands over estimates without dimensions.
using EstimatesReceiver = std::function<void(const ModuleEstimates&)>;

}  // namespace kestrova::engine
