// The PLS iteration: the dimension loop with deflation and closing matrices (PLSX3), the
// alternating iteration of one dimension (PLSX4) and its steps: inner weights (PLSWGI),
// inner estimate (PLSXI), outer weights (PLSXW), outer estimate (PLSXO), simple regression
// on an LV (PLSXJ), the blindfolding omission test (PLSXB), mean products (SSUM) and the
// estimation-metric matrices (PLSX6).
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/entry_monitor.h"
#include "engine/fortran_format.h"
#include "engine/matrix_kernels.h"
#include "engine/matrix_printer.h"
#include "engine/plsx.h"
#include "engine/statistics.h"

namespace kestrova::engine {

using fortran::putE;
using fortran::putI;

namespace {

// Centres the present values of Z and divides them by their population standard
// deviation when that is above TOLERANCE; returns the standard deviation. The moments take
// two passes, so that the location of Z does not change its deviation.
double standardise(double missing, std::span<double> z, double tolerance)
{
    double n = 0, sum = 0;
    for (double v : z) {
        if (v == missing)
            continue;
        n += 1;
        sum += v;
    }
    // Without a present value Z stays untouched, and the returned 0 makes PLSXO and PLSXI report
    // an error.
    if (n == 0)
        return 0.0;
    const double first = sum / n;
    double deviations = 0, squares = 0;
    for (double v : z) {
        if (v == missing)
            continue;
        // In exact arithmetic this sum is zero. What is left is the rounding error of the first
        // mean, which then corrects both the mean and the variance.
        deviations += v - first;
        squares += (v - first) * (v - first);
    }
    const double mean = first + deviations / n;
    const double var = (squares - deviations * deviations / n) / n;
    const double sd = var > 0.0 ? std::sqrt(var) : 0.0;
    for (double& v : z) {
        if (v == missing)
            continue;
        // Centring takes place even when the deviation is too small to divide by, so a constant
        // column ends near zero.
        v -= mean;
        if (sd > tolerance)
            v /= sd;
    }
    // The deviation before scaling is returned, because PLSXO divides the outer weights by the
    // same value.
    return sd;
}

// The columns of the MVs of block J from its first MV on.
std::span<double> blockColumns(PlsxRun& run, std::int32_t j)
{
    // The span runs on to the end of the data, not to the end of the block, so callers bound their
    // loops with the block's MV count.
    const auto first = static_cast<std::size_t>(run.block(j, kBlockFirst) - 1);
    return run.data.subspan(first * static_cast<std::size_t>(run.par.ncases));
}

// The outer weights of block J, from its first MV on.
std::span<double> blockWeights(PlsxRun& run, std::int32_t j)
{
    // This relies on the weights being the first column of mvStats, as stopCriteria and PLSX6 also
    // do.
    return run.mvStats.subspan(static_cast<std::size_t>(run.block(j, kBlockFirst) - 1),
                               static_cast<std::size_t>(run.par.nmvtot - run.block(j, kBlockFirst) + 1));
}

// Whether MODE computes the LV from another LV (lag, square, cube, arc tangent, dichotomy).
bool isTransformed(std::int32_t mode)
{
    // Modes 0 to 3 have their weights estimated. Mode 4 is in neither range: PLSX4 skips its
    // weight step, and PLSXO still forms it as a weighted sum of its MVs.
    return mode >= 5 && mode <= 9;
}

// The cycle line of the iteration listing at cycle level 2.
void cycleLine(Engine& e, std::int32_t cycle, const double (&cr)[5])
{
    std::string line = " ";
    putI(line, cycle, 4);
    for (double v : cr)
        putE(line, v, 12, 4);
    e.list(line);
}

// The stop criteria after a cycle: CR1 from the weight changes, CR2 to CR5 as changes
// from the previous cycle; returns the number of weights stored in the previous-weight list.
std::int32_t stopCriteria(Engine& e, PlsxRun& run, double (&cr)[5], double (&previous)[4])
{
    const PlsxParameters& p = run.par;
    const auto nmv = static_cast<std::size_t>(p.nmvtot);
    const std::span<double> weights = run.mvStats.first(nmv);
    // The previous weights live in the kMvPrinted column during the iteration; PLSX4 loads it with
    // the starting weights, and PLSX5 later reuses it for the printed weights.
    const std::span<double> saved = run.mvStats.subspan((kMvPrinted - 1) * nmv, nmv);
    std::int32_t k = 0;
    cr[0] = 0.0;
    // The weights are passed as their own selector, so zero weights are neither compared nor
    // stored.
    PLSPRC(e, weights, weights, 1, p.nmvtot, saved, k, cr[0]);
    double rsq = 0.0;
    for (std::int32_t j = 1; j <= p.nblocs; ++j)
        rsq += std::fabs(run.lv(j, kLvRsq));
    const double now[4] = {
        rsq / p.nblocs,
        FRMS(run.r, p.nblocs, p.nblocs, 2),
        FRMS(run.r, p.nblocs, p.nblocs, 4),
        FRMS(run.mvStats.first(std::min(run.mvStats.size(), static_cast<std::size_t>(p.nblocs))),
             std::min(p.nblocs, static_cast<std::int32_t>(run.mvStats.size())), 1, 1),
    };
    // PREVIOUS starts at zero, so in the first cycle these four values are the quantities
    // themselves and not changes. They are listed, while the decision to stop rests on cr[0].
    for (std::size_t c = 0; c < 4; ++c) {
        cr[c + 1] = now[c] - previous[c];
        previous[c] = now[c];
    }
    return k;
}

// Deflates the data after dimension DIM; false when a block has run out of MVs.
bool deflate(Engine& e, PlsxRun& run, std::int32_t dim)
{
    const double missing = e.cm.missingCode;
    const std::int32_t n = run.par.ncases;
    for (std::int32_t j = 1; j <= run.par.nblocs; ++j) {
        const std::int32_t mode = run.block(j, kBlockMode);
        if (mode < 0 || mode > 3)
            continue;
        std::int32_t& used = run.block(j, kBlockUsed);
        // Removing its own score lowers the rank of a block by one, and the covariance matrix
        // inverted in PLSXW needs full rank, so an inward block gives up one MV per dimension.
        if (mode == 1)
            --used;
        // Returning false ends the dimension loop in PLSX3 but still leads to the closing
        // matrices. Blocks with a lower number have been deflated by then.
        if (used <= 0)
            return false;
        const std::int32_t first = run.block(j, kBlockFirst);
        const std::int32_t last = run.block(j, kBlockLast);
        // The next dimension starts again from unit weights. A block of MVs 4 to 6 whose used
        // count falls from 3 to 2 gets weights 1, 1 and 0.
        for (std::int32_t i = first; i < first + used; ++i)
            run.mv(i, kMvWeight) = 1.0;
        // An inward block drops its last used MV from its LV; the weight after the block
        // belongs to another block and is left alone.
        if (first + used <= last)
            run.mv(first + used, kMvWeight) = 0.0;
        const std::int32_t code = run.block(j, kBlockDeflation);
        if (code == 0)
            continue;
        std::span<double> p = run.scoreColumn(dim, j);
        // Code 1 removes the LV's own score. Higher codes remove the standardised prediction of
        // the LV from its predictors, formed with row J of the path coefficients.
        if (code >= 2) {
            PLSXI(e, run, j, run.b, run.scoreBlock(dim), run.inner);
            p = run.inner;
        }
        // All MVs of the block are deflated, also those no longer used, since PLSXJ still computes
        // loadings for them.
        for (std::int32_t k = first; k <= last; ++k) {
            const std::span<double> x = run.dataColumn(k);
            double factor = run.mv(k, kMvLoadingCopy);
            // Code 2 keeps the loading on the LV as factor, while code 3 takes the covariance with
            // the prediction. As the prediction has unit variance, that covariance is the
            // regression slope.
            if (code == 3) {
                double cov = 0, r = 0, a = 0, b = 0;
                SREG(e, x, p, n, cov, r, a, b);
                factor = cov;
            }
            for (std::int32_t c = 1; c <= n; ++c) {
                double& v = at(x, c);
                const double pc = at(p, c);
                // A cell changes when both values are present; missing cells keep their code,
                // which later steps recognise by exact equality.
                if (v != missing && pc != missing)
                    v -= factor * pc;
            }
        }
    }
    return true;
}

// Column C of the closing matrices: the data columns, then the LV scores of all dimensions.
std::span<double> closingColumn(PlsxRun& run, std::int32_t c)
{
    if (c <= run.par.nmvtot)
        return run.dataColumn(c);
    // The scores lie dimension after dimension with NBLOCS columns each. With 10 MVs and 4 LVs,
    // closing column 15 is the fifth score column, LV 1 of dimension 2.
    const auto n = static_cast<std::size_t>(run.par.ncases);
    return run.scores.subspan(static_cast<std::size_t>(c - run.par.nmvtot - 1) * n, n);
}

// Packed covariances of closing columns FIRST..FIRST+COUNT-1 into RUN.closing.
void closingCovariances(Engine& e, PlsxRun& run, std::int32_t first, std::int32_t count)
{
    // The lower triangle is stored row by row, so RUN.closing needs COUNT * (COUNT + 1) / 2
    // places. Each call overwrites the preceding matrix.
    std::int32_t pos = 0;
    for (std::int32_t j = 0; j < count; ++j) {
        for (std::int32_t k = 0; k <= j; ++k) {
            double cov = 0, r = 0, a = 0, b = 0;
            SREG(e, closingColumn(run, first + j), closingColumn(run, first + k),
                 run.par.ncases, cov, r, a, b);
            at(run.closing, ++pos) = cov;
        }
    }
}

// The closing matrices after the last dimension.
void closingMatrices(Engine& e, PlsxRun& run)
{
    const PlsxParameters& p = run.par;
    const std::int32_t results = p.resultsLevel;
    if (results == 1)
        return;
    for (std::int32_t i = 1; i <= p.nmvtot; ++i) {
        // A name takes two words, hence the pairs 2 * i - 1 and 2 * i. The order must match
        // closingColumn, or the labels would move off their columns.
        at(run.closingNames, 2 * i - 1) = at(run.mvNames, 2 * i - 1);
        at(run.closingNames, 2 * i) = at(run.mvNames, 2 * i);
    }
    for (std::int32_t d = 0; d < p.ndim; ++d) {
        for (std::int32_t j = 1; j <= p.nblocs; ++j) {
            const std::int32_t c = p.nmvtot + d * p.nblocs + j;
            at(run.closingNames, 2 * c - 1) = at(run.lvNames, 2 * j - 1);
            at(run.closingNames, 2 * c) = at(run.lvNames, 2 * j);
        }
    }
    const std::int32_t lvs = p.nblocs * p.ndim;
    const std::span<const Word> lvNames =
        std::span<const Word>(run.closingNames).subspan(2 * static_cast<std::size_t>(p.nmvtot));
    // The closing matrices are printed and nothing else reads them, so a level that does
    // not print one does not compute it.
    if (p.ndim > 1 && results >= 2) {
        // PLSXO leaves scores of unit variance, so their covariances can be printed as
        // correlations.
        closingCovariances(e, run, p.nmvtot + 1, lvs);
        MPRINN(e, run.closing, lvs, lvs, lvNames, lvNames, 3, 7, "R  .. LV-Correlation matrix ");
    }
    const std::int32_t all = p.nmvtot + lvs;
    if (results >= 5) {
        // deflate also runs after the last dimension, so the data columns hold residuals by now.
        closingCovariances(e, run, 1, all);
        MPRINN(e, run.closing, all, all, run.closingNames, run.closingNames, 3, 9,
               "Theta  .. Outer residual covariance ");
    }
}

}  // namespace

// Each dimension is estimated, printed and recorded before deflate changes the data for the next
// one. An error or a failed blindfolding returns without the closing matrices; a block that runs
// out of MVs merely ends the loop.
void PLSX3(Engine& e, PlsxRun& run)
{
    const PlsxParameters& p = run.par;
    PLSXDP(e, run);
    for (std::int32_t dim = 1; dim <= p.ndim; ++dim) {
        if (p.resultsLevel >= 2) {
            e.list("1" + std::string(e.cm.title.data(), e.cm.title.size()));
        } else {
            e.list("");
            e.list("");
        }
        std::string header = "0Dimension No.";
        putI(header, dim, 3);
        e.list(header);
        // Sample 0 switches off the omission test in PLSXB, so the regular estimates use every
        // present cell.
        run.blindSample = 0;
        // A copy per dimension, because PLSX4 sets the level to 5 when the iteration fails.
        std::int32_t results = p.resultsLevel;
        const std::int32_t cycles = PLSX4(e, run, dim, p.cycleLevel, results);
        RUN4(e);
        PLSX5(e, run, dim, results);
        KELVO_CALLER(e, run, dim);
        if (e.estimatesReceiver)
            recordDimension(e, run, dim, cycles);
        // The test comes after the tables and the recording, so a dimension that failed is still
        // listed and handed over before the run stops.
        if (e.cm.errorNumber != 0)
            return;
        if (p.blind != 0 && !PLSXBF(e, run, dim))
            return;
        if (p.blind != 0 && e.estimatesReceiver)
            recordBlindfold(e, run);
        if (!deflate(e, run, dim))
            break;
    }
    closingMatrices(e, run);
}

// Returns the number of cycles run and leaves the outcome in run.converged. After an error RESULTS
// is 5, run.converged is false and the loadings of this dimension are not computed.
std::int32_t PLSX4(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t level,
                   std::int32_t& results)
{
    CommonArea& cm = e.cm;
    const PlsxParameters& p = run.par;
    const std::int32_t nb = p.nblocs;
    if (results >= 7)
        MPRINN(e, run.data, p.ncases, p.nmvtot, run.caseNames, run.mvNames, 0, 10,
               "Y  .. Rescaled data matrix, as analysed ");

    // PLSX5 adds to the LV columns, so they have to be zero at the start of every dimension.
    std::fill(run.lvStats.begin(), run.lvStats.end(), 0.0);
    double cr[5] = {0, 0, 0, 0, 0};
    double previous[4] = {0, 0, 0, 0};
    for (std::int32_t i = 1; i <= p.nmvtot; ++i)
        run.mv(i, kMvPrinted) = run.mv(i, kMvWeight);

    // Starting values: each LV is its first MV; then one outer estimate of all blocks, swept
    // once more when a transformed LV refers to an LV that comes after it.
    bool forwardReference = false;
    for (std::int32_t j = 1; j <= nb; ++j) {
        const std::int32_t first = run.block(j, kBlockFirst);
        if (run.block(j, kBlockUsed) > 0 && first >= 1 && first <= p.nmvtot) {
            const std::span<double> column = run.dataColumn(first);
            std::copy(column.begin(), column.end(), run.scoreColumn(dim, j).begin());
        }
        // The negated count is the number of the source LV: LV 2 as the square of LV 4 holds -4,
        // and 4 > 2 asks for the second sweep. In the first sweep it reads the starting scores of
        // LV 4.
        forwardReference = forwardReference ||
                           (isTransformed(run.block(j, kBlockMode)) && -run.block(j, kBlockMvCount) > j);
    }
    const std::span<double> rsq = run.lvStats.subspan((kLvRsq - 1) * static_cast<std::size_t>(nb),
                                                      static_cast<std::size_t>(nb));
    PLSXO(e, run, dim, 1, nb);
    if (forwardReference)
        PLSXO(e, run, dim, 1, nb);
    // The inner weights of scheme 1 read the path coefficients, so a first set must exist before
    // cycle 1.
    PLSPAT(e, run.r, run.d, run.b, rsq, run.work, nb, 1, nb);

    if (level == 2) {
        e.list("0Partial Least-Squares Parameter Estimation");
        e.list("0Change of Stop Criteria during Iteration");
        e.list("0Cycle No.    CR1         CR2         CR3         CR4         CR5");
        e.list("");
    }
    std::int32_t cycle = 0;
    run.converged = false;
    for (;;) {
        ++cycle;
        RUN3(e, cycle);
        // The blocks are updated in turn, so a later block already works with the new scores and
        // correlations of the earlier ones in the same cycle. Transformed LVs skip the weight
        // steps and are recomputed from their source.
        for (std::int32_t j = 1; j <= nb; ++j) {
            const std::int32_t mode = run.block(j, kBlockMode);
            if (mode >= 0 && mode <= 3) {
                PLSWGI(e, run, j, j);
                PLSXI(e, run, j, run.e, run.scoreBlock(dim), run.inner);
                if (cm.errorNumber == 0)
                    PLSXW(e, run, j, cycle);
            }
            if (cm.errorNumber == 0)
                PLSXO(e, run, dim, j, j);
            if (cm.errorNumber == 0)
                PLSPAT(e, run.r, run.d, run.b, rsq, run.work, nb, j, j);
            if (cm.errorNumber != 0) {
                std::string line = "0Error in iteration Cylce";
                putI(line, cycle, 4);
                line += ", Block";
                putI(line, j, 4);
                e.list(line);
                results = 5;
                return cycle;
            }
        }
        const std::int32_t stored = stopCriteria(e, run, cr, previous);
        if (level == 2) {
            cycleLine(e, cycle, cr);
        } else if (level >= 3) {
            std::string line = "0Iteration No.";
            putI(line, cycle, 4);
            e.list(line + "          Change in Stop Criteria");
            line = " ";
            for (double v : cr)
                putE(line, v, 12, 4);
            e.list(line);
            if (level == 3)
                printVector(e, "Estimates of Weights",
                            run.mvStats.subspan((kMvPrinted - 1) * static_cast<std::size_t>(p.nmvtot),
                                                static_cast<std::size_t>(stored)));
            else
                PLSX6(e, run, level);
        }
        // The test stands at the end of the loop, so at least one cycle runs whatever NITER is.
        run.converged = cr[0] < p.accuracy;
        if (cycle >= p.niter || run.converged)
            break;
    }

    for (std::int32_t j = 1; j <= nb; ++j) {
        const std::int32_t mode = run.block(j, kBlockMode);
        const std::int32_t count = run.block(j, kBlockLast) - run.block(j, kBlockFirst) + 1;
        if (mode < 0 || mode > 3 || count <= 0)
            continue;
        // The loadings come from the final scores and cover all MVs of the block, including those
        // an inward block no longer uses for its LV.
        PLSXJ(e, run, blockColumns(run, j), count, run.scoreColumn(dim, j),
              run.mvStats.subspan((kMvLoading - 1) * static_cast<std::size_t>(p.nmvtot) +
                                  static_cast<std::size_t>(run.block(j, kBlockFirst) - 1)),
              j);
    }

    if (results >= 2) {
        if (level > 2)
            e.list("1Final Results");
        std::string line;
        if (cycle < p.niter) {
            line = "0Convergence at Iteration Cycle No.";
        } else {
            line = "0No Convergence until Iteration Cycle No.";
            cm.moduleFailed = 1;
        }
        putI(line, cycle, 4);
        // A negative level replaces these lines by a short closing line and the PLSX6 listing,
        // from a size of 4 upwards.
        e.list(line);
    } else if (results < 0 && -results > 3) {
        std::string line = " End of Iteration at Cycle No.";
        putI(line, cycle, 4);
        e.list(line);
        PLSX6(e, run, -results);
    }
    return cycle;
}

// Fills row J of E with the weights that combine neighbouring LVs into the inner estimate. Scheme
// 2 takes the signs of the correlations, the others the correlations themselves, except that
// scheme 1 gives predictors their path coefficient. For r = -0.4 the weight is -1 in scheme 2 and
// -0.4 by correlation.
void PLSWGI(Engine& e, PlsxRun& run, std::int32_t j1, std::int32_t j2)
{
    const double tolerance = e.cm.zeroTolerance;
    const std::int32_t nb = run.par.nblocs;
    const std::int32_t scheme = run.par.iwght;
    const auto sign = [](double r) { return r >= 0.0 ? 1.0 : -1.0; };
    for (std::int32_t j = j1; j <= j2; ++j) {
        double sum = 0.0;
        for (std::int32_t i = 1; i <= nb; ++i) {
            const double r = run.R(j, i);
            double a = 0.0, b = 0.0;
            // D(j, i) marks LV i as a predictor of LV j and D(i, j) as a successor. When both are
            // set, the two contributions add up.
            if (std::fabs(run.D(j, i)) >= tolerance)
                a = scheme == 1 ? run.B(j, i) : (scheme == 2 ? sign(r) : r);
            if (std::fabs(run.D(i, j)) >= tolerance)
                b = scheme == 2 ? sign(r) : r;
            run.E(j, i) = i == j ? 0.0 : a + b;
            sum += run.E(j, i);
        }
        // An LV without neighbours has a row sum of zero and becomes its own inner estimate.
        if (nb == 1 || std::fabs(sum) < tolerance)
            run.E(j, j) = 1.0;
        // The variance of the weighted sum, since R holds the correlations of unit-variance
        // scores. Two neighbours with weight 1 and correlation 0.5 give 1 + 1 + 2 * 0.5 = 3, so
        // both weights become 0.577. A value that is not positive has no usable root and stops the
        // iteration.
        double v = 0.0;
        for (std::int32_t i = 1; i <= nb; ++i)
            for (std::int32_t k = 1; k <= nb; ++k)
                v += run.E(j, i) * run.R(i, k) * run.E(j, k);
        if (v <= 0.0) {
            e.cm.errorNumber = 611;
            return;
        }
        const double scale = std::sqrt(v);
        for (std::int32_t i = 1; i <= nb; ++i)
            run.E(j, i) /= scale;
    }
}

// Also serves deflate, which passes path coefficients instead of inner weights. Either matrix is
// read along row J: with 3 LVs and J = 2 the elements are 2, 5 and 8.
void PLSXI(Engine& e, PlsxRun& run, std::int32_t j, std::span<double> w,
           std::span<double> scores, std::span<double> z)
{
    const double missing = e.cm.missingCode;
    const std::int32_t n = run.par.ncases;
    const std::int32_t nb = run.par.nblocs;
    for (std::int32_t c = 1; c <= n; ++c) {
        double sum = 0.0;
        bool present = false;
        // A case with some scores missing is summed over the rest without rescaling; it is missing
        // itself when no score is present.
        for (std::int32_t i = 1; i <= nb; ++i) {
            const double s = at(scores, (i - 1) * n + c);
            if (s == missing)
                continue;
            sum += at(w, (i - 1) * nb + j) * s;
            present = true;
        }
        at(z, c) = present ? sum : missing;
    }
    const double sd = standardise(missing, z.first(static_cast<std::size_t>(n)), e.cm.zeroTolerance);
    if (sd < e.cm.zeroTolerance)
        e.cm.errorNumber = 611;
}

// Expects the standardised inner estimate in run.inner, as left by PLSXI. The new weights are not
// yet scaled; PLSXO does that once it knows the deviation of the score.
void PLSXW(Engine& e, PlsxRun& run, std::int32_t j, std::int32_t cycle)
{
    CommonArea& cm = e.cm;
    const std::int32_t n = run.par.ncases;
    const std::int32_t first = run.block(j, kBlockFirst);
    const std::int32_t used = run.block(j, kBlockUsed);
    const std::int32_t mode = run.block(j, kBlockMode);
    const std::span<double> weights = blockWeights(run, j);
    const std::span<double> x = blockColumns(run, j);
    const auto column = [&](std::int32_t k) {
        return x.subspan(static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(n),
                         static_cast<std::size_t>(n));
    };
    at(weights, 1) = 1.0;
    if (mode == 0 || mode == 2) {
        // The inner estimate has unit variance, so these slopes are in effect the covariances of
        // the MVs with it. Mode 2 keeps their signs and counts a zero as positive.
        PLSXJ(e, run, x, used, run.inner, weights, j);
        if (mode == 2)
            for (std::int32_t k = 1; k <= used; ++k)
                at(weights, k) = at(weights, k) < 0.0 ? -1.0 : 1.0;
    } else if (mode == 1) {
        const std::span<double> s = run.packed.subspan(
            static_cast<std::size_t>(run.block(j, kBlockPacked) - 1),
            static_cast<std::size_t>(used * (used + 1) / 2));
        // The data do not change within a dimension, so the inverse is formed in cycle 1 and
        // reused afterwards. The block's part of run.packed must therefore stay untouched between
        // cycles.
        if (cycle == 1) {
            for (std::int32_t k = 1; k <= used; ++k)
                for (std::int32_t l = 1; l <= k; ++l)
                    at(s, INDEX3(k, l)) = SSUM(e, column(k), column(l), n);
            double logdet = 0.0;
            std::int32_t status = 0;
            INVP(s, used, cm.inversionTolerance, 0, logdet, status);
            if (status == 940 || status == 941) {
                std::string line = "0   +++ Warning +++     Latent Variable No.";
                putI(line, j, 3);
                e.list("");
                e.list(line);
                e.list(" The covariance of indicators is not positive definite.");
                cm.errorNumber = 612;
                return;
            }
        }
        // The covariances of the inner estimate with the MVs, in the front of the storage.
        const std::span<double> c = run.packed.subspan(static_cast<std::size_t>(first - 1));
        for (std::int32_t k = 1; k <= used; ++k)
            at(c, k) = SSUM(e, run.inner, column(k), n);
        // Multiple regression: the inverse covariances times the covariances with the inner
        // estimate. For a single MV of variance 4 and covariance 0.8 the weight is 0.25 * 0.8 =
        // 0.2.
        for (std::int32_t k = 1; k <= used; ++k) {
            double w = 0.0;
            for (std::int32_t l = 1; l <= used; ++l)
                w += at(s, INDEX3(k, l)) * at(c, l);
            at(weights, k) = w;
        }
    }
}

// Recomputes the scores of the blocks FROM to TO with the current weights, standardises them and
// refreshes their correlations. A block without variance ends the sweep at once, leaving the
// blocks after it as they were.
void PLSXO(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t from, std::int32_t to)
{
    CommonArea& cm = e.cm;
    const double missing = cm.missingCode;
    const std::int32_t n = run.par.ncases;
    for (std::int32_t j = from; j <= to; ++j) {
        const std::span<double> z = run.scoreColumn(dim, j);
        const std::int32_t mode = run.block(j, kBlockMode);
        const std::int32_t first = run.block(j, kBlockFirst);
        const std::int32_t last = run.block(j, kBlockLast);
        if (isTransformed(mode)) {
            const std::span<double> source = run.scoreColumn(dim, -run.block(j, kBlockMvCount));
            if (mode == 5) {
                // Backwards, so that an LV lagged on itself reads its old scores.
                for (std::int32_t c = n; c >= 2; --c)
                    at(z, c) = at(source, c - 1);
                at(z, 1) = missing;
            } else {
                for (std::int32_t c = 1; c <= n; ++c) {
                    const double s = at(source, c);
                    double v = missing;
                    // A missing source value stays missing under every transformation.
                    if (s != missing) {
                        if (mode == 6)
                            v = s * s;
                        else if (mode == 7)
                            v = s * s * s;
                        else if (mode == 8)
                            v = std::atan(s);
                        else
                            v = s > 0.0 ? 1.0 : -1.0;
                    }
                    at(z, c) = v;
                }
            }
        } else {
            const std::span<double> x = blockColumns(run, j);
            const std::span<double> weights = blockWeights(run, j);
            for (std::int32_t c = 1; c <= n; ++c) {
                double sum = 0.0;
                bool present = false;
                // The loop covers the whole block; MVs dropped by deflate add nothing because
                // their weight is 0. An omitted blindfolding cell is treated like a missing one.
                for (std::int32_t k = 1; k <= last - first + 1; ++k) {
                    const double v = at(x, (k - 1) * n + c);
                    if (v == missing || PLSXB(run, c, j, k))
                        continue;
                    sum += at(weights, k) * v;
                    present = true;
                }
                at(z, c) = present ? sum : missing;
            }
        }
        const double sd = standardise(missing, z, cm.zeroTolerance);
        if (sd <= cm.zeroTolerance) {
            std::string line = "0   +++ Error +++   Latent Variable No.";
            putI(line, j, 3);
            e.list(line + " has zero variance.");
            e.list("");
            cm.errorNumber = 612;
            return;
        }
        // The weights take the same scaling as the score: a deviation of 2 turns weight 1 into
        // 0.5. Transformed LVs have a negative count and no weights to scale.
        if (run.block(j, kBlockMvCount) > 0)
            for (std::int32_t i = first; i <= last; ++i)
                run.mv(i, kMvWeight) /= sd;
        // Correlations with LVs of a higher number are refreshed when those LVs have their turn,
        // so R is consistent again after a full sweep.
        for (std::int32_t i = 1; i <= j; ++i)
            SREG2(e, z, run.scoreColumn(dim, i), n, run.R(j, i));
    }
}

// Gives the slope of each MV column on Z. PLSXW uses it for outward weights and PLSX4 for
// loadings; J is passed on for the omission test.
void PLSXJ(Engine& e, PlsxRun& run, std::span<const double> x, std::int32_t count,
           std::span<const double> z, std::span<double> out, std::int32_t j)
{
    const double missing = e.cm.missingCode;
    const std::int32_t n = run.par.ncases;
    for (std::int32_t k = 1; k <= count; ++k) {
        double m = 0, sx = 0, sz = 0, szz = 0, sxz = 0;
        for (std::int32_t c = 1; c <= n; ++c) {
            const double xv = at(x, (k - 1) * n + c);
            const double zv = at(z, c);
            if (xv == missing || zv == missing || PLSXB(run, c, j, k))
                continue;
            m += 1;
            sx += xv;
            sz += zv;
            szz += zv * zv;
            sxz += xv * zv;
        }
        double slope = 0.0;
        if (m > 0) {
            // Means and variance are taken over the pairs present for this MV, so Z need not be
            // standardised among them. Z = -1, 1 with X = 1, 5 gives covariance 2, variance 1 and
            // slope 2. Without pairs or variance the slope is 0.
            const double var = szz / m - (sz / m) * (sz / m);
            if (var > 0.0)
                slope = (sxz / m - (sx / m) * (sz / m)) / var;
        }
        at(out, k) = slope;
    }
}

bool PLSXB(const PlsxRun& run, std::int32_t c, std::int32_t j, std::int32_t k)
{
    if (run.blindSample == 0 || j != run.blindBlock || run.par.blindo <= 1)
        return false;
    // Numbers the cells of the block column by column and omits every BLINDO-th. With 10 cases,
    // distance 7 and sample 1, case 7 of the first MV and case 4 of the second are left out. Over
    // samples 1 to BLINDO each cell is omitted exactly once.
    return ((k - 1) * run.par.ncases + c + run.blindSample - 1) % run.par.blindo == 0;
}

double SSUM(Engine& e, std::span<const double> x, std::span<const double> y, std::int32_t n)
{
    const double missing = e.cm.missingCode;
    double sum = 0.0, count = 0.0;
    for (std::int32_t c = 1; c <= n; ++c) {
        const double xv = at(x, c);
        const double yv = at(y, c);
        if (xv == missing || yv == missing)
            continue;
        sum += xv * yv;
        count += 1;
    }
    // No mean is taken out, so the result is a covariance when at least one column is centred over
    // the pairs used. Without a pair it is 0.
    return count > 0 ? sum / count : 0.0;
}

void PLSX6(Engine& e, PlsxRun& run, std::int32_t level)
{
    // The sign of the level is ignored. The thresholds build on each other: 4 lists the
    // correlations, 5 adds the weights, 6 the loadings and 7 the R-squared values and path
    // coefficients.
    const std::int32_t v = std::abs(level);
    const auto nb = static_cast<std::size_t>(run.par.nblocs);
    const auto nmv = static_cast<std::size_t>(run.par.nmvtot);
    if (v >= 7) {
        printVector(e, "Squared Multiple Correlations ", run.lvStats.subspan((kLvRsq - 1) * nb, nb));
        printVector(e, "Path Coefficients             ", run.b);
    }
    if (v >= 4)
        printVector(e, "R - LV-Correlation            ", run.r);
    if (v >= 5)
        printVector(e, "Weights (Estimation metric)   ", run.mvStats.first(nmv));
    if (v >= 6)
        printVector(e, "Loadings (Estimation metric)  ", run.mvStats.subspan((kMvLoading - 1) * nmv, nmv));
}

}  // namespace kestrova::engine
