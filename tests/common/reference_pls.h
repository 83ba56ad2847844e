// A second implementation of the PLS path-model estimates and of every statistic of the
// results export, written for the tests from the formulas of docs/statistics.md and the PLS
// literature (Wold 1982; Lohmoeller 1989, ch. 2; Tenenhaus, Esposito Vinzi, Chatelin & Lauro
// 2005), never from the product's code: tests compare the product's numbers with it.
//
// Everything is computed from the correlation matrix of the indicators of a sample. With
// standardised indicators (population moments) a construct score is Y_j = Z_j w_j, so the
// covariance of indicator k with score j is (R w_j)_k and the correlation of two scores is
// w_i' R_ij w_j: the iteration, the estimates and the criteria never need the cases again,
// and a bootstrap sample or a leave-one-out fit costs one correlation matrix.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::reference {

using Vector = std::vector<double>;
using Matrix = std::vector<Vector>;  // row by row

// Inner weighting schemes.
enum class Scheme { Path, Centroid, Factor };
// Outer modes: A (reflective, weights from simple regressions of the indicators on the inner
// estimate) and B (formative, weights from the multiple regression of the inner estimate on
// the block's indicators).
enum class OuterMode { A, B };

// A path model. Indicators are numbered in model order: the first construct's indicators,
// then the second's, and so on.
struct Model {
    std::vector<std::string> constructs;               // labels
    std::vector<std::vector<std::string>> indicators;  // names, per construct
    std::vector<OuterMode> modes;                      // per construct
    std::vector<std::pair<std::size_t, std::size_t>> paths;  // (from, to) construct indices

    std::size_t indicatorCount() const;
    // The model-order numbers of construct J's indicators.
    std::vector<std::size_t> block(std::size_t j) const;
    // The constructs with a path into J, in path order.
    std::vector<std::size_t> predictors(std::size_t j) const;
};

// The model of a model text (BLOCK and PATH lines, as tests/data/ecsi/model.txt), every block
// in mode A; an empty model when the file cannot be read.
Model readModelText(const std::string& path);

// The cases of a raw data file (a line of names, then the values of one case after another),
// one row per case with the model's indicators in model order.
Matrix readRawData(const std::string& path, const Model& model);

// Product-moment correlations (population moments) of the columns of DATA over the cases
// CASES (0-based row numbers; a case drawn twice counts twice).
Matrix correlations(const Matrix& data, const std::vector<std::size_t>& cases);
// Every case once.
Matrix correlations(const Matrix& data);

// The estimates of one fit.
struct Estimates {
    Vector weights;   // per indicator, on the standardised indicators: unit-variance scores
    Vector loadings;  // per indicator: its correlation with its construct's score
    Vector paths;     // per path of the model, OLS on the scores
    Vector rsquared;  // per construct; 0 for an exogenous one
    Matrix scoreCorrelations;  // Phi
    int cycles = 0;
    bool converged = false;
};

// PLS estimates of MODEL from the indicator correlations R. The iteration is Wold's: each
// cycle updates the blocks in order, each block from the latest scores of the others; it
// starts from equal weights and stops when the largest weight change falls below 1e-14, or
// when the change has not become smaller for 50 cycles (rounding noise; converged when it
// stalled below 1e-13). Each block's sign is then chosen so that its score correlates
// positively with the sum of its indicators (a positive sum of loadings).
//
// The engine prints its weights in this same scale under METRIC 1 (the default): weights on
// the standardised indicators with scores of unit variance (under METRIC 2 and 3 it prints
// them divided by the indicators' standard deviations, for the centred raw data). It applies
// no sign rule of its own but starts from each block's first indicator; on the ECSI data both
// reach the same solution, in the full sample and in every bootstrap and leave-one-out sample
// the tests use.
Estimates estimate(const Model& model, const Matrix& R, Scheme scheme);

// --- The criteria of the results export (docs/statistics.md) -------------------------------

inline constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();  // written NA

struct Reliability {
    double alpha = kUndefined, rhoA = kUndefined, rhoC = kUndefined, ave = kUndefined;
};
// Cronbach's alpha, rho_A, composite reliability and AVE of construct J; all NA for a mode B
// block, alpha and rho_A NA for a block of one indicator.
Reliability reliability(const Model& model, const Matrix& R, const Estimates& e, std::size_t j);

// Heterotrait-monotrait ratio of constructs A and B; NA for A == B or a block of fewer than
// two indicators.
double htmt(const Model& model, const Matrix& R, std::size_t a, std::size_t b);

// Indicator VIFs of construct J's block, [R_j^-1]_kk, in block order (empty for a block of
// one indicator).
Vector outerVif(const Model& model, const Matrix& R, std::size_t j);

// Inner VIF of predictor P of construct J: [Phi_P^-1]_kk over J's predictors.
double innerVif(const Model& model, const Estimates& e, std::size_t j, std::size_t p);

// R-squared of construct J regressed on the scores of the constructs PREDICTORS: r' Phi^-1 r.
double explainedVariance(const Estimates& e, std::size_t j, const std::vector<std::size_t>& predictors);

// Adjusted R-squared with N cases and K predictors.
double adjustedRSquared(double r2, std::size_t n, std::size_t k);

// Cohen's f-squared of the path FROM -> TO.
double effectSize(const Model& model, const Estimates& e, std::size_t from, std::size_t to);

// Effects between constructs: total[x][y] = sum over the chains from x to y of the products
// of their coefficients (B + B^2 + ...), indirect = total - direct; every entry NA in a model
// whose paths form a cycle.
struct Effects {
    Matrix direct, indirect, total;
};
Effects effects(const Model& model, const Vector& paths);

// The ordered pairs (x, y) joined by a chain of at least MIN_LENGTH paths, x then y in
// construct order.
std::vector<std::pair<std::size_t, std::size_t>> chainPairs(const Model& model, int minLength);

// The endogenous constructs (with at least one predictor), in construct order.
std::vector<std::size_t> endogenous(const Model& model);

// The unordered pairs (a < b) of constructs whose HTMT is defined.
std::vector<std::pair<std::size_t, std::size_t>> htmtPairs(const Model& model);

// --- Resampling ------------------------------------------------------------------------------

// The values of one fit that the bootstrap tables summarise, each in the row order of the
// functions above: paths, weights and loadings in model order, indirect effects over
// chainPairs(model, 2), total effects over chainPairs(model, 1), R-squared over
// endogenous(model), HTMT over htmtPairs(model).
struct FitValues {
    Vector paths, weights, loadings, indirect, total, rsquared, htmt;
};
FitValues fitValues(const Model& model, const Matrix& R, const Estimates& e);

// One sample: the 1-based case numbers it holds (a case drawn twice is listed twice).
using Sample = std::vector<std::size_t>;

// The leave-out samples of the BCa acceleration for N cases: each group of d consecutive
// cases left out in turn, d = 1 up to 1,000 cases, else ceil(n / g) with
// g = max(20, min(n, 1000000 / n)) groups; cases after the last full group are never left
// out.
std::vector<Sample> leaveOutSamples(std::size_t n);

// Construct-level sign changes of a sample fit against the full-sample fit FULL: a construct
// whose loadings are closer to the negated full-sample loadings (sum |L0 - L| > sum |L0 + L|)
// has its weights and loadings negated, and so has every path with exactly one end negated.
void alignConstructSigns(const Model& model, const Estimates& full, Estimates& sample);

// The full-sample fit, one fit per bootstrap sample (sign-aligned when CONSTRUCT_SIGNS) and
// one per leave-out sample, of MODEL on DATA.
struct Resampling {
    FitValues original;
    std::vector<FitValues> samples, leaveOut;
};
Resampling resample(const Model& model, const Matrix& data, Scheme scheme,
                    const std::vector<Sample>& samples, bool constructSigns);

// The bootstrap summary of one estimate.
struct BootstrapSummary {
    double original, mean, se, t, p, pctLo, pctHi, bcaLo, bcaHi;
};
// ORIGINAL the full-sample value, SAMPLES the bootstrap values, JACKKNIFE the leave-out
// values (empty: BCa bounds NA), intervals at LEVEL (0.95 for 95 %).
BootstrapSummary summarise(double original, const Vector& samples, const Vector& jackknife,
                           double level);

// The Hyndman-Fan type 7 quantile of the values X at probability P.
double quantile(Vector x, double p);
// The standard normal distribution function and its inverse (Newton's method on erfc, to the
// last bit or so).
double normalCdf(double x);
double normalQuantile(double p);

}  // namespace kestrova::reference
