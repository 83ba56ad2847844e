// Quality criteria of a PLS path model, computed from the estimates of one run and the raw
// data the run analysed: reliability and validity of each block (Cronbach's alpha, rho_A,
// composite reliability, average variance extracted, Fornell-Larcker and HTMT), the
// collinearity of indicators and predictors (VIF), explained variance (R-squared, adjusted
// R-squared, f-squared) and the direct, indirect and total effects of the inner model.
// docs/statistics.md defines every formula. A value that is not defined is NaN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "results/result_layout.h"

namespace kestrova {

class ResultSet;

// One case of a run's data: one value per indicator of the layout, in its order (the
// deck's column order); NaN for a missing value.
using DataCase = std::vector<double>;

struct Reliability {
    double alpha;  // Cronbach's alpha of the standardised indicators
    double rhoA;   // Dijkstra-Henseler rho_A
    double rhoC;   // composite reliability
    double ave;    // average variance extracted
};

struct Effect {
    std::size_t from;  // block index
    std::size_t to;    // block index
    double direct;     // the path coefficient, 0 without a direct path
    double indirect;   // the sum over all mediated paths of the products of their coefficients
    double total;      // direct + indirect
    bool mediated;     // some chain of two or more paths leads from FROM to TO
};

struct OuterVif {
    std::size_t block;
    std::size_t indicator;  // position within the block
    double vif;
};

struct InnerVif {
    std::size_t block;      // the endogenous block
    std::size_t predictor;  // block index of one of its predictors
    double vif;
};

struct ExplainedVariance {
    std::size_t block;  // an endogenous block
    double r2;
    double r2Adjusted;
};

struct QualityCriteria {
    std::size_t cases = 0;                          // complete cases the data gave
    std::vector<Reliability> reliability;           // per block; NaN for a formative block
    std::vector<std::vector<double>> fornellLarcker;  // blocks by blocks
    std::vector<std::vector<double>> htmt;            // blocks by blocks
    std::vector<OuterVif> outerVif;                 // blocks of two or more indicators
    std::vector<InnerVif> innerVif;                 // every predictor of every endogenous block
    std::vector<ExplainedVariance> explained;       // endogenous blocks in block order
    std::vector<double> f2;                         // per path of the layout
    std::vector<Effect> effects;                    // pairs joined by a directed path
};

// The direct, indirect and total effects of the path coefficients PATH_ROW (one value per
// link column) for every ordered pair of blocks joined by a chain of paths, sources in block
// order, then targets in block order. In a model whose paths form a cycle the indirect and
// total effects are NaN and every pair counts as mediated.
std::vector<Effect> effectsOf(const ResultLayout& layout, std::span<const double> pathRow);

// The HTMT matrix (blocks by blocks, NaN on the diagonal and for blocks of fewer than two
// indicators) of the data CASES analysed in METRIC; cases with a missing value are left out.
std::vector<std::vector<double>> htmtMatrix(const ResultLayout& layout,
                                            std::span<const DataCase> cases, int metric);

// The HTMT matrix htmtMatrix gives for the data CASES with case c taken COUNTS[c] times (a
// bootstrap sample, or 0 for a case left out), computed from weighted moments without
// copying a case.
std::vector<std::vector<double>> weightedHtmtMatrix(const ResultLayout& layout,
                                                    std::span<const DataCase> cases,
                                                    std::span<const std::int32_t> counts,
                                                    int metric);

// The criteria of deck row ROW of RESULTS (weights, loadings, path coefficients, R-squared)
// for LAYOUT, with CASES the data the run analysed and METRIC its METRIC setting (1 unit
// variance; 2 and 3 rescaling, whose printed weights apply to the centred raw data; 4
// original scale; 5 binary scaling). Cases with a missing value are left out.
QualityCriteria computeQualityCriteria(const ResultLayout& layout, const ResultSet& results,
                                       std::size_t row, std::span<const DataCase> cases,
                                       int metric);

}  // namespace kestrova
