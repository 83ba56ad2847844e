#include "results/quality_criteria.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "named_model.h"
#include "tiny_model.h"
#include "results/result_layout.h"
#include "results/result_set.h"

namespace kestrova {
namespace {

using testing::buildNamedModel;
using testing::NamedModel;
using testing::TinyModel;

TEST_F(TinyModel, LayoutLeavesTheGhostOut)
{
    const ResultLayout layout = resultLayoutOf(document);
    ASSERT_EQ(layout.blocks.size(), 2u);
    EXPECT_EQ(layout.blocks[0].label, "A");
    EXPECT_EQ(layout.blocks[1].label, "B");
    EXPECT_EQ(layout.blocks[1].column, 2u);
    EXPECT_EQ(layout.blocks[1].indicatorColumns, (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(layout.blocks[1].indicatorNames, (std::vector<std::string>{"b1", "b2"}));
    ASSERT_EQ(layout.paths.size(), 1u);
    EXPECT_EQ(layout.paths[0].column, 0u);
}

TEST_F(TinyModel, EveryCriterionHasItsHandValue)
{
    const QualityCriteria c =
        computeQualityCriteria(resultLayoutOf(document), results, 0, cases, 1);
    constexpr double kTol = 1e-12;
    EXPECT_EQ(c.cases, 8u);
    ASSERT_EQ(c.reliability.size(), 2u);
    // alpha = m / (m - 1) (1 - m / (m + m (m - 1) r)); with equal weights rho_A = 2r / (1 + r).
    EXPECT_NEAR(c.reliability[0].alpha, 0.75, kTol);
    EXPECT_NEAR(c.reliability[1].alpha, 1.0 / 3.0, kTol);
    EXPECT_NEAR(c.reliability[0].rhoA, 0.75, kTol);
    EXPECT_NEAR(c.reliability[1].rhoA, 1.0 / 3.0, kTol);
    EXPECT_NEAR(c.reliability[0].rhoC, 2.89 / 3.44, kTol);
    EXPECT_NEAR(c.reliability[1].rhoC, 1.69 / 2.84, kTol);
    EXPECT_NEAR(c.reliability[0].ave, 0.725, kTol);
    EXPECT_NEAR(c.reliability[1].ave, 0.425, kTol);

    // Scores a1 + a2 and b1 + b2 correlate 4 (0.4) / sqrt(3.2 * 2.4) = 1 / sqrt(3).
    EXPECT_NEAR(c.fornellLarcker[0][0], std::sqrt(0.725), kTol);
    EXPECT_NEAR(c.fornellLarcker[1][1], std::sqrt(0.425), kTol);
    EXPECT_NEAR(c.fornellLarcker[0][1], 1.0 / std::sqrt(3.0), kTol);
    EXPECT_NEAR(c.fornellLarcker[1][0], 1.0 / std::sqrt(3.0), kTol);
    EXPECT_NEAR(c.htmt[0][1], 0.4 / std::sqrt(0.6 * 0.2), kTol);
    EXPECT_EQ(c.htmt[1][0], c.htmt[0][1]);
    EXPECT_TRUE(std::isnan(c.htmt[0][0]));

    ASSERT_EQ(c.outerVif.size(), 4u);
    EXPECT_NEAR(c.outerVif[0].vif, 1.0 / (1.0 - 0.36), kTol);
    EXPECT_NEAR(c.outerVif[1].vif, 1.0 / (1.0 - 0.36), kTol);
    EXPECT_NEAR(c.outerVif[2].vif, 1.0 / (1.0 - 0.04), kTol);
    EXPECT_EQ(c.outerVif[3].block, 1u);
    EXPECT_EQ(c.outerVif[3].indicator, 1u);
    ASSERT_EQ(c.innerVif.size(), 1u);
    EXPECT_EQ(c.innerVif[0].block, 1u);
    EXPECT_EQ(c.innerVif[0].predictor, 0u);
    EXPECT_DOUBLE_EQ(c.innerVif[0].vif, 1.0);

    ASSERT_EQ(c.explained.size(), 1u);
    EXPECT_EQ(c.explained[0].block, 1u);
    EXPECT_NEAR(c.explained[0].r2, 1.0 / 3.0, kTol);
    EXPECT_NEAR(c.explained[0].r2Adjusted, 1.0 - (2.0 / 3.0) * 7.0 / 6.0, kTol);
    // R-squared with A is 1/3, without it 0: f2 = (1/3) / (2/3).
    ASSERT_EQ(c.f2.size(), 1u);
    EXPECT_NEAR(c.f2[0], 0.5, kTol);

    ASSERT_EQ(c.effects.size(), 1u);
    EXPECT_EQ(c.effects[0].from, 0u);
    EXPECT_EQ(c.effects[0].to, 1u);
    EXPECT_DOUBLE_EQ(c.effects[0].direct, 0.57735);
    EXPECT_DOUBLE_EQ(c.effects[0].indirect, 0.0);
    EXPECT_DOUBLE_EQ(c.effects[0].total, 0.57735);
    EXPECT_FALSE(c.effects[0].mediated);
}

TEST_F(TinyModel, RescaledMetricsTakeWeightsOnTheCentredRawData)
{
    // Metric 2 prints weights for the centred raw data: a weight divided by its column's
    // standard deviation (sqrt 5 for every column here) describes the same composite.
    for (DataCase& c : cases)
        c[0] = 10.0 * c[0] + 3.0;
    const double sd = std::sqrt(5.0);
    setRow(TableId::Weights, {0.5 / (10.0 * sd), 0.5 / sd, 9.0, 0.5 / sd, 0.5 / sd});
    const QualityCriteria c =
        computeQualityCriteria(resultLayoutOf(document), results, 0, cases, 2);
    EXPECT_NEAR(c.reliability[0].rhoA, 0.75, 1e-12);
    EXPECT_NEAR(c.fornellLarcker[0][1], 1.0 / std::sqrt(3.0), 1e-12);
}

TEST_F(TinyModel, CasesWithAMissingValueAreLeftOut)
{
    cases.push_back({std::nan(""), 100.0, -100.0, 7.0});
    const QualityCriteria c =
        computeQualityCriteria(resultLayoutOf(document), results, 0, cases, 1);
    EXPECT_EQ(c.cases, 8u);
    EXPECT_NEAR(c.reliability[0].alpha, 0.75, 1e-12);
}

TEST_F(TinyModel, WeightedHtmtIsTheHtmtOfTheCasesRepeated)
{
    cases.push_back({std::nan(""), 100.0, -100.0, 7.0});  // left out
    const ResultLayout layout = resultLayoutOf(document);
    const std::vector<std::int32_t> counts{3, 0, 1, 2, 0, 1, 1, 0, 4};
    std::vector<DataCase> repeated;
    for (std::size_t c = 0; c < cases.size(); ++c)
        for (std::int32_t k = 0; k < counts[c]; ++k)
            repeated.push_back(cases[c]);
    for (const int metric : {1, 4, 5}) {
        const auto expected = htmtMatrix(layout, repeated, metric);
        const auto weighted = weightedHtmtMatrix(layout, cases, counts, metric);
        ASSERT_EQ(weighted.size(), expected.size());
        ASSERT_TRUE(std::isfinite(expected[0][1])) << metric;
        for (std::size_t a = 0; a < expected.size(); ++a)
            for (std::size_t b = 0; b < expected.size(); ++b) {
                if (std::isnan(expected[a][b]))
                    EXPECT_TRUE(std::isnan(weighted[a][b])) << metric;
                else
                    EXPECT_NEAR(weighted[a][b], expected[a][b], 1e-12) << metric;
            }
    }
}

TEST_F(TinyModel, FormativeBlocksAndSingleIndicatorsHaveNoReliability)
{
    document.constructAt(0)->indicatorsInward = true;
    const QualityCriteria c =
        computeQualityCriteria(resultLayoutOf(document), results, 0, cases, 1);
    EXPECT_TRUE(std::isnan(c.reliability[0].alpha));
    EXPECT_TRUE(std::isnan(c.reliability[0].rhoC));
    EXPECT_TRUE(std::isnan(c.fornellLarcker[0][0]));
    EXPECT_FALSE(std::isnan(c.reliability[1].alpha));
}

// --- Effects ----------------------------------------------------------------------------

struct EffectsCase {
    std::string name;
    std::vector<std::pair<int, int>> links;
    std::vector<double> coefficients;  // per link
    // Expected (from, to, direct, indirect, total, mediated) in block order.
    std::vector<Effect> effects;
};

class Effects : public ::testing::TestWithParam<EffectsCase> {};

TEST_P(Effects, SumAllChainsOfPaths)
{
    const EffectsCase& param = GetParam();
    Document document;
    buildNamedModel(document, NamedModel{{{"A", {"a"}}, {"B", {"b"}}, {"C", {"c"}}, {"D", {"d"}}},
                                         param.links});
    const std::vector<Effect> effects =
        effectsOf(resultLayoutOf(document), param.coefficients);
    ASSERT_EQ(effects.size(), param.effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const Effect& want = param.effects[i];
        EXPECT_EQ(effects[i].from, want.from) << i;
        EXPECT_EQ(effects[i].to, want.to) << i;
        EXPECT_NEAR(effects[i].direct, want.direct, 1e-15) << i;
        if (std::isnan(want.total)) {
            EXPECT_TRUE(std::isnan(effects[i].indirect)) << i;
            EXPECT_TRUE(std::isnan(effects[i].total)) << i;
        } else {
            EXPECT_NEAR(effects[i].indirect, want.indirect, 1e-15) << i;
            EXPECT_NEAR(effects[i].total, want.total, 1e-15) << i;
        }
        EXPECT_EQ(effects[i].mediated, want.mediated) << i;
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Models, Effects,
    ::testing::Values(
        // A -> B -> C and A -> C: the indirect effect of A on C is 0.5 * 0.4.
        EffectsCase{"ChainWithShortcut",
                    {{0, 1}, {0, 2}, {1, 2}},
                    {0.5, 0.3, 0.4},
                    {{0, 1, 0.5, 0.0, 0.5, false},
                     {0, 2, 0.3, 0.2, 0.5, true},
                     {1, 2, 0.4, 0.0, 0.4, false}}},
        // Two routes from A to D: A -> B -> D and A -> C -> D.
        EffectsCase{"TwoMediators",
                    {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
                    {0.5, 0.2, 0.6, -0.5},
                    {{0, 1, 0.5, 0.0, 0.5, false},
                     {0, 2, 0.2, 0.0, 0.2, false},
                     {0, 3, 0.0, 0.3 - 0.1, 0.2, true},
                     {1, 3, 0.6, 0.0, 0.6, false},
                     {2, 3, -0.5, 0.0, -0.5, false}}},
        // A -> B -> A: no finite sum of chains.
        EffectsCase{"Cycle",
                    {{0, 1}, {1, 0}},
                    {0.5, 0.5},
                    {{0, 0, 0.0, kNaN, kNaN, true},
                     {0, 1, 0.5, kNaN, kNaN, true},
                     {1, 0, 0.5, kNaN, kNaN, true},
                     {1, 1, 0.0, kNaN, kNaN, true}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrova
