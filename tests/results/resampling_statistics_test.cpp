#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/document.h"
#include "named_model.h"
#include "results/resampling_statistics.h"
#include "results/result_set.h"
#include "doubles/recording_host.h"

namespace kestrova {
namespace {

using testing::buildNamedModel;
using testing::fillResults;
using testing::NamedModel;

// A one-column table with the full-sample value FULL and the subsample values SAMPLES.
ResultTable oneColumn(double full, const std::vector<double>& samples)
{
    ResultTable table;
    EXPECT_TRUE(table.allocate(1, samples.size() + 1, kStatisticRows));
    table.deckRow(0)[0] = full;
    for (std::size_t i = 0; i < samples.size(); ++i)
        table.deckRow(i + 1)[0] = samples[i];
    return table;
}

double at(const ResultTable& table, StatisticRow row) { return table.statisticRow(row)[0]; }

struct AdjustmentCase {
    std::size_t n;
    double factor;  // adjusted standard error over standard error
};

class JackknifeAdjustmentTest : public ::testing::TestWithParam<AdjustmentCase> {};

TEST_P(JackknifeAdjustmentTest, AdjustedStandardErrorIsTheStandardErrorTimesRootF)
{
    std::vector<double> samples;
    for (std::size_t i = 0; i < GetParam().n; ++i)
        samples.push_back(0.5 + 0.01 * static_cast<double>(i * i));
    ResultTable table = oneColumn(0.55, samples);
    ASSERT_TRUE(computeStatistics(table, RunKind::Jackknife, true));
    EXPECT_GT(at(table, kStandardError), 0.0);
    EXPECT_DOUBLE_EQ(at(table, kAdjustedStandardError),
                     at(table, kStandardError) * GetParam().factor);
    EXPECT_DOUBLE_EQ(at(table, kAdjustedTStatistic),
                     std::fabs(at(table, kJackknifeEstimate) / at(table, kAdjustedStandardError)));
}

INSTANTIATE_TEST_SUITE_P(GoodSubsamples, JackknifeAdjustmentTest,
                         ::testing::Values(AdjustmentCase{10, std::sqrt(2.0)},
                                           AdjustmentCase{3, std::sqrt(2.0)},
                                           AdjustmentCase{2, std::sqrt(3.0)}),
                         [](const auto& info) { return "N" + std::to_string(info.param.n); });

// Full sample -2, subsamples 0, -1, -2: the subsample mean is -1, the pseudo-values are
// -6, -4, -2 and the jackknife estimate -4.
TEST(StatisticsTest, BootstrapTUsesTheFullSampleAndJackknifeTheJackknifeEstimate)
{
    ResultTable bootstrap = oneColumn(-2.0, {0.0, -1.0, -2.0});
    ASSERT_TRUE(computeStatistics(bootstrap, RunKind::Bootstrap, true));
    EXPECT_DOUBLE_EQ(at(bootstrap, kEstimateSum), -3.0);
    EXPECT_DOUBLE_EQ(at(bootstrap, kSubsampleMean), -1.0);
    EXPECT_DOUBLE_EQ(at(bootstrap, kSquaredDeviations), 2.0);
    EXPECT_DOUBLE_EQ(at(bootstrap, kStandardError), 1.0);
    EXPECT_DOUBLE_EQ(at(bootstrap, kTStatistic), 2.0);  // |-2 / 1|, not |-1 / 1|
    EXPECT_EQ(at(bootstrap, kStandardDeviation), 0.0);   // not a bootstrap row
    EXPECT_EQ(at(bootstrap, kAdjustedStandardError), 0.0);

    ResultTable jackknife = oneColumn(-2.0, {0.0, -1.0, -2.0});
    ASSERT_TRUE(computeStatistics(jackknife, RunKind::Jackknife, true));
    EXPECT_DOUBLE_EQ(at(jackknife, kPseudoValueSum), -12.0);
    EXPECT_DOUBLE_EQ(at(jackknife, kJackknifeEstimate), -4.0);
    EXPECT_DOUBLE_EQ(at(jackknife, kSubsampleMean), -1.0);
    EXPECT_DOUBLE_EQ(at(jackknife, kSquaredDeviations), 8.0);
    EXPECT_DOUBLE_EQ(at(jackknife, kStandardDeviation), 2.0);
    EXPECT_DOUBLE_EQ(at(jackknife, kStandardError), 2.0 / std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(at(jackknife, kTStatistic), 2.0 * std::sqrt(3.0));  // |-4 / SE|
    EXPECT_DOUBLE_EQ(at(jackknife, kAdjustedStandardError), std::sqrt(2.0) * 2.0 / std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(at(jackknife, kAdjustedTStatistic), std::sqrt(6.0));
}

TEST(StatisticsTest, ZeroStandardErrorGivesTStatisticsOfZero)
{
    for (RunKind kind : {RunKind::Bootstrap, RunKind::Jackknife}) {
        ResultTable table = oneColumn(0.5, {0.5, 0.5, 0.5});
        table.statisticRow(kAdjustedTStatistic)[0] = 9.0;
        ASSERT_TRUE(computeStatistics(table, kind, true));
        EXPECT_EQ(at(table, kStandardError), 0.0);
        EXPECT_EQ(at(table, kTStatistic), 0.0);
        EXPECT_EQ(at(table, kAdjustedTStatistic), kind == RunKind::Jackknife ? 0.0 : 9.0);
    }
}

TEST(StatisticsTest, IndividualSignChangesCountAnOppositeSignReversedButNeverAZero)
{
    ResultTable individual = oneColumn(0.7, {-0.8, 0.6, 0.0});
    ASSERT_TRUE(computeStatistics(individual, RunKind::Bootstrap, false));
    EXPECT_DOUBLE_EQ(at(individual, kEstimateSum), 1.4);  // 0.8 + 0.6 + 0
    ResultTable kept = oneColumn(0.7, {-0.8, 0.6, 0.0});
    ASSERT_TRUE(computeStatistics(kept, RunKind::Bootstrap, true));
    EXPECT_DOUBLE_EQ(at(kept, kEstimateSum), -0.2);
    ResultTable zeroFull = oneColumn(0.0, {-0.8, 0.6});
    ASSERT_TRUE(computeStatistics(zeroFull, RunKind::Bootstrap, false));
    EXPECT_DOUBLE_EQ(at(zeroFull, kEstimateSum), -0.2);
}

TEST(StatisticsTest, SuppliedValueTakesThePlaceOfTheMean)
{
    ResultTable table = oneColumn(-2.0, {0.0, -1.0, -2.0});
    table.suppliedValues = true;
    table.suppliedRow = {-2.0};
    ASSERT_TRUE(computeStatistics(table, RunKind::Bootstrap, true));
    EXPECT_DOUBLE_EQ(at(table, kSubsampleMean), -2.0);
    EXPECT_DOUBLE_EQ(at(table, kSquaredDeviations), 5.0);  // 4 + 1 + 0
}

TEST(StatisticsTest, FewerThanTwoSubsamplesComputeNothing)
{
    ResultTable table = oneColumn(1.0, {2.0});
    EXPECT_FALSE(computeStatistics(table, RunKind::Jackknife, true));
    EXPECT_EQ(at(table, kEstimateSum), 0.0);
}

// Alpha (a1, a2) -> Beta (b1) -> Gamma (g1), Gamma -> Alpha, and Delta without indicators.
const NamedModel kFourBlocks{{{"Alpha", {"a1", "a2"}}, {"Beta", {"b1"}}, {"Gamma", {"g1"}},
                              {"Delta", {}}},
                             {{0, 1}, {1, 2}, {2, 0}}};

TEST(ReliabilityTest, CompositeReliabilityAndAverageVarianceExtractedPerConstruct)
{
    Document document;
    buildNamedModel(document, kFourBlocks);
    ResultSet results;
    fillResults(document, results, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                {{0.8, -0.6, 0.5, 1.0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 2);
    computeReliabilities(document, results);
    const std::span<const double> reliability =
        results.table(TableId::CompositeReliabilities).statisticRow(0);
    const std::span<const double> variance =
        results.table(TableId::AverageVariancesExtracted).statisticRow(0);
    // Alpha: A = 1.4, E = 0.36 + 0.64 = 1.0, Q = 1.0.
    EXPECT_DOUBLE_EQ(reliability[0], 1.96 / 2.96);
    EXPECT_DOUBLE_EQ(variance[0], 0.5);
    EXPECT_DOUBLE_EQ(reliability[1], 0.25 / 1.0);
    EXPECT_DOUBLE_EQ(variance[2], 1.0);
    EXPECT_TRUE(std::isnan(reliability[3]));
    EXPECT_TRUE(std::isnan(variance[3]));
}

std::string changeLines(const Document& document, const ResultSet& results, TableId id)
{
    std::string text;
    EXPECT_EQ(writeIndividualChangeLines(document, results, id,
                                         [&](std::string_view line) { text += line; }),
              kOk);
    return text;
}

TEST(ChangeLinesTest, IndividualChangesAreReportedByRowWithEightCharacterNames)
{
    Document document;
    buildNamedModel(document, {{{"Satisfaction", {"sat 1", "a2"}}, {"Beta", {"b1"}}}, {{0, 1}}});
    ResultSet results;
    fillResults(document, results, {{0.7, -0.2, 0.0}, {-0.8, -0.1, 0.3}, {0.6, 0.2, -0.1}},
                {{0.7, 0.6, 0.5}, {0.7, 0.6, 0.5}, {0.7, 0.6, 0.5}}, {{0.4}, {0.3}, {-0.4}}, 2);
    EXPECT_EQ(changeLines(document, results, TableId::Weights),
              "Sample 1, Latent Variable Satisfac, Indicator sat 1   , changed from negative to positive.\r\n"
              "Sample 2, Latent Variable Satisfac, Indicator a2      , changed from positive to negative.\r\n");
    EXPECT_EQ(changeLines(document, results, TableId::Loadings), "");
    EXPECT_EQ(changeLines(document, results, TableId::PathCoefficients),
              "Sample 2, Path from Latent Variable Satisfac, to Latent Variable Beta    , changed from negative to positive.\r\n");
}

TEST(ChangeLinesTest, IndicatorWithoutNameIsAnInternalError)
{
    RecordingHost host;
    Document document(&host);
    buildNamedModel(document, {{{"Alpha", {"a1"}}}, {}});
    document.constructAt(0)->indicators.elementAt(0)->nameIndex = 7;
    ResultSet results;
    fillResults(document, results, {{0.5}, {-0.5}, {0.5}}, {{0.5}, {0.5}, {0.5}}, {{}, {}, {}}, 2);
    std::string text;
    EXPECT_EQ(writeIndividualChangeLines(document, results, TableId::Weights,
                                         [&](std::string_view line) { text += line; }),
              kFailed);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("PLS - Internal Error (pg7)"), std::string::npos);
    EXPECT_EQ(text, "");
}

TEST(ConstructSignChangeTest, FlippedBlockAndItsPathsToUnflippedNeighboursAreNegated)
{
    Document document;
    buildNamedModel(document, kFourBlocks);
    ResultSet results;
    // Row 1 reproduces Alpha with its signs reversed; row 2 reproduces every block as it is.
    fillResults(document, results,
                {{0.6, 0.5, 1.0, 1.0}, {-0.55, -0.52, 0.9, 1.0}, {0.6, 0.5, 1.0, 1.0}},
                {{0.7, 0.6, 0.9, 0.8}, {-0.69, -0.62, 0.85, 0.8}, {0.7, 0.6, 0.9, 0.8}},
                {{0.3, 0.4, 0.5}, {-0.31, 0.41, -0.52}, {0.3, 0.4, 0.5}}, 2);
    std::string report;
    applyConstructSignChanges(document, results, [&](std::string_view line) { report += line; });
    const ResultTable& weights = results.table(TableId::Weights);
    const ResultTable& loadings = results.table(TableId::Loadings);
    const ResultTable& paths = results.table(TableId::PathCoefficients);
    EXPECT_DOUBLE_EQ(loadings.deckRow(1)[0], 0.69);
    EXPECT_DOUBLE_EQ(loadings.deckRow(1)[1], 0.62);
    EXPECT_DOUBLE_EQ(weights.deckRow(1)[0], 0.55);
    EXPECT_DOUBLE_EQ(weights.deckRow(1)[1], 0.52);
    EXPECT_DOUBLE_EQ(loadings.deckRow(1)[2], 0.85);
    EXPECT_DOUBLE_EQ(paths.deckRow(1)[0], 0.31);   // Alpha -> Beta
    EXPECT_DOUBLE_EQ(paths.deckRow(1)[1], 0.41);   // Beta -> Gamma: neither flipped
    EXPECT_DOUBLE_EQ(paths.deckRow(1)[2], 0.52);   // Gamma -> Alpha
    EXPECT_DOUBLE_EQ(loadings.deckRow(0)[0], 0.7);  // the full sample stays
    EXPECT_DOUBLE_EQ(paths.deckRow(2)[0], 0.3);
    EXPECT_EQ(report,
              "Sample 1, Latent Variable Alpha   , Weight's and Loading's signs changed.\r\n"
              "Sample 1, Signs changed between Latent Variable Alpha   , and Latent variable Beta    .\r\n"
              "Sample 1, Signs changed between Latent Variable Gamma   , and Latent variable Alpha   .\r\n");
    for (const Construct& c : document.constructs())
        EXPECT_FALSE(c.signFlipped) << c.label.str();  // the decisions of the last row
}

TEST(ConstructSignChangeTest, PathsAreVisitedBySourceThenTarget)
{
    Document document;
    // Links in list order: A -> C, A -> B; both targets flip against A.
    buildNamedModel(document, {{{"A", {"a"}}, {"B", {"b"}}, {"C", {"c"}}}, {{0, 2}, {0, 1}}});
    ResultSet results;
    fillResults(document, results, {{1, 1, 1}, {1, -1, -1}, {1, 1, 1}}, {{1, 1, 1}, {1, -1, -1}, {1, 1, 1}},
                {{0.2, 0.3}, {0.2, 0.3}, {0.2, 0.3}}, 2);
    std::string report;
    applyConstructSignChanges(document, results, [&](std::string_view line) { report += line; });
    EXPECT_NE(report.find("Latent variable B       .\r\nSample 1, Signs changed between Latent "
                          "Variable A       , and Latent variable C       ."),
              std::string::npos)
        << report;
    EXPECT_DOUBLE_EQ(results.table(TableId::PathCoefficients).deckRow(1)[0], -0.2);
    EXPECT_DOUBLE_EQ(results.table(TableId::PathCoefficients).deckRow(1)[1], -0.3);
}

TEST(FullSampleSignCorrectionTest, NegativeLoadingSumFlipsTheBlockInTablesAndSlots)
{
    Document document;
    buildNamedModel(document, kFourBlocks);
    ResultSet results;
    fillResults(document, results, {{-0.6, 0.1, 0.9, 1.0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                {{-0.7, 0.2, 0.9, 0.8}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {{0.3, 0.4, 0.5}, {0, 0, 0}, {0, 0, 0}},
                2);
    correctFullSampleSigns(document, results);
    EXPECT_DOUBLE_EQ(results.table(TableId::Loadings).deckRow(0)[0], 0.7);
    EXPECT_DOUBLE_EQ(results.table(TableId::Loadings).deckRow(0)[1], -0.2);
    EXPECT_DOUBLE_EQ(results.table(TableId::Weights).deckRow(0)[0], 0.6);
    const Indicator& a2 = *document.constructAt(0)->indicators.elementAt(1);
    EXPECT_DOUBLE_EQ(a2.values[kIndicatorWeight], -0.1);
    EXPECT_DOUBLE_EQ(a2.values[kIndicatorLoading], -0.2);
    const std::span<const double> paths = results.table(TableId::PathCoefficients).deckRow(0);
    EXPECT_DOUBLE_EQ(paths[0], -0.3);
    EXPECT_DOUBLE_EQ(paths[1], 0.4);
    EXPECT_DOUBLE_EQ(paths[2], -0.5);
    EXPECT_DOUBLE_EQ(document.constructAt(2)->links.elementAt(0)->pathCoefficient, -0.5);
    EXPECT_TRUE(document.constructAt(0)->signFlipped);
    EXPECT_FALSE(document.constructAt(1)->signFlipped);
    EXPECT_FALSE(document.constructAt(3)->signFlipped);
}

TEST(SignChangesOfTheResultsAlone, ChangeTheTablesAsTheModelVersionsDoAndLeaveTheModel)
{
    // Full sample: Alpha's loadings sum below zero; row 1 holds Alpha with its signs reversed.
    const auto fill = [](Document& document, ResultSet& results) {
        buildNamedModel(document, kFourBlocks);
        fillResults(document, results,
                    {{-0.6, 0.1, 0.9, 1.0}, {0.55, 0.52, 0.9, 1.0}, {-0.6, 0.1, 1.0, 1.0}},
                    {{-0.7, 0.2, 0.9, 0.8}, {0.69, 0.62, 0.85, 0.8}, {-0.7, 0.2, 0.9, 0.8}},
                    {{0.3, 0.4, 0.5}, {0.31, 0.41, -0.52}, {0.3, 0.4, 0.5}}, 2);
    };
    Document changed, untouched;
    ResultSet expected, results;
    fill(changed, expected);
    fill(untouched, results);
    correctFullSampleSigns(changed, expected);
    applyConstructSignChanges(changed, expected, {});
    const std::vector<bool> full = fullSampleSignFlips(untouched, results);
    const std::vector<bool> last = constructSignChanges(untouched, results, {});
    EXPECT_EQ(full, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(last, (std::vector<bool>{true, false, false, false}));  // row 2 against row 0
    for (TableId id : {TableId::Weights, TableId::Loadings, TableId::PathCoefficients})
        for (std::size_t row = 0; row < 3; ++row) {
            const std::span<const double> a = expected.table(id).deckRow(row);
            const std::span<const double> b = results.table(id).deckRow(row);
            EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()))
                << static_cast<int>(id) << " row " << row;
        }
    EXPECT_FALSE(untouched.constructAt(0)->signFlipped);
    EXPECT_DOUBLE_EQ(untouched.constructAt(0)->indicators.elementAt(1)->values[kIndicatorLoading],
                     0.0);
}

}  // namespace
}  // namespace kestrova
