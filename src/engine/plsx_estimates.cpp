// Path coefficients and final estimates: the regression of each LV on its predictors
// (PLSPAT with its packing helper PLSPAC), the weight change CR1 (PLSPRC), the final tables
// of a dimension (PLSX5) and the cross-loadings handed to the application (KELVO_CALLER).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/fortran_format.h"
#include "engine/matrix_kernels.h"
#include "engine/matrix_printer.h"
#include "engine/plsx.h"
#include "engine/statistics.h"
#include "engine/utilities.h"

namespace kestrova::engine {

using fortran::putF;
using fortran::putI;

namespace {

constexpr std::array<const char*, 4> kOuterModeTexts = {" outward", "  inward", "centroid",
                                                        "constant"};

// The inner-model table: per block mean, location, R-squared and the block averages.
void innerModel(Engine& e, PlsxRun& run, const double (&average)[7])
{
    e.list("");
    e.list("");
    e.list("0Inner Model");
    e.list(rule('=', 70));
    e.list(" Block           Mean  Location  Mult.RSq  AvResVar  AvCommun  AvRedund");
    e.list(rule('-', 70));
    for (std::int32_t j = 1; j <= run.par.nblocs; ++j) {
        std::string line = " " + nameOf(run.lvNames, j);
        putF(line, run.lv(j, kLvMean), 12, 4);
        for (std::int32_t c = kLvLocation; c <= kLvRedundancy; ++c)
            putF(line, run.lv(j, c), 10, 4);
        e.list(line);
    }
    e.list(rule('-', 70));
    std::string line = " Average " + std::string(22, ' ');
    for (std::size_t c = 3; c <= 6; ++c)
        putF(line, average[c], 10, 4);
    e.list(line);
    e.list(rule('=', 70));
}

// The outer-model table of dimension DIM: printed weights and loadings, locations,
// residual variances, communalities and redundancies of the MVs.
void outerModel(Engine& e, PlsxRun& run, std::int32_t dim)
{
    const std::int32_t nmv = run.par.nmvtot;
    e.list("");
    e.list("");
    e.list("0Outer Model");
    e.list(rule('=', 70));
    e.list(" Variable      Weight   Loading  Location  ResidVar  Communal  Redundan");
    for (std::int32_t j = 1; j <= run.par.nblocs; ++j) {
        const std::int32_t mode = run.block(j, kBlockMode);
        if (mode < 0 || mode > 3)
            continue;
        e.list(rule('-', 70));
        e.list(std::string(" ") + "   " + nameOf(run.lvNames, j) + " " +
               kOuterModeTexts[static_cast<std::size_t>(mode)]);
        for (std::int32_t i = run.block(j, kBlockFirst); i <= run.block(j, kBlockLast); ++i) {
            std::string line = " " + nameOf(run.mvNames, i);
            putF(line, at(run.dims, (2 * dim - 2) * nmv + i), 12, 4);
            putF(line, at(run.dims, (2 * dim - 1) * nmv + i), 10, 4);
            for (std::int32_t c = kMvLocation; c <= kMvRedundancy; ++c)
                putF(line, run.mv(i, c), 10, 4);
            e.list(line);
        }
    }
    e.list(rule('=', 70));
}

}  // namespace

void PLSPAC(Engine& e, std::span<double> p, std::span<double> q, std::span<const double> s,
            std::int32_t n, std::int32_t& nsel, std::int32_t lds, std::int32_t mode)
{
    const double tolerance = e.cm.zeroTolerance;
    const auto selector = [&](std::int32_t j) { return std::fabs(at(s, 1 + (j - 1) * lds)); };
    if (mode == 0) {
        nsel = 0;
        for (std::int32_t j = 1; j <= n; ++j)
            if (selector(j) > tolerance)
                ++nsel;
        std::int32_t next = 0;
        for (std::int32_t j = 1; j <= n; ++j)
            for (std::int32_t i = 1; i <= j; ++i)
                if (!(selector(j) < tolerance) && !(selector(i) < tolerance))
                    at(q, ++next) = at(p, INDEX3(j, i));
        return;
    }
    if (nsel < 1)
        return;
    std::int32_t next = packedSize(nsel);
    for (std::int32_t j = n; j >= 1; --j) {
        for (std::int32_t i = j; i >= 1; --i) {
            const bool selected = !(selector(j) < tolerance) && !(selector(i) < tolerance);
            at(p, INDEX3(j, i)) = selected ? at(q, next--) : 0.0;
        }
    }
}

void PLSPAT(Engine& e, std::span<double> r, std::span<const double> d, std::span<double> b,
            std::span<double> rsq, std::span<double> w, std::int32_t n, std::int32_t j1,
            std::int32_t j2)
{
    for (std::int32_t lv = j1; lv <= j2; ++lv) {
        std::int32_t nsel = 0;
        const std::span<const double> row = d.subspan(static_cast<std::size_t>(lv - 1));
        PLSPAC(e, r, w, row, n, nsel, n, 0);
        if (nsel == 0) {
            at(rsq, lv) = 0.0;
            for (std::int32_t i = 1; i <= n; ++i)
                at(b, (i - 1) * n + lv) = 0.0;
            continue;
        }
        double logdet = 0.0;
        std::int32_t status = 0;
        INVP(w, nsel, e.cm.inversionTolerance, 0, logdet, status);
        if (status != 0) {
            std::string line = "     +++ Correlation of predictors of LV";
            putI(line, lv, 3);
            e.list(line + " is singular.");
            ++e.cm.errorsReported;
        }
        PLSPAC(e, w, w, row, n, nsel, n, 1);
        double sum = 0.0;
        for (std::int32_t i = 1; i <= n; ++i) {
            double coefficient = 0.0;
            for (std::int32_t l = 1; l <= n; ++l)
                coefficient += at(r, INDEX3(lv, l)) * at(w, INDEX3(i, l));
            at(b, (i - 1) * n + lv) = coefficient;
            sum += coefficient * at(r, INDEX3(i, lv));
        }
        at(rsq, lv) = sum;
    }
}

void PLSPRC(Engine& e, std::span<const double> w, std::span<const double> s, std::int32_t n,
            std::int32_t m, std::span<double> save, std::int32_t& k, double& cr1)
{
    for (std::int32_t c = 1; c <= n; ++c) {
        for (std::int32_t a = 1; a <= m; ++a) {
            const std::int32_t pos = (a - 1) * n + c;
            if (std::fabs(at(s, pos)) < e.cm.zeroTolerance)
                continue;
            ++k;
            cr1 = std::max(cr1, std::fabs(at(w, pos) - at(save, k)));
            at(save, k) = at(w, pos);
        }
    }
}

void PLSX5(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t results)
{
    const PlsxParameters& p = run.par;
    const std::int32_t nb = p.nblocs;
    const std::int32_t nmv = p.nmvtot;
    const double tolerance = e.cm.zeroTolerance;
    double average[7] = {0, 0, 0, 0, 0, 0, 0};
    const double perBlock = 1.0 / nb;
    const double perMv = nmv > 0 ? 1.0 / nmv : 0.0;
    const auto printedWeight = [&](std::int32_t i, std::int32_t d) -> double& {
        return at(run.dims, (2 * d - 2) * nmv + i);
    };
    const auto printedLoading = [&](std::int32_t i, std::int32_t d) -> double& {
        return at(run.dims, (2 * d - 1) * nmv + i);
    };

    for (std::int32_t i = 1; i <= nmv; ++i) {
        run.mv(i, kMvWeightCopy) = run.mv(i, kMvWeight);
        run.mv(i, kMvLoadingCopy) = run.mv(i, kMvLoading);
        run.mv(i, kMvLocationCopy) = run.mv(i, kMvLocation);
        double w = run.mv(i, kMvWeight);
        double l = run.mv(i, kMvLoading);
        if (p.metric == 2 || p.metric == 3) {
            const double sd = run.mv(i, kMvSd);
            // A constant MV carries no weight in the original metric.
            w = sd > tolerance ? w / sd : 0.0;
            l *= sd;
        }
        printedWeight(i, dim) = w;
        printedLoading(i, dim) = l;
        run.mv(i, kMvPrinted) = w;
    }

    for (std::int32_t j = 1; j <= nb; ++j) {
        const std::int32_t mode = run.block(j, kBlockMode);
        if (mode < 0 || mode > 3)
            continue;
        const std::int32_t first = run.block(j, kBlockFirst);
        const std::int32_t last = run.block(j, kBlockLast);
        const double perMvOfBlock = 1.0 / run.block(j, kBlockMvCount);
        if (dim > 1 && run.block(j, kBlockDeflation) != 0) {
            for (std::int32_t i = first; i <= last; ++i) {
                double correction = 0.0;
                for (std::int32_t k = 1; k < dim; ++k)
                    for (std::int32_t l = first; l <= last; ++l)
                        correction += printedWeight(i, k) * printedLoading(l, k) *
                                      run.mv(l, kMvPrinted);
                printedWeight(i, dim) -= correction;
            }
        }
        double blockLocation = 0.0;
        for (std::int32_t l = first; l <= last; ++l)
            blockLocation += run.mv(l, kMvPrinted) * run.mv(l, kMvLocationCopy);
        for (std::int32_t i = first; i <= last; ++i) {
            const double w = printedWeight(i, dim);
            const double l = printedLoading(i, dim);
            run.lv(j, kLvMean) += w * run.mv(i, kMvMean);
            run.mv(i, kMvLocation) -= l * blockLocation;
            const double sd = run.mv(i, kMvSd);
            // A constant MV explains nothing: communality and redundancy 0.
            const double q = sd > tolerance ? (l / sd) * (l / sd) : 0.0;
            run.mv(i, kMvResidual) -= l * l;
            run.mv(i, kMvCommunality) += q;
            run.mv(i, kMvRedundancy) += q * run.lv(j, kLvRsq);
            for (std::int32_t c = 4; c <= 6; ++c) {
                average[c] += run.mv(i, c + 2) * perMv;
                run.lv(j, c) += run.mv(i, c + 2) * perMvOfBlock;
            }
        }
    }
    for (std::int32_t j = 1; j <= nb; ++j) {
        double location = run.lv(j, kLvMean);
        for (std::int32_t l = 1; l <= nb; ++l)
            location -= run.B(j, l) * run.lv(l, kLvMean);
        run.lv(j, kLvLocation) = location;
        average[3] += run.lv(j, kLvRsq) * perBlock;
    }

    MPRINN(e, run.b, nb, nb, run.lvNames, run.lvNames, 0, 6, "B  .. Path coefficients ");
    MPRINN(e, run.r, nb, nb, run.lvNames, run.lvNames, 3, 10,
           "R  .. Correlations of latent variables  ");
    innerModel(e, run, average);
    if (results >= 4)
        outerModel(e, run, dim);
    if (results >= 6)
        MPRINN(e, run.scoreBlock(dim), p.ncases, nb, run.caseNames, run.lvNames, 0, 6,
               "Eta  .. Latent variables");
}

void recordDimension(Engine& e, PlsxRun& run, std::int32_t dim, std::int32_t cycles)
{
    const PlsxParameters& p = run.par;
    const std::int32_t nb = p.nblocs;
    const std::int32_t nmv = p.nmvtot;
    ModuleEstimates& module = e.estimates;
    if (module.dimensions.empty()) {
        module.cases = p.ncases;
        module.indicators = nmv;
        module.blocks = nb;
        module.blockIndicators.clear();
        for (std::int32_t j = 1; j <= nb; ++j)
            module.blockIndicators.push_back(
                std::max(0, run.block(j, kBlockLast) - run.block(j, kBlockFirst) + 1));
    }
    DimensionEstimates d;
    d.iterations = cycles;
    d.converged = run.converged;
    for (std::int32_t i = 1; i <= nmv; ++i) {
        d.weights.push_back(at(run.dims, (2 * dim - 2) * nmv + i));
        d.loadings.push_back(at(run.dims, (2 * dim - 1) * nmv + i));
    }
    d.standardisedWeights.assign(static_cast<std::size_t>(nmv), 0.0);
    d.standardisedLoadings.assign(static_cast<std::size_t>(nmv), 0.0);
    for (std::int32_t j = 1; j <= nb; ++j) {
        const std::span<const double> score = run.scoreColumn(dim, j);
        double scoreVariance = 0.0, r = 0.0, a = 0.0, b = 0.0;
        SREG(e, score, score, p.ncases, scoreVariance, r, a, b);
        for (std::int32_t i = run.block(j, kBlockFirst); i <= run.block(j, kBlockLast); ++i) {
            if (i < 1 || i > nmv)
                continue;
            const std::span<const double> x = run.dataColumn(i);
            double variance = 0.0, correlation = 0.0;
            SREG(e, x, x, p.ncases, variance, r, a, b);
            SREG2(e, x, score, p.ncases, correlation);
            const auto k = static_cast<std::size_t>(i - 1);
            d.standardisedWeights[k] =
                scoreVariance > 0.0 ? run.mv(i, kMvWeight) * std::sqrt(variance / scoreVariance)
                                    : 0.0;
            d.standardisedLoadings[k] = correlation;
        }
    }
    for (std::int32_t to = 1; to <= nb; ++to) {
        d.rSquared.push_back(run.lv(to, kLvRsq));
        for (std::int32_t from = 1; from <= nb; ++from) {
            d.paths.push_back(run.B(to, from));
            d.lvCorrelations.push_back(run.R(to, from));
        }
    }
    const std::span<const double> scores = run.scoreBlock(dim);
    d.scores.assign(scores.begin(), scores.end());
    module.dimensions.push_back(std::move(d));
}

void recordBlindfold(Engine& e, PlsxRun& run)
{
    if (e.estimates.dimensions.empty())
        return;
    const PlsxParameters& p = run.par;
    const double tolerance = e.cm.zeroTolerance;
    const BlindTotals& t = run.blindTotals;
    const std::int32_t block = std::abs(p.blind);
    BlindfoldEstimates b;
    b.block = block - 1;
    b.redundancy = p.blind > 0;
    b.omissionDistance = p.blindo;
    b.error = t.error;
    b.observed = t.observed;
    b.q2 = t.observed > tolerance ? 1.0 - t.error / t.observed : 0.0;
    const double samples = p.blindo;
    const double ss = samples > 0 ? t.sumQSq - t.sumQ * t.sumQ / samples : 0.0;
    b.q2Deviation = ss > tolerance ? std::sqrt(ss / samples) : ss;
    const std::int32_t mvs = run.block(block, kBlockLast) - run.block(block, kBlockFirst) + 1;
    for (std::int32_t k = 1; k <= mvs; ++k) {
        const double error = run.blindCell(k, kBlindError);
        const double observed = run.blindCell(k, kBlindObserved);
        b.mvError.push_back(error);
        b.mvObserved.push_back(observed);
        b.mvQ2.push_back(observed >= tolerance ? 1.0 - error / observed : 0.0);
    }
    e.estimates.dimensions.back().blindfold = std::move(b);
}

void KELVO_CALLER(Engine& e, PlsxRun& run, std::int32_t dim)
{
    // The table goes to the application only; nothing else reads it.
    if (!e.crossLoadingWriter)
        return;
    const PlsxParameters& p = run.par;
    const std::int32_t mvs = std::min(p.nmvtot, kCrossLoadingSize);
    const std::int32_t lvs = std::min(p.nblocs, kCrossLoadingSize);
    for (std::int32_t c = 1; c <= lvs; ++c)
        for (std::int32_t a = 1; a <= mvs; ++a)
            SREG2(e, run.dataColumn(a), run.scoreColumn(dim, c), p.ncases,
                  at(run.crossLoadings, (c - 1) * kCrossLoadingSize + a));
    CrossLoadings table;
    table.table = run.crossLoadings;
    table.scores = run.scoreBlock(dim);
    table.data = run.data;
    table.ncases = p.ncases;
    table.nmvtot = p.nmvtot;
    table.nblocs = p.nblocs;
    if (!e.crossLoadingWriter(table))
        e.crossLoadingsFailed = true;
}

}  // namespace kestrova::engine
