// Blindfolding and jackknifing of one block: the samples of a dimension (PLSXBF), the
// accumulation of one sample (PLSX8) and the totals and tables after the samples (PLSX9).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/entry_monitor.h"
#include "engine/fortran_format.h"
#include "engine/matrix_printer.h"
#include "engine/plsx.h"
#include "engine/utilities.h"

namespace kestrova::engine {

using fortran::putF;
using fortran::putI;

namespace {

std::int32_t blindBlock(const PlsxRun& run)
{
    return std::abs(run.par.blind);
}

// MVs of the blindfolded block.
std::int32_t blindMvCount(PlsxRun& run)
{
    const std::int32_t b = blindBlock(run);
    return run.block(b, kBlockLast) - run.block(b, kBlockFirst) + 1;
}

// A line of LABEL and VALUE in F8.4, as in the sample and total blocks.
std::string sumLine(std::string_view label, double value)
{
    std::string line = " ";
    line += label;
    putF(line, value, 8, 4);
    return line;
}

// Mean and deviation over COUNT values from their SUM and SUM_SQ: the square root of the
// variance when it is at least TOLERANCE, otherwise the variance itself.
std::pair<double, double> meanAndDeviation(double sum, double sumSq, double count, double tolerance)
{
    const double mean = sum / count;
    const double variance = sumSq / count - mean * mean;
    return {mean, variance >= tolerance ? std::sqrt(variance) : variance};
}

// The samples of the current dimension; false when one failed.
bool runSamples(Engine& e, PlsxRun& run)
{
    const PlsxParameters& p = run.par;
    const std::int32_t b = blindBlock(run);
    const std::int32_t spare = p.ndim + 1;
    for (std::int32_t r = 1; r <= p.blindo; ++r) {
        if (p.blindfoldLevel >= 3) {
            std::string line = "0Jack-Knife Sample No.";
            putI(line, r, 3);
            e.list(line);
        }
        for (std::int32_t i = 1; i <= p.nmvtot; ++i)
            run.mv(i, kMvWeight) = run.mv(i, kMvWeightCopy);
        run.blindSample = r;
        std::int32_t results = -p.blindfoldLevel;
        PLSX4(e, run, spare, 0, results);
        if (e.cm.errorNumber != 0)
            return false;
        if (p.blind > 0) {
            // The redundancy prediction of LV b from its predictors' sample scores. A block
            // without predictors has no prediction: error 611 ends the run at once.
            PLSXI(e, run, b, run.b, run.scoreBlock(spare),
                  run.caseTable.first(static_cast<std::size_t>(p.ncases)));
            if (e.cm.errorNumber != 0)
                return false;
        }
        PLSX8(e, run, r);
    }
    return true;
}

}  // namespace

bool PLSXBF(Engine& e, PlsxRun& run, std::int32_t dim)
{
    const PlsxParameters& p = run.par;
    const std::int32_t b = blindBlock(run);
    if (p.blindfoldLevel >= 2) {
        e.list("1" + std::string(e.cm.title.data(), e.cm.title.size()));
        std::string line = "0Blindfolding Relevance Measures for Dimension";
        putI(line, dim, 2);
        e.list(line);
        e.list("");
    }
    run.blindBlock = b;
    std::string line = p.blind > 0 ? "0Crossvalidated Redundancy for Block" : "0Crossvalidated Communality for Block";
    putI(line, b, p.blind > 0 ? 4 : 3);
    e.list(line + " - " + nameOf(run.lvNames, b));
    if (p.blindfoldLevel == 2) {
        e.list(rule('=', 50));
        e.list(" Sample  E= Predict.Error  O= Observations    1-E/O");
        e.list("  No.      Sum of Squares   Sum of Squares");
        e.list(rule('-', 50));
    }
    run.blindTotals = BlindTotals{};
    std::fill(run.blindTable.begin(), run.blindTable.end(), 0.0);
    std::fill(run.caseTable.begin() + p.ncases, run.caseTable.end(), 0.0);

    // The samples work on their own path coefficients; the dimension's stay for deflation.
    std::swap(run.b, run.sampleB);
    const bool done = runSamples(e, run);
    std::swap(run.b, run.sampleB);
    run.blindSample = 0;
    // The dimension's final weights and loadings again, for the deflation that follows.
    for (std::int32_t i = 1; i <= p.nmvtot; ++i) {
        run.mv(i, kMvWeight) = run.mv(i, kMvWeightCopy);
        run.mv(i, kMvLoading) = run.mv(i, kMvLoadingCopy);
    }
    if (done)
        PLSX9(e, run);
    return done;
}

void PLSX8(Engine& e, PlsxRun& run, std::int32_t sample)
{
    const PlsxParameters& p = run.par;
    const double missing = e.cm.missingCode;
    const std::int32_t b = blindBlock(run);
    const std::int32_t spare = p.ndim + 1;
    for (std::int32_t i = 1; i <= p.nblocs; ++i) {
        const double path = run.B(b, i);
        const double r = run.R(b, i);
        run.blindCell(i, kBlindPath) += path;
        run.blindCell(i, kBlindPathSq) += path * path;
        run.blindCell(i, kBlindCorrelation) += r;
        run.blindCell(i, kBlindCorrelationSq) += r * r;
    }
    double sampleError = 0.0, sampleObserved = 0.0;
    const std::span<const double> scores = run.scoreColumn(spare, b);
    const std::int32_t first = run.block(b, kBlockFirst);
    for (std::int32_t k = 1; k <= blindMvCount(run); ++k) {
        const std::int32_t mv = first + k - 1;
        const double weight = run.mv(mv, kMvWeight);
        const double loading = run.mv(mv, kMvLoading);
        run.blindCell(k, kBlindWeight) += weight;
        run.blindCell(k, kBlindWeightSq) += weight * weight;
        run.blindCell(k, kBlindLoading) += loading;
        run.blindCell(k, kBlindLoadingSq) += loading * loading;
        const std::span<const double> x = run.dataColumn(mv);
        for (std::int32_t c = 1; c <= p.ncases; ++c) {
            const double value = at(x, c);
            if (value == missing || !PLSXB(run, c, b, k))
                continue;
            const double predicted = p.blind > 0 ? run.caseCell(c, kCasePredicted) : at(scores, c);
            if (predicted == missing)
                continue;
            const double error = (value - predicted * loading) * (value - predicted * loading);
            const double observed = value * value;
            sampleError += error;
            sampleObserved += observed;
            run.blindCell(k, kBlindError) += error;
            run.blindCell(k, kBlindObserved) += observed;
            run.caseCell(c, kCaseError) += error;
            run.caseCell(c, kCaseObserved) += observed;
            run.caseCell(c, kCaseScore) += predicted;
            run.caseCell(c, kCaseScoreSq) += predicted * predicted;
        }
    }
    const double q = sampleObserved > e.cm.zeroTolerance ? 1.0 - sampleError / sampleObserved : 0.0;
    BlindTotals& t = run.blindTotals;
    t.error += sampleError;
    t.observed += sampleObserved;
    t.sumQ += q;
    t.sumQSq += q * q;
    if (p.blindfoldLevel == 2) {
        std::string line = " ";
        putI(line, sample, 4);
        putF(line, sampleError, 20, 4);
        putF(line, sampleObserved, 17, 4);
        putF(line, q, 9, 4);
        e.list(line);
    } else if (p.blindfoldLevel >= 3) {
        e.list(sumLine("Sum of Squares of Prediction Error =", sampleError));
        e.list(sumLine("Sum of Squares of Observations     =", sampleObserved));
        e.list(sumLine("                           1 - E/O =", q));
        e.list("");
    }
}

void PLSX9(Engine& e, PlsxRun& run)
{
    const PlsxParameters& p = run.par;
    const double tolerance = e.cm.zeroTolerance;
    const double samples = p.blindo;
    const BlindTotals& t = run.blindTotals;
    const double overall = t.observed > tolerance ? 1.0 - t.error / t.observed : 0.0;
    const double ss = t.sumQSq - t.sumQ * t.sumQ / samples;
    const double deviation = ss > tolerance ? std::sqrt(ss / samples) : ss;
    if (p.blindfoldLevel == 2) {
        e.list(" " + std::string(10, ' ') + std::string(14, '-') + "   " + std::string(14, '-'));
        std::string line = " Total";
        putF(line, t.error, 19, 4);
        putF(line, t.observed, 17, 4);
        putF(line, overall, 9, 4);
        e.list(line);
        line = " " + std::string(41, ' ') + "SD=";
        putF(line, deviation, 6, 4);
        e.list(line);
        e.list(rule('-', 50));
    } else {
        e.list("0Total of Errors");
        e.list(sumLine("Sum of Squares of Prediction Error =", t.error));
        e.list(sumLine("Sum of Squares of Observations     =", t.observed));
        e.list(sumLine("                            1-E/O  =", overall));
        e.list(sumLine("                    StanDev(1-E/O) =", deviation));
        e.list("");
    }
    if (p.blindfoldLevel == 1)
        return;

    const std::int32_t b = blindBlock(run);
    const std::int32_t n = blindMvCount(run);
    const std::int32_t first = run.block(b, kBlockFirst);
    for (std::int32_t k = 1; k <= n; ++k) {
        const double error = run.blindCell(k, kBlindError);
        const double observed = run.blindCell(k, kBlindObserved);
        double& measure = run.blindCell(k, kBlindMeasure);
        measure = observed >= tolerance ? 1.0 - error / observed : 0.0;
        std::string line = " " + nameOf(run.mvNames, first + k - 1);
        putF(line, error, 16, 4);
        putF(line, observed, 17, 4);
        putF(line, measure, 9, 4);
        e.list(line);
    }
    e.list(rule('=', 50));

    for (std::int32_t column : {kBlindWeight, kBlindLoading, kBlindPath, kBlindCorrelation}) {
        for (std::int32_t row = 1; row <= run.blindRows(); ++row) {
            const auto [mean, dev] = meanAndDeviation(run.blindCell(row, column),
                                                      run.blindCell(row, column + 1), samples, tolerance);
            run.blindCell(row, column) = mean;
            run.blindCell(row, column + 1) = dev;
        }
    }
    for (std::int32_t c = 1; c <= p.ncases; ++c) {
        const double sum = run.caseCell(c, kCaseScore);
        const double mean = sum / n;
        const double caseSs = run.caseCell(c, kCaseScoreSq) - mean * sum;
        run.caseCell(c, kCaseScore) = mean;
        run.caseCell(c, kCaseScoreSq) = caseSs > tolerance ? std::sqrt(caseSs / n) : caseSs;
        const double observed = run.caseCell(c, kCaseObserved);
        run.caseCell(c, kCaseMeasure) =
            observed > tolerance ? 1.0 - run.caseCell(c, kCaseError) / observed : 0.0;
    }

    const auto jackknifeTable = [&](std::string_view title, std::string_view header,
                                    std::int32_t rows, std::span<const Word> names,
                                    std::int32_t firstName, std::int32_t column) {
        e.list("");
        e.list(std::string("0") + std::string(title));
        e.list(rule('=', 50));
        e.list(" " + std::string(header));
        e.list(rule('-', 50));
        for (std::int32_t row = 1; row <= rows; ++row) {
            std::string line = " " + nameOf(names, firstName + row - 1);
            putF(line, run.blindCell(row, column), 12, 4);
            for (std::int32_t c = column + 1; c <= column + 3; ++c)
                putF(line, run.blindCell(row, c), 10, 4);
            e.list(line);
        }
        e.list(rule('=', 50));
    };
    jackknifeTable("Jack-Knifing for Outer Model  ", "MV           Mean(W)  StDev(W)   Mean(P)  StDev(P)",
                   n, run.mvNames, first, kBlindWeight);
    jackknifeTable("Jack-Knifing for Inner Model  ", "LV           Mean(B)  StDev(B)   Mean(R)  StDev(R)",
                   p.nblocs, run.lvNames, 1, kBlindPath);

    const Word columns[10] = {word("Mean"), word("(LV)"), word("SDev"), word("(LV)"), word("SS E"),
                              word("rror"), word("SS O"), word("bsrv"), word("   1"), word("-E/O")};
    MPRINN(e, run.caseTable.subspan(static_cast<std::size_t>(p.ncases)), p.ncases, 5, run.caseNames,
           columns, 0, 10, "Jackknifing and Crossvalidation for Case");
}

}  // namespace kestrova::engine
