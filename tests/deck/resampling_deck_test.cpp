/*
 * Tests how PLS decks for jackknife and bootstrap resampling are generated, both as a deck file
 * and as a stream of pieces. A fixture holds a small two-block document, a run state and an error
 * text. Most tests link raw data, which also prepares the run, then change settings, generate, and
 * compare the file split at its "COMM" lines. Settings changed after linking still count, because
 * the generators are given the document's settings at the call. Later tests feed recorded draws
 * back in and compare streamed output with the deck file byte for byte.
 */
#include "deck/resampling_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "deck/bootstrap_draws.h"
#include "deck/random_generator.h"
#include "model/document.h"
#include "model/error_text.h"
#include "model_builder.h"
#include "doubles/recording_host.h"
#include "doubles/recording_observer.h"
#include "../common/test_paths.h"
#include "../common/text_lines.h"
#include "../support/temp_dir.h"

namespace kestrova {
namespace {

using testing::addBlock;
using testing::addPath;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Raw data of CASES cases of a1, a2 and b1; case k holds k, 2k and 3k.
std::string rawData(int cases)
{
    // The header line is not a case: for 2 cases the text is "a1 a2 b1", "1 2 3" and "2 4 6", each
    // ended by a plain line feed.
    std::string raw = "a1 a2 b1\n";
    for (int k = 1; k <= cases; ++k)
        raw += std::to_string(k) + " " + std::to_string(2 * k) + " " + std::to_string(3 * k) + "\n";
    return raw;
}

// One deck of a deck file, as lines without their CR LF.
using DeckLines = std::vector<std::string>;

// The case records of DECK (the "MISSING" record included), each by its first field.
std::vector<std::string> records(const DeckLines& deck)
{
    std::vector<std::string> result;
    for (const std::string& line : deck) {
        // The blank after "MISSING" and the digit after 'c' keep out lines that merely begin
        // alike. The size is tested first so that line[1] exists. "c12 ..." yields "c12"; a line
        // with no blank would be taken whole, since find then returns npos.
        if (line.rfind("MISSING ", 0) == 0 ||
            (line.size() > 1 && line[0] == 'c' && line[1] >= '0' && line[1] <= '9'))
            result.push_back(line.substr(0, line.find(' ')));
    }
    return result;
}

// "c1" ... "cN" for the case numbers CASES.
std::vector<std::string> caseNames(const std::vector<int>& cases)
{
    // Repeats and order are kept, so {1, 1, 3} gives "c1", "c1", "c3", as a bootstrap sample that
    // draws a case twice needs.
    std::vector<std::string> names;
    for (int c : cases)
        names.push_back("c" + std::to_string(c));
    return names;
}

// GoogleTest builds a new fixture for each test and each parameter, so settings, run state,
// recorded progress and the directory do not carry over between them. Within one test they do
// carry over, which is why tests that generate twice prepare the run again or clear the errors.
class ResamplingDeckTest : public ::testing::Test {
protected:
    ResamplingDeckTest()
    {
        document.setHost(&host);
        document.ownerLine = "Test User";
        document.title = "Example";
        // Block A gets index 0 and B index 1, the two numbers addPath() uses below. The indicator
        // names match the header of rawData().
        addBlock(document, "A", {"a1", "a2"});
        addBlock(document, "B", {"b1"});
        addPath(document, 0, 1);
    }

    // Links RAW as the raw data file and prepares the generation.
    void link(const std::string& raw)
    {
        // The file has to exist before the preparation below. Calling link() again overwrites it
        // and prepares the same run state once more.
        writeFile(dir / "data.raw", raw);
        document.files.rawData = (dir / "data.raw").string();
        // A failed ASSERT leaves only this helper, not the test that called it, so a test goes on
        // after a failed preparation with the failure recorded.
        ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk)
            << errors.str();
    }
    DeckProgress recorder()
    {
        // The callback captures the fixture by pointer and looks up onProgress at each call, so a
        // hook set after recorder() still takes effect. It must not be called once the fixture is
        // gone.
        return [this](int n, std::string_view format) {
            // The format is copied because a string_view does not own its characters. Recording
            // comes before the hook, so the call during which a test cancels is in the list too.
            progress.emplace_back(n, std::string(format));
            if (onProgress)
                onProgress(format);
        };
    }
    int jackknife() { return generate(generateJackknife); }
    int bootstrap() { return generate(generateBootstrap); }
    // Generates as the pipeline does: with a copy of the document's settings, whose moved-on
    // values (the seed, a jackknife number of 0) the document then takes over.
    int generate(int (*writer)(Document&, RunSettings&, RunState&, std::string_view, ErrorText&,
                               const DeckProgress&, const Project*))
    {
        // The writer works on this copy, so what it changes reaches the document only through
        // setSettingsFromRun() below.
        RunSettings settings = document.settings;
        // Default arguments do not apply through a function pointer, so the last parameter has to
        // be given as nullptr here, while direct calls of the generators may leave it out.
        const int result =
            writer(document, settings, run, deckPath(), errors, recorder(), nullptr);
        // Done whatever the result was, so a failed or cancelled generation hands its settings
        // back as well. Tests that compare document.settings after jackknife() or bootstrap()
        // therefore also see whether the writer put its copy back in order.
        document.setSettingsFromRun(settings);
        return result;
    }

    std::string deckPath() const { return (dir / "model.pls").string(); }
    std::string deckText() const { return readFile(dir / "model.pls"); }
    // The decks of the deck file, split where a "COMM" line begins one.
    std::vector<DeckLines> decks() const
    {
        std::vector<DeckLines> result;
        for (std::string& line : crlfLines(deckText())) {
            // The test for an empty result gives lines before a first "COMM" a deck of their own;
            // without it back() would be called on an empty vector. Index 0 is the full sample and
            // index g is subsample g.
            if (line == "COMM" || result.empty())
                result.emplace_back();
            result.back().push_back(std::move(line));
        }
        return result;
    }

    TempDir dir;
    // Declared before the document, which is given its address: members are destroyed in reverse
    // order, so the host outlives the document.
    RecordingHost host;
    Document document;
    RunState run;
    ErrorText errors;
    std::vector<std::pair<int, std::string>> progress;
    // Optional hook run after each recorded progress call. Tests use it to set run.cancel in the
    // middle of a generation, picking the moment by the start of the format text.
    std::function<void(std::string_view)> onProgress;
};

// Every deck but the last ends before the next "COMM"; the file ends with one "STOP".
void expectOneStopAtTheEnd(const std::string& text)
{
    // Ends the helper for a shorter text, where size() - 6 would wrap around and substr() would
    // throw.
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "STOP\r\n");
    // find() returns the first match, so equality with the last position also rules out an earlier
    // "STOP". Text that reaches the deck, such as the title, must not contain that word.
    EXPECT_EQ(text.find("STOP"), text.size() - 6);
}

// One row of the jackknife table. The vector kept has one entry per expected subsample and must
// agree with groups; both are written out by hand rather than computed, so that the table does not
// repeat the generator's arithmetic.
struct JackknifeCase {
    const char* what;
    int cases;
    int number;                           // JACKKNIFE_NUMBER
    int groups;                           // expected group count
    std::vector<std::vector<int>> kept;   // cases of each subsample deck
};

class Jackknife : public ResamplingDeckTest,
                  public ::testing::WithParamInterface<JackknifeCase> {};

TEST_P(Jackknife, LeavesOutOneGroupOfConsecutiveCasesPerSubsample)
{
    const JackknifeCase& c = GetParam();
    link(rawData(c.cases));
    // Set after link(), which is early enough because generate() copies the settings when it is
    // called.
    document.settings.jackknifeNumber = c.number;
    // Without a subsample the run could give no statistics: generation fails with the reason.
    ASSERT_EQ(jackknife(), c.groups == 0 ? kFailed : kOk) << errors.str();
    EXPECT_EQ(run.jackknifeGroups, c.groups);
    const std::vector<DeckLines> all = decks();
    // The full-sample deck comes on top of the subsamples. It is written even when there is no
    // subsample and the generation fails, so one deck is expected then. Being an ASSERT, this also
    // protects the indexing below.
    ASSERT_EQ(all.size(), c.kept.size() + 1);
    std::vector<int> everyCase;
    for (int k = 1; k <= c.cases; ++k)
        everyCase.push_back(k);
    EXPECT_EQ(records(all[0]), caseNames(everyCase));
    for (std::size_t g = 0; g < c.kept.size(); ++g) {
        const DeckLines& deck = all[g + 1];
        EXPECT_EQ(deck[2], "");
        EXPECT_EQ(deck[3], "Subsample: " + std::to_string(g + 1));
        EXPECT_EQ(records(deck), caseNames(c.kept[g])) << "subsample " << g + 1;
        // The count card holds the cases kept, not those in the raw data: 7 for three of ten.
        // Seven blanks are written out here, which suits the one-digit counts of this table; a row
        // that keeps ten or more cases would need its own padding.
        EXPECT_EQ(deck[10], "       " + std::to_string(c.kept[g].size())) << "case count card";
    }
    expectOneStopAtTheEnd(deckText());
    if (c.groups == 0)
        EXPECT_EQ(errors.str(), "The jackknife number requested (" +
                                                std::to_string(c.number) +
                                                ") is larger than the number of cases.");
    else
        EXPECT_TRUE(errors.empty());
}

// Groups are whole runs of NUMBER cases from the start. Ten cases by 3 give three groups, 1-3, 4-6
// and 7-9, and case 10 is in each subsample; by 4 they give 1-4 and 5-8, so 9 and 10 are never
// left out. Ten of ten would leave a subsample without cases, so it counts as no group rather than
// one.
INSTANTIATE_TEST_SUITE_P(
    Groups, Jackknife,
    ::testing::Values(
        JackknifeCase{"three of ten", 10, 3, 3,
                      {{4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 10}}},
        JackknifeCase{"four of ten keeps the last two", 10, 4, 2,
                      {{5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 9, 10}}},
        JackknifeCase{"zero is taken as one", 3, 0, 3, {{2, 3}, {1, 3}, {1, 2}}},
        JackknifeCase{"ten of ten gives no subsample", 10, 10, 0, {}},
        JackknifeCase{"more than the cases", 4, 7, 0, {}}),
    [](const ::testing::TestParamInfo<JackknifeCase>& info) {
        std::string name = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite: "three of ten" becomes "three_of_ten".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(ResamplingDeckTest, JackknifeNumberZeroBecomesOneInTheDocument)
{
    link(rawData(3));
    document.settings.jackknifeNumber = 0;
    ASSERT_EQ(jackknife(), kOk);
    // The corrected number travels from the writer's copy back to the document through generate().
    EXPECT_EQ(document.settings.jackknifeNumber, 1);
}

TEST_F(ResamplingDeckTest, JackknifeProgressNamesTheSubsample)
{
    link(rawData(20));
    document.settings.jackknifeNumber = 10;
    ASSERT_EQ(jackknife(), kOk);
    // The first 20 entries belong to the full sample, one for each case, and are skipped.
    const std::vector<std::pair<int, std::string>> subsampleProgress(progress.begin() + 20,
                                                                      progress.end());
    // Twenty cases by 10 make two subsamples: the first keeps 11 to 20, the second 1 to 10. One
    // call is expected for each, and its number equals the last case that subsample keeps. The
    // "%d" is still unfilled, as the callback receives the format and the number separately.
    const std::vector<std::pair<int, std::string>> expected = {
        {20, "Jackknife subsample 1: Case: %d"}, {10, "Jackknife subsample 2: Case: %d"}};
    EXPECT_EQ(subsampleProgress, expected);
    EXPECT_EQ(progress[0], (std::pair<int, std::string>{1, "Writing PLS Deck - Case: %d"}));
}

TEST_F(ResamplingDeckTest, SubsampleDecksBeginWithTheMissingValuesRecord)
{
    link(rawData(4));
    document.settings.useNullValues = 1;
    document.settings.nullValue = -9;
    document.settings.jackknifeNumber = 2;
    ASSERT_EQ(jackknife(), kOk);
    const std::vector<DeckLines> all = decks();
    ASSERT_EQ(all.size(), 3u);
    // Four cases by 2: the first subsample leaves out c1 and c2, the second c3 and c4. The missing
    // values record comes first in each.
    EXPECT_EQ(records(all[1]), (std::vector<std::string>{"MISSING", "c3", "c4"}));
    EXPECT_EQ(records(all[2]), (std::vector<std::string>{"MISSING", "c1", "c2"}));
    // The count includes the missing values record: two cases and "MISSING" make 3.
    EXPECT_EQ(all[1][10], "       3");
    EXPECT_EQ(all[1][11], "1");
    EXPECT_EQ(records(all[0]).front(), "MISSING");
}

TEST_F(ResamplingDeckTest, SubsampleRecordsFollowTheFullSampleIntoTheDatFile)
{
    link(rawData(4));
    document.settings.separateData = 1;
    document.settings.jackknifeNumber = 2;
    ASSERT_EQ(jackknife(), kOk);
    const std::string dat = readFile(dir / "model.DAT");
    std::vector<std::string> names;
    for (const std::string& line : crlfLines(dat))
        names.push_back(line.substr(0, line.find(' ')));
    // Read from the start, the data file has the four cases of the full sample, then 3 and 4 for
    // subsample 1, then 1 and 2 for subsample 2. The order has to match that of the decks, since
    // the records carry no subsample number in their first field.
    EXPECT_EQ(names, caseNames({1, 2, 3, 4, 3, 4, 1, 2}));
    // With separate data the decks themselves hold no records, though they still end with a single
    // "STOP".
    for (const DeckLines& deck : decks())
        EXPECT_TRUE(records(deck).empty());
    expectOneStopAtTheEnd(deckText());
}

TEST_F(ResamplingDeckTest, DecksAreWrittenWithTheResamplingSettings)
{
    link(rawData(4));
    // These values differ from what the decks are expected to show, so a generator that wrote the
    // document's own settings would fail on the card below.
    document.settings.dimensions = 3;
    document.settings.blindfoldOutput = 7;
    document.settings.outputCycle = 7;
    document.settings.outputModelSpec = 1;
    document.settings.outputResults = 1;
    document.settings.jackknifeNumber = 2;
    ASSERT_EQ(jackknife(), kOk);
    for (const DeckLines& deck : decks()) {
        // The card is recognised by its ending "(C)" instead of a line number. The length test
        // comes first because substr() would throw for a line shorter than three characters.
        const auto card = std::find_if(deck.begin(), deck.end(), [](const std::string& line) {
            return line.size() > 3 && line.substr(line.size() - 3) == "(C)";
        });
        ASSERT_NE(card, deck.end());
        // The full-sample deck is held to the same card as the subsamples, since the loop covers
        // index 0 too.
        EXPECT_EQ(card->substr(0, 8), "   12254");
    }
    // The replaced values have to be gone from the writer's copy again, because generate() passes
    // that copy on to the document.
    EXPECT_EQ(document.settings.dimensions, 3);
    EXPECT_EQ(document.settings.outputResults, 1);
}

TEST_F(ResamplingDeckTest, LinearCongruentialSamplesFromSeedZero)
{
    link(rawData(5));
    document.settings.randomFunction = kLinearCongruential;
    document.settings.randomSeed = 0;
    document.settings.bootstrapDecks = 2;
    ASSERT_EQ(bootstrap(), kOk) << errors.str();
    const std::vector<DeckLines> all = decks();
    ASSERT_EQ(all.size(), 3u);
    // Draws 1, 5, 4, 3, 4, then 2, 5, 1, 2, 1, written in case order.
    EXPECT_EQ(records(all[1]), caseNames({1, 3, 4, 4, 5}));
    // The second sample goes on from where the first left the generator. Starting again from the
    // seed would repeat the cases 1, 3, 4, 4, 5.
    EXPECT_EQ(records(all[2]), caseNames({1, 1, 2, 2, 5}));
    EXPECT_EQ(all[2][3], "Subsample: 2");
    EXPECT_EQ(all[1][10], "       5");
    expectOneStopAtTheEnd(deckText());
    // Ten steps of seed = seed * 1103515245 + 12345 from 0.
    std::uint32_t seed = 0;
    // One step for each draw: 2 samples of 5 cases. Unsigned 32-bit arithmetic wraps modulo 2^32
    // by definition, so overflow is part of the sequence; the first step gives 12345.
    for (int i = 0; i < 10; ++i)
        seed = seed * 1103515245u + 12345u;
    EXPECT_EQ(document.settings.randomSeed, seed);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ResamplingDeckTest, BootstrapCasesSetTheSampleSizeAndTheCaseCount)
{
    link(rawData(5));
    document.settings.randomFunction = 0;  // an unknown generator always draws case 1
    document.settings.bootstrapCases = 8;
    document.settings.bootstrapDecks = 1;
    document.settings.useNullValues = 1;
    ASSERT_EQ(bootstrap(), kOk);
    const std::vector<DeckLines> all = decks();
    ASSERT_EQ(all.size(), 2u);
    // The generator setting above makes the sample predictable: eight times case 1, after the
    // missing values record.
    std::vector<std::string> expected = {"MISSING"};
    for (int i = 0; i < 8; ++i)
        expected.push_back("c1");
    EXPECT_EQ(records(all[1]), expected);
    // Eight drawn records and the missing values record give 9, although the raw data has 5 cases.
    EXPECT_EQ(all[1][10], "       9");
    // Skips the five calls for the full sample.
    const std::vector<std::pair<int, std::string>> subsampleProgress(progress.begin() + 5,
                                                                      progress.end());
    // The number counts the records of the sample, not the case drawn: it runs from 1 to 8 while
    // each record is case 1.
    const std::vector<std::pair<int, std::string>> expectedProgress = {
        {1, "Bootstrap subsample 1: Case: %d"}, {2, "Bootstrap subsample 1: Case: %d"},
        {3, "Bootstrap subsample 1: Case: %d"}, {4, "Bootstrap subsample 1: Case: %d"},
        {5, "Bootstrap subsample 1: Case: %d"}, {6, "Bootstrap subsample 1: Case: %d"},
        {7, "Bootstrap subsample 1: Case: %d"}, {8, "Bootstrap subsample 1: Case: %d"}};
    EXPECT_EQ(subsampleProgress, expectedProgress);
    EXPECT_EQ(document.settings.bootstrapCases, 8);
}

TEST_F(ResamplingDeckTest, BootstrapIgnoresCaseSelectionAndDefaultsToOneHundredSamples)
{
    link(rawData(5));
    document.settings.acceptanceType = 0;
    document.settings.acceptanceValue = 1;
    document.settings.bootstrapDecks = 0;
    ASSERT_EQ(bootstrap(), kOk);
    const std::vector<DeckLines> all = decks();
    // A deck count of 0 stands for 100 samples, and the full sample makes 101.
    ASSERT_EQ(all.size(), 101u);
    EXPECT_EQ(records(all[0]), caseNames({1, 2, 3, 4, 5}));
    EXPECT_EQ(records(all[100]).size(), 5u);
    // The selection is passed over during the run but has to be back afterwards. The deck count
    // also stays 0 in the document, unlike a jackknife number of 0, which becomes 1 there.
    EXPECT_EQ(document.settings.acceptanceType, 0);
    EXPECT_EQ(document.settings.bootstrapDecks, 0);
}

// A generator with a frozen or free seed, and whether a second generation in the same test gives
// the same bytes. For 113 that is expected even with a free seed, so the expectation cannot be
// derived from freeze alone.
struct SeedCase {
    int function;
    bool freeze;
    bool identical;  // two generations write the same deck
};

class RandomSeed : public ResamplingDeckTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(RandomSeed, FrozenSeedRepeatsTheDeck)
{
    const SeedCase& c = GetParam();
    link(rawData(30));
    document.settings.randomFunction = c.function;
    document.settings.randomSeed = 1234;
    document.settings.freezeRandomSeed = c.freeze ? 1 : 0;
    document.settings.bootstrapDecks = 3;
    ASSERT_EQ(bootstrap(), kOk);
    const std::string first = deckText();
    // The second generation starts from whatever seed the first one left in the document, which is
    // what the comparison depends on; setting the seed again here would make the free cases repeat
    // as well.
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk);
    ASSERT_EQ(bootstrap(), kOk);
    EXPECT_EQ(deckText() == first, c.identical);
    // For a free seed the value left behind is not checked, only its effect on the deck.
    if (c.freeze) {
        EXPECT_EQ(document.settings.randomSeed, 1234u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generators, RandomSeed,
    ::testing::Values(SeedCase{111, true, true}, SeedCase{112, true, true},
                      SeedCase{113, true, true}, SeedCase{111, false, false},
                      SeedCase{112, false, false}, SeedCase{113, false, true}),
    [](const ::testing::TestParamInfo<SeedCase>& info) {
        return std::to_string(info.param.function) + (info.param.freeze ? "_frozen" : "_free");
    });

TEST_F(ResamplingDeckTest, MultiplyWithCarryKeepsItsReplacementForSeedZeroUnlessFrozen)
{
    link(rawData(5));
    document.settings.randomFunction = kMultiplyWithCarry;
    document.settings.randomSeed = 0;
    document.settings.bootstrapDecks = 1;
    document.settings.freezeRandomSeed = 1;
    ASSERT_EQ(bootstrap(), kOk);
    // Frozen means that the document gets back exactly the seed it had, here 0, whatever the
    // generator works with in the meantime.
    EXPECT_EQ(document.settings.randomSeed, 0u);
}

TEST_F(ResamplingDeckTest, CancellingAfterTheThirdSampleEndsTheDeckThere)
{
    link(rawData(10));
    document.settings.bootstrapDecks = 10;
    onProgress = [this](std::string_view format) {
        // Cancelling is a flag the generator looks at, not an interruption: the sample in progress
        // is completed.
        if (format.rfind("Bootstrap subsample 3:", 0) == 0)
            run.cancel = true;
    };
    EXPECT_EQ(bootstrap(), kGenerationCancelled);
    const std::vector<DeckLines> all = decks();
    // The full sample and samples 1 to 3. The third has all its 10 records although the flag was
    // set while it was being written, and the file is still closed with "STOP".
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3][3], "Subsample: 3");
    EXPECT_EQ(records(all[3]).size(), 10u);
    expectOneStopAtTheEnd(deckText());
}

TEST_F(ResamplingDeckTest, JackknifeCancellationStopsBeforeTheNextSubsample)
{
    link(rawData(10));
    onProgress = [this](std::string_view format) {
        // The jackknife number is left at the document's default here. The second subsample is
        // finished, so the full sample and two subsamples remain.
        if (format.rfind("Jackknife subsample 2:", 0) == 0)
            run.cancel = true;
    };
    EXPECT_EQ(jackknife(), kGenerationCancelled);
    EXPECT_EQ(decks().size(), 3u);
    expectOneStopAtTheEnd(deckText());
}

enum class Outcome { Success, Failure, Cancelled };

// Crosses the kind of resampling with the way the generation ends, since the settings have to be
// put back on each way out.
struct RestoreCase {
    const char* what;
    bool bootstrap;
    Outcome outcome;
};

class SettingsRestored : public ResamplingDeckTest,
                         public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SettingsRestored, AfterEveryOutcome)
{
    const RestoreCase& c = GetParam();
    // The failing data has 'x' as the second field of case 5, so four cases are readable before
    // the generation meets it.
    link(c.outcome == Outcome::Failure ? rawData(4) + "5 x 7\n" : rawData(5));
    RunSettings& s = document.settings;
    // The values from here on are chosen to show when a setting is not put back. Two of them also
    // keep the comparison fair: the seed is frozen, as a free one may move on, and the jackknife
    // number is not 0, as that would be turned into 1.
    s.dimensions = 4;
    s.blindfoldOutput = 6;
    s.outputCycle = 3;
    s.outputModelSpec = 2;
    s.outputResults = 3;
    s.appendToPlsDeck = 1;
    s.acceptanceType = kAcceptByMissingCount;
    s.acceptanceOperator = '>';
    s.acceptanceValue = -1;
    s.bootstrapCases = 3;
    s.bootstrapDecks = 4;
    s.jackknifeNumber = 2;
    s.freezeRandomSeed = 1;
    if (c.outcome == Outcome::Cancelled)
        onProgress = [this](std::string_view format) {
            // "Writing" begins the progress text of the full sample, so the cancellation comes
            // before the first subsample.
            if (format.rfind("Writing", 0) == 0)
                run.cancel = true;
        };
    // A copy taken through the reference s, which itself goes on showing the document's current
    // settings.
    const RunSettings before = s;
    writeFile(dir / "model.pls", "not a deck\r\n");
    // The decks are written with the resampling settings without the document hearing of it.
    document.markSaved();
    RecordingObserver observer;
    document.addObserver(observer);
    // The generators are called directly, without generate(), so that no setSettingsFromRun()
    // changes the document and the observer sees only what the generators do.
    RunSettings given = s;
    const int result =
        c.bootstrap ? generateBootstrap(document, given, run, deckPath(), errors, recorder())
                    : generateJackknife(document, given, run, deckPath(), errors, recorder());
    // The observer is a local variable and the document belongs to the fixture, which outlives it,
    // so it has to be unregistered before the test ends.
    document.removeObserver(observer);
    const int expected = c.outcome == Outcome::Success   ? kOk
                         : c.outcome == Outcome::Failure ? 5
                                                         : kGenerationCancelled;
    EXPECT_EQ(result, expected) << errors.str();
    EXPECT_EQ(s, before);
    EXPECT_EQ(given, before);
    EXPECT_TRUE(observer.changes.empty());
    EXPECT_FALSE(document.modified());
    // The stored case records and the subsample number are working state of one generation and
    // must be cleared after a failure or a cancellation too, or the next run would start with
    // them.
    EXPECT_TRUE(run.caseLines.empty());
    EXPECT_EQ(run.subsample, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SettingsRestored,
    ::testing::Values(RestoreCase{"jackknife_success", false, Outcome::Success},
                      RestoreCase{"jackknife_failure", false, Outcome::Failure},
                      RestoreCase{"jackknife_cancelled", false, Outcome::Cancelled},
                      RestoreCase{"bootstrap_success", true, Outcome::Success},
                      RestoreCase{"bootstrap_failure", true, Outcome::Failure},
                      RestoreCase{"bootstrap_cancelled", true, Outcome::Cancelled}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.what); });

TEST_F(ResamplingDeckTest, TooManyCasesToKeepIsRefusedBeforeWriting)
{
    // Records of 96,010 characters (three fields 32,000 wide): 20,000 cases exceed what
    // may be kept.
    link(rawData(20000));
    // Set after link(), whose preparation works on the same run state. The real records are short;
    // this length alone makes the total 20,000 * 96,010 = 1,920,200,000 characters, so the limit
    // is reached without a huge file.
    run.dataLineLength = 3 * 32000 + 10;
    for (const bool boot : {false, true}) {
        errors.clear();
        EXPECT_EQ(boot ? bootstrap() : jackknife(), kFailed);
        const std::string kind = boot ? "Bootstrap" : "Jackknife";
        // rfind() with position 0 tests the beginning only, so the message may go on with details.
        // The errors are cleared on each pass for the same reason: an older message would stand in
        // front.
        EXPECT_EQ(errors.str().rfind(
                      "The raw data file has too many cases for a " + kind + " deck", 0),
                  0u)
            << errors.str();
        EXPECT_FALSE(std::filesystem::exists(deckPath()));
        EXPECT_EQ(document.settings.outputResults, 5);
    }
}

// --- Supplied draws ---------------------------------------------------------------------

// The case numbers COUNTS stands for (index 1..: how often each case was drawn), listed from
// the last case to the first, so that the order within a line is shown not to matter.
std::vector<std::int32_t> drawnCases(const std::vector<std::int32_t>& counts)
{
    // COUNTS must have its unused element 0: the loop stops above it, and for an empty vector
    // size() - 1 would wrap around. Counts {0, 1, 1, 0, 0, 0, 3} give 6, 6, 6, 2, 1.
    std::vector<std::int32_t> cases;
    for (std::size_t c = counts.size() - 1; c >= 1; --c)
        cases.insert(cases.end(), static_cast<std::size_t>(counts[c]), static_cast<std::int32_t>(c));
    return cases;
}

// Every sample DRAWS replays, as how often each case was drawn.
std::vector<std::vector<std::int32_t>> replayed(const RunState::BootstrapDraws& draws)
{
    std::vector<std::vector<std::int32_t>> samples;
    // Each count vector is copied into the result, so the samples can be compared after the replay
    // has finished.
    replayBootstrapDraws(draws, [&](const std::vector<std::int32_t>& counts) { samples.push_back(counts); });
    return samples;
}

// A perSample of 0 means samples as large as the raw data. The rows cover samples of equal, larger
// and smaller size than the 30 cases; with 45 draws from 30 cases, repeats are certain.
struct GeneratorCase {
    const char* what;
    int function;
    std::int32_t perSample;  // BOOTSTRAP_CASES
    bool missingValues;
};

class SuppliedDraws : public ResamplingDeckTest, public ::testing::WithParamInterface<GeneratorCase> {};

TEST_P(SuppliedDraws, WriteTheSameDeckAsTheGeneratorThatDrewThem)
{
    const GeneratorCase& c = GetParam();
    link(rawData(30));
    document.settings.randomFunction = c.function;
    document.settings.randomSeed = 1234;
    document.settings.freezeRandomSeed = 1;
    document.settings.bootstrapDecks = 7;
    document.settings.bootstrapCases = c.perSample;
    document.settings.useNullValues = c.missingValues ? 1 : 0;
    ASSERT_EQ(bootstrap(), kOk) << errors.str();
    const std::string drawnDeck = deckText();
    ASSERT_TRUE(run.bootstrapDraws);
    // Taken before the second generation, which replaces run.bootstrapDraws.
    const std::vector<std::vector<std::int32_t>> drawn = replayed(*run.bootstrapDraws);
    std::string file;
    for (const std::vector<std::int32_t>& counts : drawn) {
        // One line for each sample, its case numbers separated by blanks and running downwards,
        // whereas the deck has them in rising order.
        for (std::int32_t k : drawnCases(counts))
            file += std::to_string(k) + " ";
        file += "\r\n";
    }
    writeFile(dir / "draws.txt", file);
    std::filesystem::remove(deckPath());

    // The file's seven lines, not BOOTSTRAP_DECKS, give the samples; the seed stays put
    // although it is not frozen.
    document.settings.bootstrapDecks = 100;
    document.settings.freezeRandomSeed = 0;
    // The reader is told the real sample size, so the setting's 0 is resolved to the 30 cases
    // here.
    const std::int32_t perSample = c.perSample != 0 ? c.perSample : 30;
    DrawsReading reading = readBootstrapDrawsFile((dir / "draws.txt").string(), 30, perSample);
    ASSERT_TRUE(reading.draws) << reading.problem;
    // Supplied before the preparation, which therefore must leave suppliedDraws in place. The
    // reading gives up its draws by the move.
    run.suppliedDraws = std::move(reading.draws);
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk);
    ASSERT_EQ(bootstrap(), kOk) << errors.str();
    EXPECT_EQ(deckText(), drawnDeck);
    EXPECT_EQ(document.settings.randomSeed, 1234u);
    // Supplied draws serve one generation and are then dropped, while the draws actually used are
    // kept in bootstrapDraws, so that they can be replayed as after a generator run.
    EXPECT_FALSE(run.suppliedDraws);
    ASSERT_TRUE(run.bootstrapDraws);
    EXPECT_EQ(run.bootstrapDraws->samples, 7);
    EXPECT_EQ(replayed(*run.bootstrapDraws), drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Generators, SuppliedDraws,
    ::testing::Values(GeneratorCase{"MultiplyWithCarry", kMultiplyWithCarry, 0, false},
                      GeneratorCase{"LinearCongruentialLargerSamplesWithMissingValues",
                                    kLinearCongruential, 45, true},
                      GeneratorCase{"LaggedFibonacciSmallerSamples", kLaggedFibonacci, 12, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ResamplingDeckTest, EachLineOfADrawsFileIsOneSubsampleDeckInCaseOrder)
{
    link(rawData(6));
    document.settings.bootstrapCases = 5;
    document.settings.bootstrapDecks = 100;
    document.settings.randomSeed = 99;
    DrawsReading reading =
        readBootstrapDrawsFile(kestrova::testing::testData("deck/bootstrap_draws.txt"), 6, 5);
    ASSERT_TRUE(reading.draws) << reading.problem;
    run.suppliedDraws = std::move(reading.draws);
    ASSERT_EQ(bootstrap(), kOk) << errors.str();
    const std::vector<DeckLines> all = decks();
    // The four lines of the file and the full sample make five decks; the deck count of 100 is not
    // used, but stays in the settings.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(records(all[1]), caseNames({1, 1, 3, 4, 5}));
    EXPECT_EQ(records(all[2]), caseNames({2, 3, 5, 5, 6}));
    EXPECT_EQ(records(all[3]), caseNames({1, 2, 6, 6, 6}));
    EXPECT_EQ(records(all[4]), caseNames({1, 2, 3, 4, 5}));
    EXPECT_EQ(all[4][3], "Subsample: 4");
    expectOneStopAtTheEnd(deckText());
    EXPECT_EQ(document.settings.randomSeed, 99u);
    EXPECT_EQ(document.settings.bootstrapDecks, 100);
    const std::vector<std::vector<std::int32_t>> samples = replayed(*run.bootstrapDraws);
    ASSERT_EQ(samples.size(), 4u);
    // Sample index 2 is the third line, the deck all[3]: cases 1 and 2 once each and case 6 three
    // times, which adds up to the 5 draws. Element 0 is unused.
    EXPECT_EQ(samples[2], (std::vector<std::int32_t>{0, 1, 1, 0, 0, 0, 3}));
}

TEST_F(ResamplingDeckTest, DrawsReadForOtherCasesAreRefusedBeforeAnyDeckAndForgotten)
{
    link(rawData(5));
    document.settings.bootstrapCases = 2;
    // Initialised by position, so reordering the struct's fields would change the meaning. The
    // third and fourth values are the 6 cases and the sample size of 2 that the message reports,
    // against the 5 cases linked above.
    run.suppliedDraws = RunState::BootstrapDraws{0, 0, 6, 2, 1, {6, 1}};
    EXPECT_EQ(bootstrap(), kFailed);
    EXPECT_EQ(errors.str(),
              "The bootstrap draws were read for samples of 2 of 6 cases, but the run draws 2 of "
              "5.\r\n");
    EXPECT_FALSE(std::filesystem::exists(deckPath()));
    // Draws that do not fit are forgotten along with the refusal. Otherwise the generation below
    // would be refused again instead of drawing for itself.
    EXPECT_FALSE(run.suppliedDraws);
    EXPECT_FALSE(run.bootstrapDraws);

    // The next generation draws again.
    errors.clear();
    document.settings.bootstrapDecks = 2;
    ASSERT_EQ(bootstrap(), kOk) << errors.str();
    EXPECT_EQ(decks().size(), 3u);
}

// --- Streamed generation ---------------------------------------------------------------

struct StreamCase {
    const char* what;
    bool bootstrap;
    int cases;
    int number;          // BOOTSTRAP_DECKS or JACKKNIFE_NUMBER
    int bootstrapCases;  // BOOTSTRAP_CASES
    bool missingValues;
    bool wideValue;      // a raw value wider than OUTPUT_FIELD_WIDTH widens the data fields
    int cancelAt;        // the subsample during which Cancel is pressed; 0: none
};

class Streamed : public ResamplingDeckTest, public ::testing::WithParamInterface<StreamCase> {
protected:
    void SetUp() override
    {
        const StreamCase& c = GetParam();
        std::string raw = rawData(c.cases);
        if (c.wideValue)
            raw += "123456789.125 1 2\n";
        link(raw);
        RunSettings& s = document.settings;
        s.bootstrapDecks = c.bootstrap ? c.number : 0;
        s.bootstrapCases = c.bootstrapCases;
        // The count that does not belong to the kind under test gets a neutral value.
        s.jackknifeNumber = c.bootstrap ? 1 : c.number;
        s.randomSeed = 1234;
        if (c.missingValues) {
            s.useNullValues = 1;
            s.nullValue = -9;
        }
        if (c.cancelAt > 0)
            onProgress = [this, c](std::string_view format) {
                const std::string word = c.bootstrap ? "Bootstrap" : "Jackknife";
                // The colon closes the number, so cancelling at 1 would not also match subsample
                // 10.
                if (format.rfind(word + " subsample " + std::to_string(c.cancelAt) + ":", 0) == 0)
                    run.cancel = true;
            };
    }
};

TEST_P(Streamed, HandsOutTheBytesOfTheDeckFileOneDeckAtATime)
{
    const StreamCase& c = GetParam();
    // Both generations have to start from the same settings. The first one moves the seed on in
    // its own copy, kept, and leaves this one alone.
    const RunSettings asked = document.settings;
    RunSettings kept = asked;
    const int keptResult =
        c.bootstrap ? generateBootstrap(document, kept, run, deckPath(), errors, recorder())
                    : generateJackknife(document, kept, run, deckPath(), errors, recorder());
    ASSERT_EQ(keptResult, c.cancelAt > 0 ? kGenerationCancelled : kOk) << errors.str();
    const std::string file = deckText();
    const std::vector<std::pair<int, std::string>> keptProgress = std::move(progress);
    // Copied before run is reset, for comparing group count, field width and draws at the end.
    const RunState keptRun = run;
    std::filesystem::remove(deckPath());

    // A moved-from vector is valid but has no specified content, so it is emptied explicitly.
    progress.clear();
    // A new state also clears run.cancel, which the hook has set in the cancelled rows. The hook
    // itself stays in place and cancels the stream at the same subsample.
    run = RunState{};
    ASSERT_EQ(prepareDeckGeneration(document, asked, run, errors), kOk);
    std::unique_ptr<StreamedResampling> streamed = StreamedResampling::start(
        document, asked, run, c.bootstrap ? ResamplingKind::Bootstrap : ResamplingKind::Jackknife,
        deckPath(), recorder());
    ASSERT_EQ(streamed->status(), kOk) << streamed->errors().str();
    EXPECT_FALSE(streamed->fullSampleDeck().empty());
    EXPECT_TRUE(file.starts_with(streamed->fullSampleDeck()));
    std::string text;
    std::vector<std::string> pieces;
    // next() fills piece and returns false when nothing is left. The first piece is the full
    // sample, then one follows for each subsample, and a completed stream hands out "STOP" as a
    // last piece of its own.
    for (std::string piece; streamed->next(piece);) {
        text += piece;
        pieces.push_back(piece);
    }
    EXPECT_TRUE(streamed->ended());
    // A cancelled deck file ends with "STOP" where the deck handed out just stops.
    if (c.cancelAt > 0) {
        EXPECT_EQ(streamed->status(), kGenerationCancelled);
        text += "STOP\r\n";
    } else {
        EXPECT_EQ(streamed->status(), kOk);
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces.back(), "STOP\r\n");
        // Takes "STOP" off the list so that what remains is one piece for each deck.
        pieces.pop_back();
    }
    // Compared with == inside EXPECT_TRUE so that a difference prints one line instead of both
    // decks in full.
    EXPECT_TRUE(text == file) << "the streamed deck differs from the deck file";
    // One piece per deck, each beginning with its comment block.
    const int subsamples = c.cancelAt > 0 ? c.cancelAt
                           : c.bootstrap  ? c.number
                                          : keptRun.jackknifeGroups;
    EXPECT_EQ(pieces.size(), static_cast<std::size_t>(subsamples) + 1);
    for (const std::string& piece : pieces)
        EXPECT_TRUE(piece.starts_with("COMM\r\n")) << piece.substr(0, 20);
    EXPECT_EQ(progress, keptProgress);
    EXPECT_FALSE(std::filesystem::exists(deckPath()));
    // The seed and the jackknife number as moved on by the stream are read from its settings(),
    // because it was started from the const copy and cannot write them back there.
    EXPECT_EQ(streamed->settings().randomSeed, kept.randomSeed);
    EXPECT_EQ(streamed->settings().jackknifeNumber, kept.jackknifeNumber);
    EXPECT_EQ(run.jackknifeGroups, keptRun.jackknifeGroups);
    EXPECT_EQ(run.dataFieldWidth, keptRun.dataFieldWidth);
    EXPECT_EQ(run.bootstrapDraws.has_value(), keptRun.bootstrapDraws.has_value());
    if (run.bootstrapDraws && keptRun.bootstrapDraws) {
        EXPECT_EQ(run.bootstrapDraws->firstSeed, keptRun.bootstrapDraws->firstSeed);
    }
    // The stored records are released with the generation.
    streamed.reset();
    EXPECT_TRUE(run.caseLines.empty());
    EXPECT_EQ(run.subsample, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Decks, Streamed,
    ::testing::Values(StreamCase{"bootstrap", true, 12, 7, 0, false, false, 0},
                      StreamCase{"bootstrap_of_five_cases", true, 12, 4, 5, false, false, 0},
                      StreamCase{"bootstrap_missing_values", true, 9, 5, 0, true, false, 0},
                      StreamCase{"bootstrap_wide_field", true, 6, 3, 0, false, true, 0},
                      StreamCase{"bootstrap_cancelled", true, 10, 8, 0, false, false, 3},
                      StreamCase{"jackknife", false, 10, 3, 0, false, false, 0},
                      StreamCase{"jackknife_missing_values", false, 8, 1, 0, true, false, 0},
                      StreamCase{"jackknife_cancelled", false, 10, 1, 0, false, false, 2}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.what); });

// The decks of resampling.raw (12 cases, a missing value, a value that widens the data
// fields) as the deck writer wrote them before decks could be streamed: a kept deck and a
// streamed one are still those bytes.
TEST_F(ResamplingDeckTest, KeptAndStreamedDecksAreTheDecksOfBefore)
{
    const std::string raw = readFile(kestrova::testing::testData("deck/resampling.raw"));
    for (const bool boot : {true, false}) {
        link(raw);
        // Set again on each pass. The settings in use come from s at the call, so filling them in
        // after link() is early enough.
        RunSettings& s = document.settings;
        s.useNullValues = 1;
        s.nullValue = -9;
        s.bootstrapDecks = 3;
        s.bootstrapCases = 5;
        s.randomSeed = 4321;
        s.jackknifeNumber = 4;
        const std::string expected = readFile(kestrova::testing::testData(
            boot ? "deck/resampling_boot.pls" : "deck/resampling_jack.pls"));
        // The stream below needs the seed 4321 as asked. bootstrap() moves the document's seed on,
        // so document.settings would no longer give the reference deck.
        const RunSettings asked = s;
        ASSERT_EQ(boot ? bootstrap() : jackknife(), kOk) << errors.str();
        EXPECT_TRUE(deckText() == expected) << (boot ? "bootstrap" : "jackknife");
        std::filesystem::remove(deckPath());

        ASSERT_EQ(prepareDeckGeneration(document, asked, run, errors), kOk);
        const std::unique_ptr<StreamedResampling> streamed = StreamedResampling::start(
            document, asked, run, boot ? ResamplingKind::Bootstrap : ResamplingKind::Jackknife,
            deckPath());
        std::string text;
        for (std::string piece; streamed->next(piece);)
            text += piece;
        EXPECT_EQ(streamed->status(), kOk);
        EXPECT_TRUE(text == expected) << (boot ? "bootstrap" : "jackknife") << " streamed";
        // Undoes what generate() handed to the document, before the next pass links and prepares
        // with these settings.
        document.settings = asked;
    }
}

TEST_F(ResamplingDeckTest, StreamedStartFailsAsTheDeckFileDoes)
{
    // Case 5 holds a value that is not a number.
    link(rawData(4) + "5 x 7\n");
    // The generator takes its settings by a non-const reference, so it gets a copy and the stream
    // can start from the unchanged document settings.
    RunSettings given = document.settings;
    ASSERT_EQ(generateBootstrap(document, given, run, deckPath(), errors), 5);
    const std::string keptError = errors.str();
    errors.clear();
    std::filesystem::remove(deckPath());
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk);
    const std::unique_ptr<StreamedResampling> streamed = StreamedResampling::start(
        document, document.settings, run, ResamplingKind::Bootstrap, deckPath());
    // The bad value is already found by start(), not by the first next(): start() still returns an
    // object, which carries the result code and the message and has nothing to hand out.
    EXPECT_EQ(streamed->status(), 5);
    EXPECT_TRUE(streamed->ended());
    EXPECT_EQ(streamed->errors().str(), keptError);
    std::string piece;
    EXPECT_FALSE(streamed->next(piece));
    EXPECT_FALSE(std::filesystem::exists(deckPath()));
}

TEST_F(ResamplingDeckTest, AStreamedGenerationIsNotRefusedForTheFreeSpace)
{
    // 10,000 samples of 1,000,000 cases: more than the deck's directory could hold, which
    // refuses the deck file before anything is written. The stream is left after two decks.
    link(rawData(20));
    document.settings.bootstrapDecks = kMaxBootstrapDecks;
    document.settings.bootstrapCases = kMaxBootstrapCases;
    RunSettings given = document.settings;
    // 10,000 samples of 1,000,000 records are 10^10 records, more than 32 bits can count, hence
    // the 64-bit size.
    const std::int64_t bytes = estimatedResamplingDeckBytes(document, given, run,
                                                             ResamplingKind::Bootstrap);
    std::error_code error;
    const auto space = std::filesystem::space(dir.path(), error);
    // The refusal can only be seen where space is short. The test is also skipped if the free
    // space cannot be read, and the error is looked at first because the reported space means
    // nothing then.
    if (error || static_cast<std::int64_t>(space.available) > bytes)
        GTEST_SKIP() << "the test directory has room for " << bytes << " bytes";
    EXPECT_EQ(generateBootstrap(document, given, run, deckPath(), errors), kFailed);
    EXPECT_NE(errors.str().find("Not enough free disk space"), std::string::npos);
    errors.clear();
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk);
    const std::unique_ptr<StreamedResampling> streamed = StreamedResampling::start(
        document, document.settings, run, ResamplingKind::Bootstrap, deckPath());
    ASSERT_EQ(streamed->status(), kOk) << streamed->errors().str();
    std::string piece;
    EXPECT_TRUE(streamed->next(piece));
    // The second call replaces the content of piece: the first brought the full sample, this one
    // subsample 1. The stream is then destroyed with nearly all samples undrawn, which has to be
    // possible at any point.
    EXPECT_TRUE(streamed->next(piece));
    EXPECT_TRUE(piece.find("Subsample: 1\r\n") != std::string::npos);
}

TEST_F(ResamplingDeckTest, TheEstimatedDeckSizeIsCloseToTheDeckFile)
{
    link(rawData(40));
    document.settings.bootstrapDecks = 30;
    document.settings.jackknifeNumber = 3;
    for (const ResamplingKind kind : {ResamplingKind::Bootstrap, ResamplingKind::Jackknife}) {
        ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk);
        // Asked for after the preparation and before the generation, as a caller deciding on free
        // space would do.
        const std::int64_t estimate =
            estimatedResamplingDeckBytes(document, document.settings, run, kind);
        ASSERT_EQ(kind == ResamplingKind::Bootstrap ? bootstrap() : jackknife(), kOk);
        const auto size = static_cast<double>(std::filesystem::file_size(deckPath()));
        // Within 1%: the estimate takes the widest subsample number for every deck.
        EXPECT_NEAR(static_cast<double>(estimate), size, size * 0.01);
        // The tolerance above works both ways; this makes the estimate an upper bound. With 30
        // samples, the one-digit numbers 1 to 9 are counted as wide as 30, so the estimate lies a
        // few bytes above the file.
        EXPECT_GE(static_cast<double>(estimate), size);
    }
}

// A row pairs the user's choice and the size of the deck with the expected decision. The number of
// samples serves only to set the estimated size.
struct KeepCase {
    const char* what;
    KeepDeck keep;
    int samples;
    bool separateData;
    bool kept;
};

class KeepsDeck : public ResamplingDeckTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepsDeck, AsTheSettingAndTheSizeSay)
{
    const KeepCase& c = GetParam();
    link(rawData(100));
    document.settings.bootstrapDecks = c.samples;
    document.settings.separateData = c.separateData ? 1 : 0;
    // Only the decision is asked for and no deck is written, so a row may stand for more than a
    // gigabyte and still run quickly.
    EXPECT_EQ(keepsResamplingDeck(document, document.settings, run, ResamplingKind::Bootstrap,
                                  deckPath(), c.keep),
              c.kept);
}

// 100 cases of 34-character records: 2,000 samples make about 7 MB, 400,000 about 1.4 GB.
INSTANTIATE_TEST_SUITE_P(
    Settings, KeepsDeck,
    ::testing::Values(KeepCase{"yes_keeps_a_large_deck", KeepDeck::Yes, 400000, false, true},
                      KeepCase{"no_keeps_no_small_deck", KeepDeck::No, 10, false, false},
                      KeepCase{"auto_keeps_a_small_deck", KeepDeck::Auto, 2000, false, true},
                      KeepCase{"auto_keeps_no_deck_of_a_gigabyte", KeepDeck::Auto, 400000, false,
                               false},
                      KeepCase{"a_separate_data_file_is_always_kept", KeepDeck::No, 400000, true,
                               true}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kestrova
