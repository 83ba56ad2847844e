// PLSX input: parameter defaults and limits, echoes, block checks and the data preparation,
// one table of decks with the lines each must and must not produce.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plsx_test_support.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

// N cases of M values that vary enough for every block to have variance.
std::vector<std::vector<double>> patternData(std::size_t n, std::size_t m)
{
    std::vector<std::vector<double>> rows(n, std::vector<double>(m));
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t k = 0; k < m; ++k)
            rows[c][k] = static_cast<double>((c * (k + 3) + 7 * k + c * c) % 9 + 1);
    return rows;
}

struct InputCase {
    const char* name;
    std::function<void(DeckSpec&)> change;
    std::vector<std::string> present;   // whole lines that must appear
    std::vector<std::string> absent;    // line beginnings that must not appear
    std::vector<std::string> prefixes;  // line beginnings that must appear
};

class PlsxInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(PlsxInput, ParametersAndBlocks)
{
    const InputCase& c = GetParam();
    DeckSpec spec;
    c.change(spec);
    const DeckRun run = runDeck(deckText(spec), spec.cardStyle);
    ASSERT_EQ(run.result, kEntryDone);
    for (const std::string& line : c.present)
        EXPECT_TRUE(hasLine(run.lines, line)) << "[" << line << "]";
    for (const std::string& prefix : c.absent)
        EXPECT_EQ(findLine(run.lines, prefix), run.lines.size()) << prefix;
    for (const std::string& prefix : c.prefixes)
        EXPECT_LT(findLine(run.lines, prefix), run.lines.size()) << prefix;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, PlsxInput,
    ::testing::Values(
        InputCase{"CardStyle0NegativeCasesMeansAMissingCodeRow",
                  [](DeckSpec& s) {
                      s.cardStyle = 0;
                      s.missingFlag = 1;
                      s.parameters[1] = 2265;
                      s.data = patternData(31, 4);
                      s.data[0] = {9, 9, 9, 9};
                      // Nine marks a missing value from here on: 30 cases, 27 present in a1.
                      s.data[5][0] = s.data[6][0] = s.data[7][0] = 9;
                  },
                  {" Number of Cases        NCASES =   31"},
                  {},
                  {}},
        InputCase{"DefaultsAndLimits",
                  [](DeckSpec& s) { s.parameters = {0, 2255, 7, 0, 0, 9, 0, 0}; },
                  {" Number of Dimensions     NDIM =    1", " Inner Weighting Scheme  IWGHT =    3",
                   " Number of Iterations    NITER =  100", " Estimation Accuracy       EPS =    5",
                   " Analysed Data Metric   METRIC =    5"},
                  {},
                  {}},
        InputCase{"OutZeroIsTheDefaults", [](DeckSpec& s) { s.parameters[1] = 0; },
                  {"0Output Quantity           OUT = 2255"}, {}, {}},
        InputCase{"OutZeroTensDigitTakesFive", [](DeckSpec& s) { s.parameters[1] = 1308; },
                  {"0Output Quantity           OUT = 1358"}, {}, {}},
        InputCase{"ModelLevel1WritesNoEcho", [](DeckSpec& s) { s.parameters[1] = 2215; },
                  {}, {"0RXN", " Block   N-MV", "0MV(j)"}, {"0Inner Model"}},
        InputCase{"DimensionsLimitedToTheLargestBlock",
                  [](DeckSpec& s) {
                      s.parameters[0] = 4;
                      s.mvCounts = {3, 3};
                      s.mvNames = {"a1", "a2", "a3", "b1", "b2", "b3"};
                      s.data = patternData(12, 6);
                  },
                  {"0Dimension No.  3"}, {"0Dimension No.  4"}, {}},
        InputCase{"OmissionDistanceDividingTheCasesSwitchesBlindfoldingOff",
                  [](DeckSpec& s) {
                      s.parameters[6] = -2;
                      s.parameters[7] = 7;
                      s.data = patternData(70, 4);
                  },
                  {"0   +++ Error +++   in crossvalidation parameters",
                   " Omission distance is prime to N-of-cases.", " Crossvalidation will be omitted."},
                  {},
                  {}},
        InputCase{"CommunalityOfBlock2IsBlindfolded",
                  [](DeckSpec& s) {
                      s.parameters[6] = -2;
                      s.parameters[7] = 7;
                      s.data = patternData(71, 4);
                  },
                  {"0Blindfolded Block       BLIND =   -2", "   Omission Distance    BLINDO =    7"},
                  {"0   +++ Error +++   in crossvalidation"},
                  {}},
        InputCase{"OmissionDistanceOfOne",
                  [](DeckSpec& s) {
                      s.parameters[6] = 1;
                      s.parameters[7] = 1;
                  },
                  {" Omission distance must be greater than one.", " Crossvalidation will be omitted."},
                  {},
                  {}},
        InputCase{"BlindfoldedBlockOfOneMv",
                  [](DeckSpec& s) {
                      s.parameters[6] = 2;
                      s.parameters[7] = 3;
                      s.mvCounts = {3, 1};
                      s.mvNames = {"a1", "a2", "a3", "b1"};
                  },
                  {" Number of MV-s is equal to one.", " Crossvalidation will be omitted."},
                  {},
                  {}},
        InputCase{"BlindfoldedBlockLimitedToTheLastBlock",
                  [](DeckSpec& s) {
                      s.parameters[6] = 5;
                      s.parameters[7] = 3;
                  },
                  {"0Blindfolded Block       BLIND =    2"}, {}, {}},
        InputCase{"BlindfoldedInwardBlockIsWarned",
                  [](DeckSpec& s) {
                      s.parameters[6] = 2;
                      s.parameters[7] = 3;
                      s.modes = {0, 1};
                  },
                  {"0   +++ Warning +++", " Crossvalidation makes sense only in Mode A block.",
                   " B          2   yes    inward Endogen", "            4          Mode C"},
                  {},
                  {}},
        InputCase{"SingleMvInwardBlockIsShownOutward",
                  [](DeckSpec& s) {
                      s.mvCounts = {3, 1};
                      s.modes = {1, 1};
                      s.mvNames = {"a1", "a2", "a3", "b1"};
                  },
                  {" A          3   yes    inward  Exogen", " B          1   yes   outward Endogen",
                   "            4          Mode B"},
                  {},
                  {}},
        InputCase{"Mode305IsALagOfLv3",
                  [](DeckSpec& s) {
                      s.mvCounts = {2, 2, 2, 0};
                      s.modes = {0, 0, 0, 305};
                      s.deflation = {1, 1, 1, 0};
                      s.mvNames = {"a1", "a2", "b1", "b2", "c1", "c2"};
                      s.lvNames = {"A", "B", "C", "D"};
                      s.design = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}};
                      s.data = patternData(10, 6);
                  },
                  {" D         -3   no     lagged  Exogen", "0        ==KSTW no prob, eh?"},
                  {},
                  {}},
        InputCase{"ModeWithoutReferenceGivesThreeErrorLines",
                  [](DeckSpec& s) { s.modes = {0, 12}; },
                  {"0   +++ Error +++   in block  2, Mode( 2)= 12",
                   " Invalid transformation of latent variable.       ",
                   "0   +++ Error +++   in block  2, MV( 2)=  0",
                   " Invalid number of ohter latent variable.         ",
                   " Number of MV-s in block must be greater than one.",
                   "0        ==KSTW problem, eh?"},
                  {"1Small", "0Dimension"},
                  {"0   +++ Error 602 in PLSX,  N of MV-s in block must be greater than zero."}},
        InputCase{"BlockWithoutMvs",
                  [](DeckSpec& s) {
                      s.mvCounts = {4, 0};
                  },
                  {"0   +++ Error +++   in block  2, MV( 2)=  0"},
                  {"0   +++ Error +++   in block  2, Mode"},
                  {"0   +++ Error 602 in PLSX,  N of MV-s in block must be greater than zero."}},
        InputCase{"NoBlocks", [](DeckSpec& s) { s.blocks = 0; },
                  {"0   +++ Error +++", " Number of blocks must be greater than zero."},
                  {"0RXN"},
                  {"0   +++ Error 600 in PLSX,  N of Blocks must be greater than zero."}},
        InputCase{"TwoCasesAreEnough",
                  [](DeckSpec& s) { s.data = {{1, 2, 2, 1}, {2, 4, 3, 3}}; },
                  {"0        ==KSTW no prob, eh?"}, {"0   +++ Error"}, {}},
        InputCase{"OneCaseIsTooFew", [](DeckSpec& s) { s.data.resize(1); },
                  {" Number of cases must be greater than two."},
                  {},
                  {"0   +++ Error 605 in PLSX,  +++ Error in ERROR message routine, no message text found."}},
        InputCase{"Metric4KeepsTheMeans",
                  [](DeckSpec& s) {
                      s.parameters[5] = 4;
                      s.parameters[1] = 2265;
                  },
                  {" a1                 3.3750         1.5762"},
                  {" A             0.0000"},
                  {" A  "}},
        InputCase{"Metric1UsesMeansZero",
                  [](DeckSpec& s) { s.parameters[1] = 2265; },
                  {" a1                 3.3750         1.5762"},
                  {},
                  {" A             0.0000    0.0000"}}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(PlsxInputData, OldFormatReadsNoRows)
{
    DeckSpec spec;
    spec.dataFormat = "        OLD ";
    const DeckRun run = runDeck("EDIT\n" + deckText(spec));
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW no prob, eh?"));
    EXPECT_TRUE(hasLine(run.lines, "0        No errors reported."));
}

TEST(PlsxInputData, MissingCodeRowLeavesItsValuesOutOfTheMeans)
{
    DeckSpec spec;
    spec.cardStyle = 0;
    spec.missingFlag = 1;
    spec.parameters[1] = 2265;
    spec.data = {{9, 9, 9, 9}, {1, 2, 2, 1}, {9, 1, 3, 3}, {3, 4, 3, 4}, {5, 3, 5, 4}};
    const DeckRun run = runDeck(deckText(spec), 0);
    // a1: 1, 3 and 5 are present: mean 3, standard deviation sqrt(8/3).
    EXPECT_TRUE(hasLine(run.lines, " a1                 3.0000         1.6330"));
}

TEST(PlsxInputData, WorkspaceTooSmallSkipsEstimationAndReportsNineHundredTwice)
{
    const DeckRun run = runDeck(deckText(DeckSpec{}), 1, {}, 300);
    // The same words as a run that fits (the small-model fixture).
    EXPECT_TRUE(hasLine(run.lines, "0Real words needed   10218 from    300"));
    std::size_t errors = 0;
    for (const std::string& line : run.lines)
        errors += line.starts_with("0   +++ Error 900 in PLSX,  More Work Space in core required.");
    EXPECT_EQ(errors, 2u);
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW problem, eh?"));
    EXPECT_EQ(findLine(run.lines, "0Dimension"), run.lines.size());
    // The run's cards were all read: the end card ends the deck without error 100.
    EXPECT_EQ(findLine(run.lines, "0   +++ Error 100"), run.lines.size());
}

TEST(PlsxInputData, CharacterAreaTooSmallIsReportedAsSuchNotAsRealWords)
{
    const DeckRun run = runDeck(deckText(DeckSpec{}), 1, {}, 600000, 20);
    // The names need 2 words for each of 4 MVs, 2 LVs, 8 cases and 6 closing names.
    EXPECT_TRUE(hasLine(run.lines, "0Char words needed      41 from     20"));
    EXPECT_TRUE(hasLine(run.lines, "0Real words needed   10218 from 600000"));
    std::size_t characterErrors = 0;
    for (const std::string& line : run.lines) {
        EXPECT_FALSE(line.starts_with("0   +++ Error 900")) << line;
        characterErrors += line.starts_with("0   +++ Error 903 in PLSX");
    }
    // Once where the names were refused, once for the failed run.
    EXPECT_EQ(characterErrors, 2u);
    EXPECT_TRUE(hasLine(run.lines, "0        ==KSTW problem, eh?"));
}

TEST(PlsxInputData, WorkspaceNeedIsExactlyWhatARunTakes)
{
    const DeckSpec spec;
    const PlsxWorkspaceNeed need = plsxWorkspaceNeed(8, spec.mvCounts, 1, 0);
    const auto fits = [&](std::int64_t real, std::int64_t integer, std::int64_t character) {
        const DeckRun run = runDeck(deckText(spec), 1, {}, static_cast<std::int32_t>(real),
                                    static_cast<std::int32_t>(character),
                                    static_cast<std::int32_t>(integer));
        return hasLine(run.lines, "0        ==KSTW no prob, eh?") &&
               findLine(run.lines, "0   +++ Error") == run.lines.size();
    };
    EXPECT_TRUE(fits(need.realWords, need.integerWords, need.characterWords));
    EXPECT_FALSE(fits(need.realWords - 1, need.integerWords, need.characterWords));
    EXPECT_FALSE(fits(need.realWords, need.integerWords - 1, need.characterWords));
    EXPECT_FALSE(fits(need.realWords, need.integerWords, need.characterWords - 1));
}

}  // namespace
}  // namespace kestrova::engine
