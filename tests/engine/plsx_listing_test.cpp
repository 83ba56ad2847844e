// Listing layouts of PLSX runs: a small model's whole listing at the default output levels,
// and the sections that the output levels switch on and off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plsx_test_support.h"
#include "../common/test_paths.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

TEST(PlsxListing, SmallModelAtDefaultLevelsMatchesTheFixture)
{
    const DeckRun run = runDeck(deckText(DeckSpec{}));
    ASSERT_EQ(run.result, kEntryDone);
    const std::string fixture = kestrova::testing::testData("engine/plsx_small.lst");
    // KESTROVA_UPDATE_FIXTURES=1 rewrites the fixture from this run, to be read by a person.
    if (std::getenv("KESTROVA_UPDATE_FIXTURES"))
        writeText(fixture, joinLines(maskClock(run.lines)));
    EXPECT_EQ(joinLines(maskClock(run.lines)), readText(fixture));
    // Entry, input read, four cycles, end of the iteration, success.
    EXPECT_EQ(run.messages, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                {0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {0, 4}, {1, 5}}));
}

}  // namespace
}  // namespace kestrova::engine

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

struct LevelCase {
    const char* name;
    std::int32_t out;
    std::vector<std::string> present;  // whole lines that must appear
    std::vector<std::string> absent;   // line beginnings that must not appear
};

class PlsxOutputLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(PlsxOutputLevels, SwitchSectionsOnAndOff)
{
    const LevelCase& c = GetParam();
    DeckSpec spec;
    spec.parameters[1] = c.out;
    const DeckRun run = runDeck(deckText(spec));
    for (const std::string& line : c.present)
        EXPECT_TRUE(hasLine(run.lines, line)) << "[" << line << "]";
    for (const std::string& prefix : c.absent)
        EXPECT_EQ(findLine(run.lines, prefix), run.lines.size()) << prefix;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PlsxOutputLevels,
    ::testing::Values(
        LevelCase{"Results3NoOuterModel", 2253,
                  {"0Inner Model"}, {"0Outer Model", "0Eta", "0Theta"}},
        LevelCase{"Results1NoTitleLineNoClosingMatrices", 2251,
                  {"0Dimension No.  1", "0Inner Model"},
                  {"1Small", "0Outer Model", "0Theta", "0Convergence"}},
        LevelCase{"Results6LatentVariableScores", 2256,
                  {"0Eta  .. Latent variables", "0Theta  .. Outer residual covariance "}, {}},
        LevelCase{"Cycle3WeightsEachCycle", 2355,
                  {"0Iteration No.   1          Change in Stop Criteria",
                   "0Estimates of Weights          ", "1Final Results"},
                  {"0R - LV-Correlation", "0Partial Least-Squares"}},
        LevelCase{"Cycle4CorrelationsButNoWeights", 2455,
                  {"0Iteration No.   2          Change in Stop Criteria",
                   "0R - LV-Correlation            "},
                  {"0Estimates of Weights", "0Weights (Estimation metric)"}},
        LevelCase{"Cycle7AllEstimationMetricBlocks", 2755,
                  {"0Squared Multiple Correlations ", "0Path Coefficients             ",
                   "0Weights (Estimation metric)   ", "0Loadings (Estimation metric)  "},
                  {}},
        LevelCase{"Cycle1NoIterationLines", 2155, {"0Convergence at Iteration Cycle No.   4"},
                  {"0Partial Least-Squares", "0Iteration No.", "    1  0."}},
        LevelCase{"Model2ShortEchoes", 2225,
                  {"0RXN                P  L  S  X", " Small test model                    ",
                   "0BLOC CAS DIM OUT WGH NIT DEC MET JAC JOD",
                   "    2   8   12225   1 100   5   1   0   0", "0MV(j)  =   2   2",
                   "0LV-Mode=   0   0", "0Deflate=   1   1"},
                  {"0RXN                              1.8", "0Means"}},
        LevelCase{"Model6MeansCovariancesAndDesign", 2265,
                  {"1Means and Standard Deviations of Data Matrix.",
                   " Variable            Mean   Stand.Deviat.",
                   " a1                 3.3750         1.5762",
                   "0S  .. MV-Covariance matrix  ",
                   "0D(B)  .. Design of path coefficients"},
                  {"0Y  .. Raw data matrix"}},
        LevelCase{"Model8ImmediateEchoes", 2285,
                  {"0RXN                P  L  S  X", "0RXN                              1.8",
                   "0MV(j)  =   2   2", "0LV-Mode=   0   0", "0Deflate=   1   1", "0VarName=",
                   " a1          a2          b1          b2          ",
                   "0Read matrix, Unit =  5, Rewind =  0 Format =(2A4,2F2.0)" + std::string(17, ' '),
                   "0Y  .. Raw data matrix, as read in   "},
                  {}}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST(PlsxListing, VarNameLinesHoldFiveNamesAndOnlyTheFirstHasALeadingBlank)
{
    DeckSpec spec;
    spec.parameters[1] = 2285;
    spec.mvCounts = {6, 1};
    spec.mvNames = {"v1", "v2", "v3", "v4", "v5", "v6", "w1"};
    spec.data.assign(5, {1, 2, 3, 4, 5, 6, 7});
    for (std::size_t c = 0; c < spec.data.size(); ++c)
        for (std::size_t k = 0; k < 7; ++k)
            spec.data[c][k] = static_cast<double>((c * 7 + k * 3) % 5);
    const DeckRun run = runDeck(deckText(spec));
    const std::size_t at = findLine(run.lines, "0VarName=");
    ASSERT_LT(at + 2, run.lines.size());
    EXPECT_EQ(run.lines[at + 1], " v1          v2          v3          v4          v5          ");
    EXPECT_EQ(run.lines[at + 2], "v6          w1          ");
}

}  // namespace
}  // namespace kestrova::engine

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

TEST(PlsxListing, EachRunStartsWithTheWorkspaceOfTheFirst)
{
    std::string first = deckText(DeckSpec{});
    first.erase(first.rfind("STOP"));
    // The second run's own NCOL and NROW cards repeat the first's.
    const DeckRun run = runDeck(first + deckText(DeckSpec{}));
    std::size_t reports = 0, successes = 0;
    for (const std::string& line : run.lines) {
        reports += line == "0Real words needed   10218 from 600000";
        successes += line == "0        ==KSTW no prob, eh?";
    }
    EXPECT_EQ(reports, 2u);
    EXPECT_EQ(successes, 2u);
}

}  // namespace
}  // namespace kestrova::engine
