// PLS estimation: path coefficients, inner weights, the weight change CR1 and the final
// tables on small hand-made arrays, and the numeric edge cases of whole runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plsx_test_support.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

// The arrays of a run of NB blocks of one MV each, held in vectors.
class Arrays {
public:
    explicit Arrays(std::int32_t nb, std::int32_t ncases = 4)
    {
        PlsxParameters& p = run.par;
        p.nblocs = nb;
        p.nmvtot = nb;
        p.ncases = ncases;
        p.ndim = 1;
        p.metric = 1;
        p.iwght = 1;
        const auto size = [](std::int32_t n) { return static_cast<std::size_t>(n); };
        blocks.assign(size(8 * nb), 0);
        reals.resize(12);
        const std::int32_t sizes[12] = {nb * 12, nb * 6, nb * nb, nb * nb, nb * nb, nb * (nb + 1) / 2,
                                        nb * 2, nb * (nb + 1) / 2, ncases * nb, ncases * nb * 2,
                                        kCrossLoadingSize * kCrossLoadingSize, ncases};
        for (std::size_t i = 0; i < 12; ++i)
            reals[i].assign(size(sizes[i]), 0.0);
        run.blocks = blocks;
        run.mvStats = reals[0];
        run.lvStats = reals[1];
        run.b = reals[2];
        run.e = reals[3];
        run.d = reals[4];
        run.r = reals[5];
        run.dims = reals[6];
        run.work = reals[7];
        run.data = reals[8];
        run.scores = reals[9];
        run.crossLoadings = reals[10];
        run.inner = reals[11];
        names.assign(size(2 * nb + 2 * ncases), word(""));
        run.mvNames = std::span<Word>(names).first(size(2 * nb));
        run.lvNames = run.mvNames;
        run.caseNames = std::span<Word>(names).subspan(size(2 * nb));
        for (std::int32_t j = 1; j <= nb; ++j) {
            run.block(j, kBlockMvCount) = 1;
            run.block(j, kBlockFirst) = j;
            run.block(j, kBlockLast) = j;
            run.block(j, kBlockUsed) = 1;
            run.R(j, j) = 1.0;
        }
    }
    std::span<double> rsq() { return run.lvStats.subspan((kLvRsq - 1) * run.par.nblocs, run.par.nblocs); }
    void pat(std::int32_t j1, std::int32_t j2)
    {
        PLSPAT(engine.e, run.r, run.d, run.b, rsq(), run.work, run.par.nblocs, j1, j2);
    }

    ListingEngine engine;
    PlsxRun run;

private:
    std::vector<std::int32_t> blocks;
    std::vector<std::vector<double>> reals;
    std::vector<Word> names;
};

TEST(PlsxPathCoefficients, OnePredictorGivesItsCorrelation)
{
    for (const double r : {0.3, -0.6, 0.0}) {
        Arrays a(2);
        a.run.R(2, 1) = r;
        a.run.D(2, 1) = 1.0;
        a.pat(1, 2);
        EXPECT_NEAR(a.run.B(2, 1), r, 1e-12);
        EXPECT_NEAR(at(a.rsq(), 2), r * r, 1e-12);
        EXPECT_EQ(a.run.B(1, 2), 0.0);
        EXPECT_EQ(at(a.rsq(), 1), 0.0);
    }
}

TEST(PlsxPathCoefficients, UncorrelatedPredictorsKeepTheirCorrelations)
{
    Arrays a(3);
    a.run.R(3, 1) = 0.3;
    a.run.R(3, 2) = 0.4;
    a.run.D(3, 1) = a.run.D(3, 2) = 1.0;
    a.pat(3, 3);
    EXPECT_NEAR(a.run.B(3, 1), 0.3, 1e-12);
    EXPECT_NEAR(a.run.B(3, 2), 0.4, 1e-12);
    EXPECT_NEAR(at(a.rsq(), 3), 0.25, 1e-12);
    EXPECT_TRUE(a.engine.lines().empty());
}

TEST(PlsxPathCoefficients, SingularPredictorsAreReportedAndCounted)
{
    Arrays a(3);
    a.run.R(2, 1) = 1.0;
    a.run.D(3, 1) = a.run.D(3, 2) = 1.0;
    a.pat(3, 3);
    EXPECT_EQ(a.engine.e.cm.errorsReported, 1);
    EXPECT_EQ(a.engine.e.cm.errorNumber, 0);
    EXPECT_EQ(a.engine.lines(),
              std::vector<std::string>{"     +++ Correlation of predictors of LV  3 is singular."});
}

TEST(PlsxPathCoefficients, WeightChangeComparesAndStoresNonZeroWeightsOnly)
{
    Arrays a(1);
    const std::vector<double> weights = {0.5, 0.0, 0.7};
    std::vector<double> saved = {0.4, 0.9, 0.0};
    std::int32_t k = 0;
    double cr1 = 0.0;
    PLSPRC(a.engine.e, weights, weights, 1, 3, saved, k, cr1);
    EXPECT_NEAR(cr1, 0.2, 1e-12);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(saved, (std::vector<double>{0.5, 0.7, 0.0}));
}

struct WeightCase {
    const char* name;
    std::int32_t blocks;
    std::int32_t scheme;
    double r21;
    std::vector<std::pair<int, int>> paths;  // (to, from)
    std::vector<std::tuple<int, int, double>> expected;  // E(j, i)
};

class PlsxInnerWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(PlsxInnerWeights, RowsFollowTheScheme)
{
    const WeightCase& c = GetParam();
    Arrays a(c.blocks);
    a.run.par.iwght = c.scheme;
    if (c.blocks > 1)
        a.run.R(2, 1) = c.r21;
    for (const auto& [to, from] : c.paths)
        a.run.D(to, from) = 1.0;
    a.pat(1, c.blocks);
    PLSWGI(a.engine.e, a.run, 1, c.blocks);
    EXPECT_EQ(a.engine.e.cm.errorNumber, 0);
    for (const auto& [j, i, value] : c.expected)
        EXPECT_NEAR(a.run.E(j, i), value, 1e-12) << j << "," << i;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, PlsxInnerWeights,
    ::testing::Values(
        WeightCase{"OneBlockIsItsOwnInnerEstimate", 1, 1, 0.0, {}, {{1, 1, 1.0}}},
        WeightCase{"ExogenousWithoutSuccessorsUsesItself", 3, 1, 0.5, {{2, 1}},
                   {{3, 3, 1.0}, {3, 1, 0.0}, {3, 2, 0.0}}},
        WeightCase{"CentroidWithZeroCorrelationUsesPlusOne", 2, 2, 0.0, {{2, 1}},
                   {{2, 1, 1.0}, {1, 2, 1.0}, {2, 2, 0.0}}},
        WeightCase{"CentroidNegativeCorrelation", 2, 2, -0.4, {{2, 1}}, {{2, 1, -1.0}}},
        WeightCase{"PathSchemeNormalisesThePathCoefficient", 2, 1, 0.5, {{2, 1}},
                   {{2, 1, 1.0}, {1, 2, 1.0}}},
        WeightCase{"FactorSchemeTwoSuccessors", 3, 3, 0.5, {{2, 1}, {3, 1}},
                   // r21 = 0.5, r31 = 0: the row is (0, 0.5, 0) scaled to unit variance.
                   {{1, 2, 1.0}, {1, 3, 0.0}}}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.name); });

TEST(PlsxFinalTables, Metric1LoadingOfPoint8)
{
    Arrays a(2);
    PlsxRun& run = a.run;
    for (std::int32_t i = 1; i <= 2; ++i) {
        run.mv(i, kMvWeight) = 1.0;
        run.mv(i, kMvSd) = 1.0;
        run.mv(i, kMvResidual) = 1.0;
    }
    run.mv(1, kMvLoading) = 0.8;
    run.mv(2, kMvLoading) = 0.6;
    run.lv(1, kLvRsq) = 0.5;
    PLSX5(a.engine.e, run, 1, 5);
    EXPECT_NEAR(run.mv(1, kMvResidual), 0.36, 1e-12);
    EXPECT_NEAR(run.mv(1, kMvCommunality), 0.64, 1e-12);
    EXPECT_NEAR(run.mv(1, kMvRedundancy), 0.32, 1e-12);
    EXPECT_NEAR(run.mv(2, kMvCommunality), 0.36, 1e-12);
    EXPECT_NEAR(run.mv(2, kMvRedundancy), 0.0, 1e-12);
    // Printed weight and loading equal the estimation-metric ones under metric 1.
    EXPECT_EQ(at(run.dims, 1), 1.0);
    EXPECT_EQ(at(run.dims, 3), 0.8);
    const std::vector<std::string> lines = a.engine.lines();
    EXPECT_TRUE(hasLine(lines, " Average                           0.2500    0.5000    0.5000    0.1600"));
}

// ---- Whole runs

DeckSpec oneBlock()
{
    DeckSpec s;
    s.mvCounts = {3};
    s.modes = {0};
    s.deflation = {1};
    s.mvNames = {"a1", "a2", "a3"};
    s.lvNames = {"A"};
    s.design = {{0}};
    s.data = {{1, 2, 2}, {2, 1, 3}, {3, 4, 3}, {4, 3, 5}, {5, 6, 4}, {6, 5, 7}};
    return s;
}

TEST(PlsxRuns, OneBlockModelHasNoCorrelationCriteria)
{
    const DeckRun run = runDeck(deckText(oneBlock()));
    const std::size_t first = findLine(run.lines, "    1  0.");
    ASSERT_LT(first, run.lines.size());
    // CR3 and CR4 are the third and fourth E12.4 fields.
    EXPECT_EQ(run.lines[first].substr(29, 24), "  0.0000E+00  0.0000E+00");
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
}

struct ConvergenceCase {
    const char* name;
    std::int32_t niter;
    std::int32_t out;
    const char* closing;  // empty: none
    bool failed;
};

class PlsxConvergence : public ::testing::TestWithParam<ConvergenceCase> {};

TEST_P(PlsxConvergence, ClosingLineAndStatus)
{
    const ConvergenceCase& c = GetParam();
    DeckSpec spec;
    spec.parameters[1] = c.out;
    spec.parameters[3] = c.niter;
    const DeckRun run = runDeck(deckText(spec));
    if (std::string(c.closing).empty()) {
        EXPECT_EQ(findLine(run.lines, "0No Convergence"), run.lines.size());
        EXPECT_EQ(findLine(run.lines, "0Convergence"), run.lines.size());
    } else {
        EXPECT_TRUE(hasLine(run.lines, c.closing));
    }
    EXPECT_TRUE(hasLine(run.lines, c.failed ? "0        ==KSTW problem, eh?" : "0        ==KSTW no prob, eh?"));
    EXPECT_EQ(run.messages.back(), (std::pair<std::int32_t, std::int32_t>{c.failed ? 2 : 1, c.failed ? 6 : 5}));
    // No error line: non-convergence is a failure without an error number.
    EXPECT_EQ(findLine(run.lines, "0   +++ Error"), run.lines.size());
}

// The small model's CR1 first falls below 1.0E-5 in cycle 4.
INSTANTIATE_TEST_SUITE_P(
    Limits, PlsxConvergence,
    ::testing::Values(
        ConvergenceCase{"OneCycleFailsAtResultsLevel2", 1, 2252,
                        "0No Convergence until Iteration Cycle No.   1", true},
        ConvergenceCase{"OneCycleFailsAtDefaultResultsLevel", 1, 2250,
                        "0No Convergence until Iteration Cycle No.   1", true},
        ConvergenceCase{"OneCycleSucceedsAtResultsLevel1", 1, 2251, "", false},
        ConvergenceCase{"ConvergingInTheLastCycleIsAFailure", 4, 2255,
                        "0No Convergence until Iteration Cycle No.   4", true},
        ConvergenceCase{"ConvergingBeforeTheLastCycle", 5, 2255,
                        "0Convergence at Iteration Cycle No.   4", false}),
    [](const ::testing::TestParamInfo<ConvergenceCase>& info) { return std::string(info.param.name); });

// The "Weights (Estimation metric)" values printed last before line UNTIL.
std::vector<std::string> lastWeights(const std::vector<std::string>& lines, std::size_t until)
{
    std::size_t at = lines.size();
    for (std::size_t i = 0; i < until && i < lines.size(); ++i)
        if (lines[i].starts_with("0Weights (Estimation metric)"))
            at = i;
    std::vector<std::string> values;
    if (at + 1 >= lines.size())
        return values;
    for (std::size_t f = 1; f + 12 <= lines[at + 1].size(); f += 12)
        values.push_back(lines[at + 1].substr(f, 12));
    return values;
}

TEST(PlsxRuns, InwardBlockDropsOneMvPerDimension)
{
    DeckSpec spec;
    spec.parameters = {3, 2555, 1, 100, 5, 1, 0, 0};
    spec.mvCounts = {3, 3};
    spec.modes = {1, 0};
    spec.mvNames = {"a1", "a2", "a3", "b1", "b2", "b3"};
    spec.data = {{1, 2, 2, 1, 2, 1}, {2, 1, 3, 3, 1, 2}, {3, 4, 3, 4, 5, 3}, {4, 3, 5, 4, 2, 5},
                 {5, 6, 4, 6, 6, 4}, {6, 5, 7, 5, 3, 7}, {2, 3, 1, 2, 4, 2}, {4, 4, 5, 6, 5, 6},
                 {7, 5, 6, 7, 7, 5}, {3, 1, 2, 2, 1, 3}};
    const DeckRun run = runDeck(deckText(spec));
    const std::size_t dim2 = findLine(run.lines, "0Dimension No.  2");
    const std::size_t dim3 = findLine(run.lines, "0Dimension No.  3");
    ASSERT_LT(dim3, run.lines.size());
    const std::vector<std::string> first = lastWeights(run.lines, dim2);
    const std::vector<std::string> second = lastWeights(run.lines, dim3);
    const std::vector<std::string> third = lastWeights(run.lines, run.lines.size());
    const std::string zero = "  0.0000E+00";
    ASSERT_EQ(first.size(), 6u);
    EXPECT_NE(first[2], zero);
    EXPECT_NE(second[1], zero);
    EXPECT_EQ(second[2], zero);
    EXPECT_EQ(third[1], zero);
    EXPECT_EQ(third[2], zero);
    EXPECT_NE(third[0], zero);
    EXPECT_EQ(findLine(run.lines, "0   +++ Error"), run.lines.size());
}

TEST(PlsxRuns, CaseWithAllMvsOfABlockMissingHasNoScore)
{
    DeckSpec spec;
    spec.cardStyle = 0;
    spec.missingFlag = 1;
    spec.parameters[1] = 2256;
    spec.data = {{0, 0, 0, 0}, {1, 2, 2, 1}, {2, 1, 3, 3}, {0, 0, 3, 4}, {4, 3, 5, 4},
                 {5, 6, 4, 6}, {6, 5, 7, 5}, {2, 3, 1, 2}, {4, 4, 5, 6}};
    const DeckRun run = runDeck(deckText(spec), 0);
    const std::size_t eta = findLine(run.lines, "0Eta  .. Latent variables");
    const std::size_t row = findLine(run.lines, " c4      ", eta);
    ASSERT_LT(row, run.lines.size());
    EXPECT_EQ(run.lines[row].substr(11, 10), "    -9.999");
    EXPECT_NE(run.lines[row].substr(21, 10), "    -9.999");
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
}

TEST(PlsxRuns, PredictionResidualsOfAnExogenousBlockEndTheRun)
{
    DeckSpec spec;
    spec.parameters[0] = 2;
    spec.deflation = {2, 1};
    const DeckRun run = runDeck(deckText(spec));
    const std::size_t dim2 = findLine(run.lines, "0Dimension No.  2");
    ASSERT_LT(dim2, run.lines.size());
    EXPECT_LT(findLine(run.lines, "0Error in iteration Cylce   1, Block   1", dim2), run.lines.size());
    EXPECT_LT(findLine(run.lines, "0   +++ Error 611 in PLSX,  Inner approximation error with cconstruct.", dim2),
              run.lines.size());
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW problem, eh?"));
    // The run ends after the failed dimension's tables: no closing matrices.
    EXPECT_EQ(findLine(run.lines, "0Theta", dim2), run.lines.size());
}

TEST(PlsxRuns, ConstantMvUnderMetric2HasWeightAndCommunalityZero)
{
    DeckSpec spec;
    spec.parameters[5] = 2;
    spec.mvCounts = {3, 2};
    spec.mvNames = {"a1", "a2", "k", "b1", "b2"};
    spec.data = {{1, 2, 5, 2, 1}, {2, 1, 5, 3, 3}, {3, 4, 5, 3, 4}, {4, 3, 5, 5, 4},
                 {5, 6, 5, 4, 6}, {6, 5, 5, 7, 5}, {2, 3, 5, 1, 2}, {4, 4, 5, 5, 6}};
    const DeckRun run = runDeck(deckText(spec));
    EXPECT_TRUE(hasLine(run.lines, " k             0.0000    0.0000    0.0000    0.0000    0.0000    0.0000"));
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
}

TEST(PlsxRuns, BlocksWithoutDeflationCountEveryMvInLaterDimensions)
{
    DeckSpec spec;
    spec.parameters[0] = 2;
    spec.deflation = {0, 0};
    const DeckRun run = runDeck(deckText(spec));
    // The data stay as they are, so dimension 2 repeats dimension 1 and every MV's
    // communality doubles, the second MV of a block included.
    const std::size_t dim2 = findLine(run.lines, "0Dimension No.  2");
    const std::size_t b2First = findLine(run.lines, " b2      ");
    const std::size_t b2Second = findLine(run.lines, " b2      ", dim2);
    ASSERT_LT(b2Second, run.lines.size());
    const double first = numberAt(run.lines[b2First], 51, 10);
    const double second = numberAt(run.lines[b2Second], 51, 10);
    EXPECT_NEAR(second, 2 * first, 0.00015);
    // With two dimensions the LVs of both are correlated after the last one.
    EXPECT_LT(findLine(run.lines, "0R  .. LV-Correlation matrix ", dim2), run.lines.size());
}

TEST(PlsxRuns, CrossLoadingsGoToTheApplicationEveryDimension)
{
    DeckSpec spec;
    spec.parameters[0] = 2;
    std::vector<CrossLoadings> calls;
    std::vector<double> firstTable;
    EngineSetup setup;
    setup.crossLoadingWriter = [&](const CrossLoadings& c) {
        calls.push_back(c);
        if (firstTable.empty())
            firstTable.assign(c.table.begin(), c.table.end());
        return true;
    };
    const DeckRun run = runDeck(deckText(spec), 1, setup);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ncases, 8);
    EXPECT_EQ(calls[0].nmvtot, 4);
    EXPECT_EQ(calls[0].nblocs, 2);
    ASSERT_EQ(firstTable.size(), 10000u);
    // Under metric 1 the loading of a1 is its correlation with LV A (0.9667 in the listing).
    EXPECT_NEAR(firstTable[0], 0.9667, 0.00005);
    // Row 3 (b1), column 2 (B): 0.9221.
    EXPECT_NEAR(firstTable[100 + 2], 0.9221, 0.00005);
}

TEST(PlsxRuns, CrossLoadingTableHoldsTheFirstHundredMvs)
{
    DeckSpec spec;
    spec.mvCounts = {101, 2};
    spec.mvNames.clear();
    for (int i = 1; i <= 103; ++i)
        spec.mvNames.push_back("v" + std::to_string(i));
    spec.data.assign(6, std::vector<double>(103));
    for (std::size_t c = 0; c < 6; ++c)
        for (std::size_t k = 0; k < 103; ++k)
            spec.data[c][k] = static_cast<double>((c * (k % 7 + 1) + k) % 5);
    std::vector<double> table;
    EngineSetup setup;
    setup.crossLoadingWriter = [&](const CrossLoadings& c) {
        table.assign(c.table.begin(), c.table.end());
        return true;
    };
    const DeckRun run = runDeck(deckText(spec), 1, setup);
    ASSERT_EQ(table.size(), 10000u);
    EXPECT_NE(table[99], 0.0);
    EXPECT_NE(table[100 + 99], 0.0);
    EXPECT_EQ(table[2 * 100], 0.0);
}

}  // namespace
}  // namespace kestrova::engine
