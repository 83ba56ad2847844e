// The PLS module PLSX: one latent-variable path model read from the deck, estimated by
// partial least squares dimension by dimension, with its listing sections. The routines are
// grouped by phase: input and data preparation (plsx_input.cpp), the iteration of a
// dimension (plsx_iteration.cpp), path coefficients and final tables (plsx_estimates.cpp),
// blindfolding and jackknifing of one block (plsx_blindfold.cpp), and the driver with its
// workspace layout (plsx.cpp).
#pragma once

#include <cstdint>
#include <span>

#include "engine/engine.h"
#include "engine/storage.h"

namespace kestrova::engine {

// Columns of the block table, one row of eight integers per block.
enum BlockColumn : std::int32_t {
    kBlockMvCount = 1,  // MV count as read; minus the referenced LV for a transformed LV
    kBlockFirst,        // first MV of the block
    kBlockLast,         // last MV of the block
    kBlockPacked,       // start of the block's packed within-block matrix
    kBlockMode,         // LV mode 0 to 9
    kBlockExogenous,    // 1 when no LV predicts the block
    kBlockDeflation,    // deflation code 0 to 3
    kBlockUsed,         // MVs in use (shrinks for inward blocks across dimensions)
};

// Columns of the MV statistics, twelve reals per MV.
enum MvColumn : std::int32_t {
    kMvWeight = 1,
    kMvLoading,
    kMvMean,
    kMvSd,
    kMvLocation,
    kMvResidual,
    kMvCommunality,
    kMvRedundancy,
    kMvWeightCopy,
    kMvLoadingCopy,
    kMvLocationCopy,
    kMvPrinted,  // previous cycle's weight list; the printed weight after the final tables
};

// Columns of the LV statistics, six reals per LV.
enum LvColumn : std::int32_t {
    kLvMean = 1,
    kLvLocation,
    kLvRsq,
    kLvResidual,
    kLvCommunality,
    kLvRedundancy,
};

// The parameters of one PLSX run after their defaults and limits.
struct PlsxParameters {
    std::int32_t nblocs = 0;
    std::int32_t ncases = 0;
    std::int32_t missingFlag = 0;
    std::int32_t ndim = 0;
    std::int32_t out = 0;
    std::int32_t iwght = 0;
    std::int32_t niter = 0;
    std::int32_t dec = 0;
    std::int32_t metric = 0;
    std::int32_t blind = 0;   // blindfolded block, its sign the measure
    std::int32_t blindo = 0;  // omission distance as read
    double accuracy = 0.0;
    // The four digits of OUT.
    std::int32_t blindfoldLevel = 0;
    std::int32_t cycleLevel = 0;
    std::int32_t printLevel = 0;
    std::int32_t resultsLevel = 0;
    // Sizes derived from the MV counts.
    std::int32_t nmvtot = 0;
    std::int32_t maxmv = 0;
};

// Columns of the blindfolding table, one row per MV of the blindfolded block or per LV.
enum BlindColumn : std::int32_t {
    kBlindError = 1,    // sum of squared prediction errors E of the MV
    kBlindObserved,     // sum of squared withheld observations O of the MV
    kBlindMeasure,      // 1 - E/O of the MV
    kBlindWeight,       // sum and sum of squares of the MV's weight; then mean and deviation
    kBlindWeightSq,
    kBlindLoading,      // the same for the MV's loading
    kBlindLoadingSq,
    kBlindPath,         // the same for the path coefficient of the LV for the blindfolded LV
    kBlindPathSq,
    kBlindCorrelation,  // the same for the correlation of the LV with the blindfolded LV
    kBlindCorrelationSq,
};
inline constexpr std::int32_t kBlindColumns = 11;

// Columns of the blindfolding case table, one row per case.
enum CaseColumn : std::int32_t {
    kCasePredicted = 1,  // the sample's predicted LV score (redundancy)
    kCaseScore,          // sum of the predicted scores; then their mean
    kCaseScoreSq,        // sum of their squares; then their deviation
    kCaseError,          // sum of squared prediction errors
    kCaseObserved,       // sum of squared withheld observations
    kCaseMeasure,        // 1 - E/O of the case
};
inline constexpr std::int32_t kCaseColumns = 6;

// Totals over the samples of one dimension's blindfolding.
struct BlindTotals {
    double error = 0.0;
    double observed = 0.0;
    double sumQ = 0.0;
    double sumQSq = 0.0;
};

// Receives each dimension's cross-loadings: CALL.table holds at row a, column c (100 rows,
// column-major) the correlation of MV a with LV c.
inline constexpr std::int32_t kCrossLoadingSize = 100;

// The arrays and sizes of one PLSX run. The spans point into the entry's workspace areas.
struct PlsxRun {
    PlsxParameters par;
    std::span<std::int32_t> blocks;  // NBLOCS by 8
    std::span<double> data;          // NCASES by NMVTOT
    std::span<double> scores;        // NCASES by NBLOCS, per dimension, plus one spare block
                                     // for the blindfolding samples
    std::span<double> inner;         // NCASES
    std::span<double> mvStats;       // NMVTOT by 12
    std::span<double> lvStats;       // NBLOCS by 6
    std::span<double> b;             // NBLOCS by NBLOCS path coefficients
    std::span<double> e;             // NBLOCS by NBLOCS inner weights
    std::span<double> d;             // NBLOCS by NBLOCS design
    std::span<double> r;             // packed NBLOCS LV correlations
    std::span<double> packed;        // packed MV storage of the blocks
    std::span<double> moments;       // packed NMVTOT moment matrix
    std::span<double> dims;          // NMVTOT by 2*NDIM printed weights and loadings
    std::span<double> work;          // packed NBLOCS work space of PLSPAT
    std::span<double> means;         // NMVTOT
    std::span<double> sds;           // NMVTOT
    std::span<double> closing;       // packed NMVTOT + NBLOCS*NDIM covariances
    std::span<double> crossLoadings; // 100 by 100
    std::span<double> sampleB;       // NBLOCS by NBLOCS path coefficients of a blindfolding sample
    std::span<double> blindTable;    // max(MVs of the blindfolded block, NBLOCS) by 11
    std::span<double> caseTable;     // NCASES by 6
    std::span<Word> mvNames;         // 2 words per MV
    std::span<Word> lvNames;         // 2 words per LV
    std::span<Word> caseNames;       // 2 words per case
    std::span<Word> closingNames;    // MV names, then the LV names of every dimension
    std::int32_t packedSize = 0;
    bool anyOutward = false;
    bool anyInward = false;
    // Blindfolding sample in progress (0: none), the blindfolded block and omission distance.
    std::int32_t blindSample = 0;
    std::int32_t blindBlock = 0;
    BlindTotals blindTotals;
    // Whether the last iteration ended with the largest weight change below the accuracy.
    bool converged = false;

    std::int32_t& block(std::int32_t j, std::int32_t column)
    {
        return at(blocks, (column - 1) * par.nblocs + j);
    }
    double& mv(std::int32_t i, std::int32_t column)
    {
        return at(mvStats, (column - 1) * par.nmvtot + i);
    }
    double& lv(std::int32_t j, std::int32_t column)
    {
        return at(lvStats, (column - 1) * par.nblocs + j);
    }
    double& B(std::int32_t j, std::int32_t i) { return at(b, (i - 1) * par.nblocs + j); }
    double& E(std::int32_t j, std::int32_t i) { return at(e, (i - 1) * par.nblocs + j); }
    double& D(std::int32_t j, std::int32_t i) { return at(d, (i - 1) * par.nblocs + j); }
    double& R(std::int32_t j, std::int32_t i) { return at(r, INDEX3(j, i)); }
    // Rows of the blindfolding table.
    std::int32_t blindRows() const
    {
        const std::int32_t b = par.blind < 0 ? -par.blind : par.blind;
        const std::int32_t n = b >= 1 && b <= par.nblocs ? at(blocks, b) : 0;
        return n > par.nblocs ? n : par.nblocs;
    }
    double& blindCell(std::int32_t row, std::int32_t column)
    {
        return at(blindTable, (column - 1) * blindRows() + row);
    }
    double& caseCell(std::int32_t c, std::int32_t column)
    {
        return at(caseTable, (column - 1) * par.ncases + c);
    }
    // Column K of the data.
    std::span<double> dataColumn(std::int32_t k)
    {
        return data.subspan(static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(par.ncases),
                            static_cast<std::size_t>(par.ncases));
    }
    // LV J's scores in dimension DIM (NDIM + 1 is the spare block).
    std::span<double> scoreColumn(std::int32_t dim, std::int32_t j)
    {
        const auto column = static_cast<std::size_t>((dim - 1) * par.nblocs + j - 1);
        return scores.subspan(column * static_cast<std::size_t>(par.ncases),
                              static_cast<std::size_t>(par.ncases));
    }
    // The LV-score block of dimension DIM.
    std::span<double> scoreBlock(std::int32_t dim)
    {
        const auto size = static_cast<std::size_t>(par.nblocs) * static_cast<std::size_t>(par.ncases);
        return scores.subspan(static_cast<std::size_t>(dim - 1) * size, size);
    }
};

// ---- Driver (plsx.cpp)

// The workspace words one PLSX run needs in each area of the entry.
struct PlsxWorkspaceNeed {
    std::int64_t realWords = 0;
    std::int64_t integerWords = 0;
    std::int64_t characterWords = 0;
};

// What a PLSX run of NCASES data rows, blocks of MV_COUNTS manifest variables, NDIM
// dimensions (0 means 1) and blindfolded block BLIND (0 none) needs, as the run counts it.
PlsxWorkspaceNeed plsxWorkspaceNeed(std::int32_t ncases, std::span<const std::int32_t> mvCounts,
                                    std::int32_t ndim, std::int32_t blind);

// The PLS module entry: reads, checks and echoes one run's input, lays out its arrays in the
// workspace of CALL and, unless an error is pending or the run only checks its input,
// estimates the model. The workspace pointers are restored on return.
void PLSX(Engine& e, const ModuleCall& call);

// ---- Input and data preparation (plsx_input.cpp)

// Reads the title, the parameter card(s) in CARD_STYLE and the MV counts into RUN.par and
// column 1 of the block table (allocated here, in CALL's integer area). Sets error 600 or
// 605 for a bad block or case count.
void PLSX1(Engine& e, PlsxRun& run, const ModuleCall& call);
// Reads modes, deflation codes, MV names, the design and the data matrix; completes the
// block table and returns the size of the packed MV storage.
std::int32_t PLSX2(Engine& e, PlsxRun& run);
// Prepares the data: the missing-code row, moments, scaling by the metric, the means table
// and the MV statistics.
void PLSXDP(Engine& e, PlsxRun& run);

// ---- Iteration (plsx_iteration.cpp)

// The dimension loop of a run, its deflation and the closing matrices.
void PLSX3(Engine& e, PlsxRun& run);
// The iteration of dimension DIM with cycle level LEVEL and results level RESULTS (set to 5
// when a step fails); returns the last cycle number.
std::int32_t PLSX4(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t level,
                   std::int32_t& results);
// Rows J1..J2 of the inner weights E from R, B and the design by the weighting scheme.
void PLSWGI(Engine& e, PlsxRun& run, std::int32_t j1, std::int32_t j2);
// The standardised inner estimate of block J from the weights row J of W (NBLOCS by NBLOCS)
// and the LV scores SCORES, into Z.
void PLSXI(Engine& e, PlsxRun& run, std::int32_t j, std::span<double> w,
           std::span<double> scores, std::span<double> z);
// Outer weights of block J from the inner estimate; CYCLE 1 forms the Mode B inverse.
void PLSXW(Engine& e, PlsxRun& run, std::int32_t j, std::int32_t cycle);
// Outer estimates of blocks FROM..TO of dimension DIM: scores, weight rescaling, rows of R.
void PLSXO(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t from, std::int32_t to);
// OUT(k) := cov(X_k, Z) / var(Z) for the N-case columns X_1..X_COUNT of block J, over the
// cases where both are present and the point is not withheld.
void PLSXJ(Engine& e, PlsxRun& run, std::span<const double> x, std::int32_t count,
           std::span<const double> z, std::span<double> out, std::int32_t j);
// Whether the point of case C and MV position K of block J is withheld in the current
// blindfolding sample; never outside one.
bool PLSXB(const PlsxRun& run, std::int32_t c, std::int32_t j, std::int32_t k);
// Mean of the products of X and Y over the N cases where neither is missing (0 if none).
double SSUM(Engine& e, std::span<const double> x, std::span<const double> y, std::int32_t n);
// The estimation-metric matrices at level LEVEL (magnitude taken).
void PLSX6(Engine& e, PlsxRun& run, std::int32_t level);

// ---- Blindfolding and jackknifing (plsx_blindfold.cpp)

// The blindfolding samples of dimension DIM for the blindfolded block, with their listing;
// false when a sample failed and the run ends. The dimension's scores and path coefficients
// are left as they were.
bool PLSXBF(Engine& e, PlsxRun& run, std::int32_t dim);
// Accumulates sample SAMPLE into the blindfolding tables and writes its line.
void PLSX8(Engine& e, PlsxRun& run, std::int32_t sample);
// The totals, per-MV and per-case measures and jackknife means and deviations after the
// samples, with their listing sections.
void PLSX9(Engine& e, PlsxRun& run);

// ---- Path coefficients and final tables (plsx_estimates.cpp)

// Rows J1..J2 of B and R-squared (RSQ) from the packed N by N correlations R and the design
// D; W is work space of N(N+1)/2 reals.
void PLSPAT(Engine& e, std::span<double> r, std::span<const double> d,
            std::span<double> b, std::span<double> rsq, std::span<double> w, std::int32_t n,
            std::int32_t j1, std::int32_t j2);
// MODE 0 packs from the packed N by N matrix P into Q the rows and columns selected by
// S (stride LDS) and counts them in NSEL; MODE 1 unpacks Q back into P with zeros.
void PLSPAC(Engine& e, std::span<double> p, std::span<double> q, std::span<const double> s,
            std::int32_t n, std::int32_t& nsel, std::int32_t lds, std::int32_t mode);
// Raises CR1 to the largest change of the selected elements of the N by M matrix W since
// SAVE, storing their present values in SAVE from position K + 1 on.
void PLSPRC(Engine& e, std::span<const double> w, std::span<const double> s, std::int32_t n,
            std::int32_t m, std::span<double> save, std::int32_t& k, double& cr1);
// The final tables of dimension DIM and their listing sections.
void PLSX5(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t results);
// Fills the cross-loading table of dimension DIM and hands it to the cross-loading writer.
void KELVO_CALLER(Engine& e, PlsxRun& run, std::int32_t dim);
// Adds the estimates of dimension DIM, iterated for CYCLES cycles, to E's estimates.
void recordDimension(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t cycles);
// Adds the blindfolding totals of the last recorded dimension to E's estimates.
void recordBlindfold(Engine& e, PlsxRun& run);

// ---- Listing helpers shared by the phases

// Prints VALUES under the 30-character TITLE, six E12.4 values per line.
void printVector(Engine& e, std::string_view title, std::span<const double> values);
// The 8-character name of entry I of NAMES (two words each).
std::string nameOf(std::span<const Word> names, std::int32_t i);
// Appends integer lines: LABEL then VALUES in I4 fields, 16 per line.
void listIntegers(Engine& e, std::string_view label, std::span<const std::int32_t> values);

}  // namespace kestrova::engine
