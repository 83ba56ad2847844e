// Everything the results export and the HTML report show of one run: the model's layout,
// the full-sample estimates, the quality criteria and, after a bootstrap run, the bootstrap
// statistics of paths, weights, loadings, indirect and total effects and R-squared.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "results/bootstrap_intervals.h"
#include "results/quality_criteria.h"
#include "results/result_layout.h"

namespace kestrova {

class ResultSet;

// The HTMT matrices of the bootstrap samples (one per good sample, in the order of the deck
// rows) and of the data with each case (or group of cases) left out in turn.
struct HtmtResamples {
    std::vector<std::vector<std::vector<double>>> samples;
    std::vector<std::vector<std::vector<double>>> jackknife;
};

// One row of a bootstrap table: its key (two labels, or one) and its statistics.
struct BootstrapRow {
    std::vector<std::string> key;
    BootstrapSummary summary;
};

// A bootstrap table with the names of its key columns; NAME is the file's middle part
// ("paths" for "bootstrap_paths.csv").
struct BootstrapTable {
    std::string name;
    std::string title;
    std::vector<std::string> keyColumns;
    std::vector<BootstrapRow> rows;
};

// Blindfolding of one block: the sums of squared prediction errors (SSE) and of squared
// withheld observations (SSO) over the omission rounds, and Q-squared = 1 - SSE/SSO, for the
// block and for each of its indicators.
struct BlindfoldResult {
    std::size_t block = 0;  // block index of the layout
    bool redundancy = false;  // cross-validated redundancy; otherwise communality
    int omissionDistance = 0;
    double sse = 0.0, sso = 0.0, q2 = 0.0;
    std::vector<double> indicatorSse, indicatorSso, indicatorQ2;  // per indicator of the block
};

struct ResultsReport {
    ResultLayout layout;
    std::vector<double> weights;   // full sample, one per indicator of the layout
    std::vector<double> loadings;  // full sample, one per indicator of the layout
    std::vector<double> paths;     // full sample, one per path of the layout
    std::vector<double> rSquared;  // full sample, one per block
    QualityCriteria criteria;
    // After a bootstrap run: the number of good samples, the confidence level, the tables,
    // and every sample's coefficient of each path of the layout (for the histograms).
    std::size_t samples = 0;
    double level = kDefaultConfidenceLevel;
    std::vector<BootstrapTable> bootstrap;
    std::vector<std::vector<double>> pathSamples;
    // After a run that blindfolded a block.
    std::optional<BlindfoldResult> blindfold;
    // False after a jackknife or bootstrap run whose deck file was not written: its decks
    // went straight to the engine (KEEP_RESAMPLING_DECK).
    bool deckWritten = true;
};

// The report of LAYOUT's run whose estimates are in RESULTS (deck row 0; after a bootstrap
// run, rows 1..N the samples) and whose data were CASES, analysed in METRIC. JACKKNIFE
// (may be null) holds the same model estimated with each case left out in turn (deck rows
// 1..n) for the acceleration of the BCa intervals; without it they are NaN. BOOTSTRAP says
// whether RESULTS holds bootstrap samples; LEVEL is the confidence level. HTMT (may be null)
// gives the bootstrap table of the HTMT ratios.
ResultsReport buildResultsReport(const ResultLayout& layout, const ResultSet& results,
                                 std::span<const DataCase> cases, int metric, bool bootstrap,
                                 const ResultSet* jackknife, double level,
                                 const HtmtResamples* htmt = nullptr);

}  // namespace kestrova
