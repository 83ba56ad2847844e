// Resampling statistics of the weights, loadings and path coefficients of a jackknife or
// bootstrap run, and the sign changes that bring the subsample estimates to the signs of
// the full sample first. Deck row 0 of a table holds the full sample, deck rows 1..N the
// good subsamples.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "results/listing_reader.h"
#include "results/result_set.h"

namespace kestrova {

class Document;

// Receives the text of change lines, one whole line (with its CR LF) at a time.
using LineSink = std::function<void(std::string_view)>;

// The statistic rows of a table after a resampling run.
enum StatisticRow : std::size_t {
    kPseudoValueSum = 1,         // sum of jackknife pseudo-values
    kEstimateSum = 2,            // sum of subsample estimates
    kJackknifeEstimate = 3,      // mean of the pseudo-values
    kSubsampleMean = 4,          // mean of subsamples, or the supplied value
    kSquaredDeviations = 5,      // sum of squared deviations
    kStandardDeviation = 6,      // jackknife only
    kStandardError = 7,
    kTStatistic = 8,
    kAdjustedStandardError = 9,  // jackknife only
    kAdjustedTStatistic = 10,    // jackknife only
};

// Fills the statistic rows of TABLE for a run of KIND (jackknife or bootstrap) from its
// N = deckRows() - 1 subsample rows. With KEEP_SIGNS false a subsample value whose sign
// differs strictly from the full sample's counts with its sign reversed. Rows a KIND does
// not name keep their contents. False, changing nothing, when TABLE has fewer than two
// subsample rows or no statistic rows.
bool computeStatistics(ResultTable& table, RunKind kind, bool keepSigns);

// Composite reliability (table 14) and average variance extracted (table 15) of every
// construct of DOCUMENT from the full-sample loadings of its attached indicators. A
// construct without indicators gets 0/0.
void computeReliabilities(const Document& document, ResultSet& results);

// Gives OUT one line per subsample value of table ID (weights, loadings or path
// coefficients) whose sign differs strictly from the full sample's. Returns 0, or kFailed
// after an internal-error report when an indicator column has no indicator or no name.
int writeIndividualChangeLines(const Document& document, const ResultSet& results, TableId id,
                               const LineSink& out);

// Brings the weights, loadings and path coefficients of subsample rows 1..N to the signs of
// the full sample block by block: a block whose subsample loadings lie nearer the negated
// full-sample loadings is negated, with the paths between it and an unnegated block. Marks
// each construct with the decision of the last row; gives REPORT (unless empty) a line per
// change.
void applyConstructSignChanges(Document& document, ResultSet& results, const LineSink& report);
// The sign changes of applyConstructSignChanges on RESULTS alone: the decision of the last
// row per construct is returned instead of marked in the model.
std::vector<bool> constructSignChanges(const Document& document, ResultSet& results,
                                       const LineSink& report);

// Negates the full-sample weights and loadings of every block whose full-sample loadings sum
// to a negative value, in the tables and in the indicators' value slots, and the full-sample
// path coefficients between a negated and an unnegated block, in the table and the links'
// slots. Marks each construct with its decision.
void correctFullSampleSigns(Document& document, ResultSet& results);
// The negations of correctFullSampleSigns in RESULTS alone; returns the decision of each
// construct.
std::vector<bool> fullSampleSignFlips(const Document& document, ResultSet& results);

}  // namespace kestrova
