// Blindfolding and jackknifing of one block: the omission pattern, the listing sections at
// the blindfolding output levels, the sample accounting, and the ECSI Loyalty block checked
// against an independent computation of one sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/plsx.h"
#include "plsx_test_support.h"
#include "../common/test_paths.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

// ---- Omission rule

struct OmissionCase {
    std::int32_t sample;
    std::vector<std::int32_t> points;  // withheld points numbered column by column from 1
};

class PlsxOmission : public ::testing::TestWithParam<OmissionCase> {};

PlsxRun omissionRun(std::int32_t sample)
{
    PlsxRun run;
    run.par.ncases = 10;
    run.par.blindo = 3;
    run.blindBlock = 2;
    run.blindSample = sample;
    return run;
}

TEST_P(PlsxOmission, WithholdsEveryJodthPointShiftedBySample)
{
    const OmissionCase& c = GetParam();
    const PlsxRun run = omissionRun(c.sample);
    std::vector<std::int32_t> withheld;
    for (std::int32_t k = 1; k <= 2; ++k)
        for (std::int32_t cs = 1; cs <= 10; ++cs)
            if (PLSXB(run, cs, 2, k))
                withheld.push_back((k - 1) * 10 + cs);
    EXPECT_EQ(withheld, c.points);
    // Points of another block are never withheld.
    for (std::int32_t cs = 1; cs <= 10; ++cs)
        EXPECT_FALSE(PLSXB(run, cs, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(NCases10Jod3, PlsxOmission,
                         ::testing::Values(OmissionCase{1, {3, 6, 9, 12, 15, 18}},
                                           OmissionCase{2, {2, 5, 8, 11, 14, 17, 20}},
                                           OmissionCase{3, {1, 4, 7, 10, 13, 16, 19}}));

TEST(PlsxOmission, EveryPointIsWithheldOnceAndNoneOutsideTheSamples)
{
    for (std::int32_t k = 1; k <= 2; ++k) {
        for (std::int32_t c = 1; c <= 10; ++c) {
            std::int32_t count = 0;
            for (std::int32_t r = 1; r <= 3; ++r)
                count += PLSXB(omissionRun(r), c, 2, k) ? 1 : 0;
            EXPECT_EQ(count, 1) << "case " << c << " MV " << k;
            EXPECT_FALSE(PLSXB(omissionRun(0), c, 2, k));
        }
    }
}

// ---- Listing sections of the small model

// The small model with OUT, JAC and JOD.
DeckSpec blindfoldSpec(std::int32_t out, std::int32_t jac, std::int32_t jod)
{
    DeckSpec spec;
    spec.parameters = {1, out, 1, 100, 5, 1, jac, jod};
    return spec;
}

// The blindfolding lines of a one-dimension run: from the measure line (with the page title
// and dimension line before it when there are any) up to the module status line.
std::vector<std::string> blindfoldSection(const std::vector<std::string>& lines)
{
    std::size_t first = findLine(lines, "0Crossvalidated ");
    const std::size_t relevance = findLine(lines, "0Blindfolding Relevance Measures for");
    if (relevance < first)
        first = relevance - 1;
    const std::size_t last = findLine(lines, "0        ==KSTW", first);
    if (first >= lines.size() || last >= lines.size())
        return {};
    return {lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(last)};
}

struct FixtureCase {
    const char* name;
    std::int32_t out;
    const char* fixture;
};

class PlsxBlindfoldListing : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(PlsxBlindfoldListing, SectionMatchesTheFixture)
{
    const FixtureCase& c = GetParam();
    const DeckRun run = runDeck(deckText(blindfoldSpec(c.out, -2, 3)));
    ASSERT_EQ(run.result, kEntryDone);
    ASSERT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
    const std::vector<std::string> section = blindfoldSection(run.lines);
    ASSERT_FALSE(section.empty());
    const std::string fixture = kestrova::testing::testData("engine/") + c.fixture;
    // KESTROVA_UPDATE_FIXTURES=1 rewrites the fixture from this run, to be read by a person.
    if (std::getenv("KESTROVA_UPDATE_FIXTURES"))
        writeText(fixture, joinLines(section));
    EXPECT_EQ(joinLines(section), readText(fixture));
}

INSTANTIATE_TEST_SUITE_P(Levels, PlsxBlindfoldListing,
                         ::testing::Values(FixtureCase{"SampleTable", 2254, "plsx_blindfold_t2.lst"},
                                           FixtureCase{"SampleBlocks", 3254, "plsx_blindfold_t3.lst"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlsxBlindfold, LevelOneWritesOnlyTheMeasureLineAndTheTotals)
{
    const DeckRun run = runDeck(deckText(blindfoldSpec(1254, -2, 3)));
    const std::vector<std::string> section = blindfoldSection(run.lines);
    ASSERT_EQ(section.size(), 7u);
    EXPECT_EQ(section[0], "0Crossvalidated Communality for Block  2 - B       ");
    EXPECT_EQ(section[1], "0Total of Errors");
    EXPECT_TRUE(section[2].starts_with(" Sum of Squares of Prediction Error ="));
    EXPECT_TRUE(section[3].starts_with(" Sum of Squares of Observations     ="));
    EXPECT_TRUE(section[4].starts_with("                             1-E/O  ="));
    EXPECT_TRUE(section[5].starts_with("                     StanDev(1-E/O) ="));
    EXPECT_EQ(section[6], "");
    EXPECT_EQ(findLine(run.lines, "0Blindfolding Relevance"), run.lines.size());
}

// The Mean(B) column of the inner-model jackknife table, one value per LV.
std::vector<double> jackknifeMeanPaths(const std::vector<std::string>& lines)
{
    std::vector<double> values;
    for (const std::string& row : sectionRows(lines, "0Jack-Knifing for Inner Model"))
        values.push_back(numberAt(row, 9, 12));
    return values;
}

TEST(PlsxBlindfold, InnerJackknifeShowsZeroMeanPathForNonPredictors)
{
    const DeckRun run = runDeck(deckText(blindfoldSpec(2254, -2, 3)));
    const std::vector<double> paths = jackknifeMeanPaths(run.lines);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(paths[0], 0.0);  // A predicts B
    EXPECT_EQ(paths[1], 0.0);  // B does not predict itself
}

TEST(PlsxBlindfold, InwardBlockWarnsAndStillRuns)
{
    DeckSpec spec = blindfoldSpec(2254, -2, 3);
    spec.modes = {0, 1};
    const DeckRun run = runDeck(deckText(spec));
    EXPECT_TRUE(hasLine(run.lines, " Crossvalidation makes sense only in Mode A block."));
    EXPECT_LT(findLine(run.lines, " Total  "), run.lines.size());
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
}

TEST(PlsxBlindfold, RedundancyOfABlockWithoutPredictorsEndsTheRunWithError611)
{
    const DeckRun run = runDeck(deckText(blindfoldSpec(2254, 1, 3)));
    EXPECT_LT(findLine(run.lines, "0   +++ Error 611 in PLSX"), run.lines.size());
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW problem, eh?"));
    EXPECT_EQ(findLine(run.lines, " Total  "), run.lines.size());
    EXPECT_EQ(findLine(run.lines, "0Jack-Knifing"), run.lines.size());
}

TEST(PlsxBlindfold, MissingDatumIsNeverPredicted)
{
    DeckSpec spec = blindfoldSpec(2254, -1, 5);
    spec.cardStyle = 0;
    spec.missingFlag = 1;
    // Zero marks a missing value; a2 of the fourth case is missing.
    spec.data = {{0, 0, 0, 0}, {1, 2, 2, 1}, {2, 1, 3, 3}, {3, 4, 3, 4}, {4, 0, 5, 4},
                 {5, 6, 4, 6}, {6, 5, 7, 5}, {2, 3, 1, 2}, {4, 4, 5, 6}};
    const DeckRun run = runDeck(deckText(spec), 0);
    ASSERT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
    // a2 is standardised over its seven present values, whose squares sum to 7: the missing
    // point (held as the missing code) adds nothing to the observations.
    const std::size_t total = findLine(run.lines, " Total  ");
    const std::size_t a1 = findLine(run.lines, " a1          ", total);
    const std::size_t a2 = findLine(run.lines, " a2          ", a1);
    ASSERT_LT(a2, run.lines.size());
    EXPECT_NEAR(numberAt(run.lines[a2], 25, 17), 7.0, 1e-4);
    // The MV sums add up to the totals.
    EXPECT_NEAR(numberAt(run.lines[a1], 9, 16) + numberAt(run.lines[a2], 9, 16),
                numberAt(run.lines[total], 6, 19), 2e-4);
    EXPECT_NEAR(numberAt(run.lines[a1], 25, 17) + numberAt(run.lines[a2], 25, 17),
                numberAt(run.lines[total], 25, 17), 2e-4);
}

TEST(PlsxBlindfold, SampleWithoutObservationsCountsWithZero)
{
    DeckSpec spec = blindfoldSpec(2254, -2, 4);
    spec.cardStyle = 0;
    spec.missingFlag = 1;
    // Zero marks a missing value; the code row is case 1 of 9. Sample 1 withholds b1 of
    // cases 4 and 8 and b2 of cases 3 and 7: all of them are missing.
    spec.data = {{0, 0, 0, 0}, {1, 2, 2, 1}, {2, 1, 3, 0}, {3, 4, 0, 4}, {4, 3, 5, 4},
                 {5, 6, 4, 6}, {6, 5, 7, 0}, {2, 3, 0, 2}, {4, 4, 5, 6}};
    const DeckRun run = runDeck(deckText(spec), 0);
    ASSERT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
    const std::size_t table = findLine(run.lines, " Sample  E= Predict.Error");
    ASSERT_LT(table + 4, run.lines.size());
    EXPECT_EQ(run.lines[table + 3], "    1              0.0000           0.0000   0.0000");
    EXPECT_NE(numberAt(run.lines[table + 4], 25, 17), 0.0);
}

TEST(PlsxBlindfold, SamplesLeaveTheDimensionsEstimatesForDeflation)
{
    // Two dimensions with and without blindfolding: every non-empty line from the second
    // dimension's header to its blindfolding, and the closing matrices, are the same.
    const auto estimates = [](std::int32_t jac) {
        DeckSpec spec = blindfoldSpec(2255, jac, 3);
        spec.parameters[0] = 2;
        spec.deflation = {1, 3};
        const std::vector<std::string> lines = runDeck(deckText(spec)).lines;
        std::vector<std::string> kept;
        bool blindfolding = false;
        for (std::size_t i = findLine(lines, "0Dimension No.  2"); i < lines.size(); ++i) {
            if (lines[i].starts_with("0Crossvalidated "))
                blindfolding = true;
            if (lines[i].starts_with("0R  .. LV-Correlation matrix"))
                blindfolding = false;
            if (!blindfolding && !lines[i].empty() && !lines[i].starts_with("1") &&
                !lines[i].starts_with("0Blindfolding Relevance") && !lines[i].starts_with("0CPU-Time") &&
                !lines[i].starts_with(" Total ="))
                kept.push_back(lines[i]);
        }
        return kept;
    };
    const std::vector<std::string> plain = estimates(0);
    ASSERT_LT(findLine(plain, "0Theta  .. Outer residual covariance"), plain.size());
    for (const std::int32_t jac : {-2, 2}) {
        const std::vector<std::string> blindfolded = estimates(jac);
        ASSERT_EQ(blindfolded.size(), plain.size()) << jac;
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(blindfolded[i], plain[i]) << "JAC " << jac << ", line " << i;
    }
}

// ---- ECSI Loyalty block, omission distance 7

// The ECSI model: MV counts per block and the predictors of each block (1-based).
const std::vector<std::int32_t> kEcsiCounts = {5, 3, 7, 2, 3, 1, 3};
const std::vector<std::vector<std::int32_t>> kEcsiPredictors = {{}, {1}, {2}, {2, 3}, {1, 2, 3, 4}, {5}, {1, 5, 6}};
constexpr std::int32_t kLoyalty = 7;
constexpr std::int32_t kJod = 7;

using Column = std::vector<double>;

double mean(const Column& x, const std::vector<bool>& use)
{
    double s = 0, n = 0;
    for (std::size_t c = 0; c < x.size(); ++c)
        if (use[c]) {
            s += x[c];
            n += 1;
        }
    return s / n;
}

// Population covariance of X and Y over the cases in USE.
double cov(const Column& x, const Column& y, const std::vector<bool>& use)
{
    const double mx = mean(x, use), my = mean(y, use);
    double s = 0, n = 0;
    for (std::size_t c = 0; c < x.size(); ++c)
        if (use[c]) {
            s += (x[c] - mx) * (y[c] - my);
            n += 1;
        }
    return s / n;
}

void standardise(Column& x)
{
    const std::vector<bool> all(x.size(), true);
    const double m = mean(x, all), sd = std::sqrt(cov(x, x, all));
    for (double& v : x)
        v = (v - m) / sd;
}

// Least-squares coefficients of Y on the columns XS (normal equations, Gauss elimination).
std::vector<double> regress(const Column& y, const std::vector<const Column*>& xs)
{
    const std::size_t p = xs.size();
    const std::vector<bool> all(y.size(), true);
    std::vector<std::vector<double>> a(p, std::vector<double>(p + 1));
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t k = 0; k < p; ++k)
            a[i][k] = cov(*xs[i], *xs[k], all);
        a[i][p] = cov(*xs[i], y, all);
    }
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t r = i + 1; r < p; ++r) {
            const double f = a[r][i] / a[i][i];
            for (std::size_t k = i; k <= p; ++k)
                a[r][k] -= f * a[i][k];
        }
    std::vector<double> b(p);
    for (std::size_t i = p; i-- > 0;) {
        double s = a[i][p];
        for (std::size_t k = i + 1; k < p; ++k)
            s -= a[i][k] * b[k];
        b[i] = s / a[i][i];
    }
    return b;
}

struct SampleCheck {
    double error = 0, observed = 0;
};

// One blindfolding sample of the Loyalty block computed from the deck's data alone: path
// weighting, Mode A for every block, iterated to a tight fixed point, then the prediction of
// the withheld points.
SampleCheck independentSample(const std::string& deck, std::int32_t sample, bool redundancy)
{
    std::vector<Column> x(24);
    std::istringstream in(deck);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 8 + 24 * 12 || line[0] != 'c')
            continue;
        for (std::size_t k = 0; k < 24; ++k)
            x[k].push_back(std::stod(line.substr(8 + 12 * k, 12)));
    }
    const std::size_t n = x[0].size();
    for (Column& col : x)
        standardise(col);
    const std::size_t nb = kEcsiCounts.size();
    std::vector<std::size_t> first(nb);
    for (std::size_t j = 1; j < nb; ++j)
        first[j] = first[j - 1] + static_cast<std::size_t>(kEcsiCounts[j - 1]);
    // use[mv][case]: the point takes part in the sample.
    std::vector<std::vector<bool>> use(24, std::vector<bool>(n, true));
    const std::size_t loyaltyFirst = first[kLoyalty - 1];
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t c = 0; c < n; ++c)
            use[loyaltyFirst + k][c] = (k * n + c + 1 + static_cast<std::size_t>(sample) - 1) % kJod != 0;

    std::vector<double> w(24, 1.0);
    std::vector<Column> y(nb, Column(n));
    const auto outer = [&](std::size_t j) {
        for (std::size_t c = 0; c < n; ++c) {
            double s = 0;
            for (std::size_t k = first[j]; k < first[j] + static_cast<std::size_t>(kEcsiCounts[j]); ++k)
                if (use[k][c])
                    s += w[k] * x[k][c];
            y[j][c] = s;
        }
        standardise(y[j]);
    };
    const std::vector<bool> all(n, true);
    for (std::size_t j = 0; j < nb; ++j)
        outer(j);
    for (int cycle = 0; cycle < 2000; ++cycle) {
        double change = 0;
        for (std::size_t j = 0; j < nb; ++j) {
            Column z(n, 0.0);
            std::vector<const Column*> preds;
            for (std::int32_t i : kEcsiPredictors[j])
                preds.push_back(&y[static_cast<std::size_t>(i - 1)]);
            const std::vector<double> b = preds.empty() ? std::vector<double>{} : regress(y[j], preds);
            for (std::size_t i = 0; i < preds.size(); ++i)
                for (std::size_t c = 0; c < n; ++c)
                    z[c] += b[i] * (*preds[i])[c];
            for (std::size_t s = 0; s < nb; ++s)
                for (std::int32_t i : kEcsiPredictors[s])
                    if (static_cast<std::size_t>(i - 1) == j) {
                        const double r = cov(y[j], y[s], all);
                        for (std::size_t c = 0; c < n; ++c)
                            z[c] += r * y[s][c];
                    }
            standardise(z);
            for (std::size_t k = first[j]; k < first[j] + static_cast<std::size_t>(kEcsiCounts[j]); ++k) {
                const double updated = cov(x[k], z, use[k]) / cov(z, z, use[k]);
                change = std::max(change, std::fabs(updated - w[k]));
                w[k] = updated;
            }
            outer(j);
        }
        if (change < 1e-12)
            break;
    }
    const std::size_t b = kLoyalty - 1;
    Column predicted = y[b];
    if (redundancy) {
        std::vector<const Column*> preds;
        for (std::int32_t i : kEcsiPredictors[b])
            preds.push_back(&y[static_cast<std::size_t>(i - 1)]);
        const std::vector<double> coefficients = regress(y[b], preds);
        std::fill(predicted.begin(), predicted.end(), 0.0);
        for (std::size_t i = 0; i < preds.size(); ++i)
            for (std::size_t c = 0; c < n; ++c)
                predicted[c] += coefficients[i] * (*preds[i])[c];
        standardise(predicted);
    }
    SampleCheck check;
    for (std::size_t k = loyaltyFirst; k < loyaltyFirst + 3; ++k) {
        const double loading = cov(x[k], y[b], use[k]) / cov(y[b], y[b], use[k]);
        for (std::size_t c = 0; c < n; ++c) {
            if (use[k][c])
                continue;
            const double e = x[k][c] - predicted[c] * loading;
            check.error += e * e;
            check.observed += x[k][c] * x[k][c];
        }
    }
    return check;
}

struct EcsiCase {
    const char* measure;
    bool redundancy;
    const char* header;
};

class PlsxBlindfoldEcsi : public ::testing::TestWithParam<EcsiCase> {};

TEST_P(PlsxBlindfoldEcsi, FirstSampleAgreesWithAnIndependentComputation)
{
    const EcsiCase& c = GetParam();
    const std::string deck =
        readText(kestrova::testing::testData("engine/ecsi_blindfold_") + c.measure + ".pls");
    const DeckRun run = runDeck(deck);
    ASSERT_EQ(run.result, kEntryDone);
    ASSERT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
    ASSERT_TRUE(hasLine(run.lines, c.header));
    const std::size_t table = findLine(run.lines, " Sample  E= Predict.Error");
    ASSERT_LT(table + 3 + kJod, run.lines.size());

    const SampleCheck check = independentSample(deck, 1, c.redundancy);
    const std::string& first = run.lines[table + 3];
    EXPECT_EQ(numberAt(first, 1, 4), 1.0);
    EXPECT_NEAR(numberAt(first, 5, 20), check.error, 0.002);
    EXPECT_NEAR(numberAt(first, 25, 17), check.observed, 0.0001);
    EXPECT_NEAR(numberAt(first, 42, 9), 1.0 - check.error / check.observed, 0.0001);

    // Over the samples every Loyalty point is withheld once: O is 3 MVs times 250 cases.
    const std::size_t total = findLine(run.lines, " Total  ", table);
    ASSERT_LT(total, run.lines.size());
    EXPECT_NEAR(numberAt(run.lines[total], 25, 17), 750.0, 0.0001);
    // The seven samples each run their own iteration: more cycle messages than the main
    // estimation, and one end-of-iteration message only.
    std::int32_t ends = 0;
    for (const auto& [value, code] : run.messages)
        ends += code == 4 ? 1 : 0;
    EXPECT_EQ(ends, 1);
    // Expectation, Quality and Value do not predict Loyalty.
    const std::vector<double> paths = jackknifeMeanPaths(run.lines);
    ASSERT_EQ(paths.size(), 7u);
    for (std::size_t i : {1u, 2u, 3u, 6u})
        EXPECT_EQ(paths[i], 0.0) << i;
    for (std::size_t i : {0u, 4u, 5u})
        EXPECT_NE(paths[i], 0.0) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Loyalty, PlsxBlindfoldEcsi,
    ::testing::Values(EcsiCase{"communality", false, "0Crossvalidated Communality for Block  7 - Loyalty "},
                      EcsiCase{"redundancy", true, "0Crossvalidated Redundancy for Block   7 - Loyalty "}),
    [](const auto& info) { return std::string(info.param.measure); });

}  // namespace
}  // namespace kestrova::engine
