#include <gtest/gtest.h>

#include <vector>

#include "support/run_state.h"
#include "pipeline/run_progress.h"
#include "doubles/recording_host.h"

namespace kestrova {
namespace {

TEST(RunProgress, EngineTextsByPhase)
{
    struct Case {
        int phase;
        const char* text;
    } cases[] = {
        {0, "PLS internal processing error 7"},
        {1, "Computation begins - initializing parameters(7)"},
        {2, "Reading data - computing means, sds and covariances (7)"},
        {3, "Computing inner and outer model weights - iteration cycle number: 7"},
        {4, "Calculating paths, loadings, and locations(7)"},
        {5, "No error - processing clean  , (7)"},
        {6, "Error detected during this run, (7)"},
        {9, "PLS internal error 7"},
        {-1, "PLS internal error 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineProgressText(7, c.phase), c.text) << c.phase;
}

TEST(RunProgress, DeckGeneratorTexts)
{
    EXPECT_EQ(deckProgressText(40, "Jackknife subsample 3: Case: %d"),
              "Jackknife subsample 3: Case: 40");
    EXPECT_EQ(deckProgressText(12, nullptr), "PGEN DLL internal error 12");
    EXPECT_EQ(deckProgressText(12, ""), "PGEN DLL internal error 12");
    EXPECT_EQ(formatWithNumber("Bootstrap subsample %d: Case: %%d", 4),
              "Bootstrap subsample 4: Case: %d");
    EXPECT_EQ(formatWithNumber("100%% at %d%s", -3), "100% at -3%s");
}

// A jackknife deck of 10 subsamples whose fourth subsample fails.
TEST(RunProgress, RecordsEachDeckOutcomeInTheStatusArray)
{
    RecordingHost host;
    RunState run;
    run.deckStatus.assign(11, 0);
    RunProgress progress(run, host);
    for (int deck = 0; deck <= 10; ++deck) {
        progress.engineProgress(1024, 0, 1);
        progress.engineProgress(1024, deck == 4 ? 2 : 1, deck == 4 ? 6 : 5);
    }
    EXPECT_EQ(run.deckStatus,
              (std::vector<std::int32_t>{5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(run.decksReported, 11);
    EXPECT_EQ(host.helpLines.back(), "No error - processing clean  , (1)");
    EXPECT_EQ(host.dispatchCount, 22);
}

TEST(RunProgress, NothingRecordedWithoutAStatusArrayAndNothingPastItsEnd)
{
    RecordingHost host;
    RunState run;
    RunProgress progress(run, host);
    progress.engineProgress(1024, 1, 5);
    EXPECT_EQ(run.decksReported, 0);

    run.deckStatus.assign(1, 0);
    progress.engineProgress(1024, 1, 5);
    progress.engineProgress(1024, 2, 6);
    EXPECT_EQ(run.deckStatus, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(run.decksReported, 2);
}

// The deck outcomes an engine entry returns fill the status array the run expects, and no
// further; every outcome counts as reported.
TEST(RunProgress, DeckOutcomesOfAnEntryFillTheStatusArrayUpToItsEnd)
{
    using engine::DeckOutcome;
    const std::vector<DeckOutcome> decks{DeckOutcome::Clean, DeckOutcome::Failed,
                                         DeckOutcome::Clean, DeckOutcome::Failed};
    struct Case {
        std::size_t arraySize;
        std::vector<std::int32_t> expected;
    };
    for (const Case& c : {Case{0, {}}, Case{2, {5, 6}}, Case{4, {5, 6, 5, 6}},
                          Case{6, {5, 6, 5, 6, 0, 0}}}) {
        RunState run;
        run.deckStatus.assign(c.arraySize, 0);
        recordDeckOutcomes(run, decks);
        EXPECT_EQ(run.deckStatus, c.expected) << c.arraySize;
        EXPECT_EQ(run.decksReported, 4) << c.arraySize;
    }
}

TEST(RunProgress, HelpLineTextIsCutToEightyCharacters)
{
    RecordingHost host;
    RunState run;
    RunProgress progress(run, host);
    progress.deckProgress(1, std::string(100, 'x').c_str());
    EXPECT_EQ(host.helpLines.back(), std::string(80, 'x'));
}

TEST(RunProgress, CancelPressedDuringAReportReachesTheRun)
{
    RecordingHost host;
    RunState run;
    host.onDispatch = [&] { run.cancel = true; };
    RunProgress progress(run, host);
    progress.deckProgress(10, "Bootstrap subsample 1: Case: %d");
    EXPECT_TRUE(run.cancel);
}

}  // namespace
}  // namespace kestrova
