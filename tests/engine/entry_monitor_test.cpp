#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/entry_monitor.h"
#include "engine_test_support.h"
#include "../common/test_paths.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

// Digits of the date, time and timing lines, which differ from run to run.
std::string maskClockFields(const std::string& listing)
{
    std::vector<std::string> lines = splitLines(listing);
    for (std::string& line : lines) {
        for (const std::string_view prefix : {"    YEAR-MONTH-DAY:", "     HOUR:MIN:SECS:",
                                              "0CPU-Time =", " Total ="}) {
            if (!line.starts_with(prefix))
                continue;
            for (std::size_t i = prefix.size(); i < line.size(); ++i)
                if (std::isdigit(static_cast<unsigned char>(line[i])))
                    line[i] = '#';
        }
    }
    return joinLines(lines);
}

std::int32_t runGOPLS(const std::string& deck, ProgressSink* sink, const EngineSetup& setup = {},
                      std::int32_t realWords = 600000)
{
    const std::size_t dot = deck.rfind('.');
    const auto extension = static_cast<std::int32_t>(deck.size() - dot - 1);
    return GOPLS(sink, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage, realWords,
                 200000, 40000, 1, extension, deck.data(), setup);
}

TEST(EngineEntry, CommentDeckGivesTheFixtureListing)
{
    ScratchDir dir;
    const std::string deck = dir.file("comment_deck.pls");
    writeText(deck, readText(kestrova::testing::testData("engine/comment_deck.pls")));
    RecordingSink sink;
    ASSERT_EQ(runGOPLS(deck, &sink), kEntryDone);
    EXPECT_EQ(maskClockFields(readText(dir.file("comment_deck.lst"))),
              readText(kestrova::testing::testData("engine/comment_deck.lst")));
    // Only RUN1: a comment block is no module run.
    EXPECT_EQ(sink.messages, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
    // The data and unit-7 files are created beside the deck.
    EXPECT_TRUE(std::filesystem::exists(dir.file("comment_deck.DAT")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("comment_deck.LLV")));
}

TEST(EngineEntry, BannerShowsDateAndTimeOfTheClock)
{
    ScratchDir dir;
    const std::string deck = dir.file("d.pls");
    writeText(deck, "STOP\n");
    EngineSetup setup;
    setup.clock = fixedTime;
    std::int32_t status[] = {1, 2, 0};
    ASSERT_EQ(GOPLS2(nullptr, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage,
                     100, 100, 100, 1, status, 3, deck.data(), setup),
              kEntryDone);
    const std::vector<std::string> lines = splitLines(readText(dir.file("d.lst")));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[3], "            (2003 Oct 27)                        ");
    EXPECT_EQ(lines[5], "    YEAR-MONTH-DAY: 2026-12-15");
    EXPECT_EQ(lines[6], "     HOUR:MIN:SECS: 10:20:30.");
}

TEST(EngineEntry, DeckWithoutExtensionAndMissingDeck)
{
    ScratchDir dir;
    const std::string deck = dir.file("noext");
    // A missing deck is created empty; its end ends the run as an end card would.
    ASSERT_EQ(runGOPLS(deck + ".", nullptr), kEntryDone);
    EXPECT_TRUE(std::filesystem::exists(dir.file("noext.lst")));
    ASSERT_EQ(GOPLS(nullptr, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage, 10,
                    10, 10, 1, 0, deck.data()),
              kEntryDone);
    const std::vector<std::string> lines = splitLines(readText(deck + ".lst"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "0        No errors reported.");
}

TEST(EngineEntry, UnwritableListingRunsNothing)
{
    RecordingSink sink;
    EXPECT_EQ(runGOPLS("/nonexistent-directory/deck.pls", &sink), kEntryFilesNotOpened);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(EngineEntry, DeckNamedLikeItsListingIsNeitherRunNorReplaced)
{
    ScratchDir dir;
    const std::string deck = dir.file("run.lst");
    const std::string text = readText(kestrova::testing::testData("engine/comment_deck.pls"));
    writeText(deck, text);
    RecordingSink sink;
    EXPECT_EQ(runGOPLS(deck, &sink), kEntryListingIsDeck);
    EXPECT_EQ(readText(deck), text);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(EngineEntry, ListingCutOffByAFullDiskEndsTheEntryInError)
{
    ScratchDir dir;
    const std::string deck = dir.file("comment_deck.pls");
    writeText(deck, readText(kestrova::testing::testData("engine/comment_deck.pls")));
    std::filesystem::create_symlink("/dev/full", dir.file("comment_deck.lst"));
    EXPECT_EQ(runGOPLS(deck, nullptr), kEntryWriteFailed);
}

// One small deck through the monitor: the listing after the preamble, the progress
// messages after RUN1, and what a test module saw of the common area.
struct MonitorCase {
    const char* name;
    std::vector<std::string> cards;
    std::vector<std::string> body;
    std::vector<std::pair<std::int32_t, std::int32_t>> messages;
    std::optional<std::int32_t> lineWidth = std::nullopt;
    std::optional<std::int32_t> parameter2 = std::nullopt;
};

const std::string kTiming0 = "0CPU-Time =   0 min  0.00 sec";
const std::string kTiming1 = " Total =      0 min  0.00 sec";
const std::string kError100 =
    "0   +++ Error 100 in PLS ,  PLS Monitor found invalid Command word. ";
const std::string kScanned = "         Further input is scanned, until a valid command is found.";
const std::string kNoErrors = "0        No errors reported.";
const std::string kNoProb = "0        ==KSTW no prob, eh?";

std::string blanks(std::size_t n)
{
    return std::string(n, ' ');
}

TEST(EngineMonitor, TableOfSmallDecks)
{
    const std::vector<MonitorCase> cases = {
        {"NCOL 200 is limited to 133", {"NCOL   200", "PLSX", "STOP"},
         {kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}}, 133},
        {"NCOL 5 is raised to 30", {"NCOL     5", "PLSX", "STOP"},
         {kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}}, 30},
        {"NCOL without a number sets 30", {"NCOL", "PLSX", "STOP"},
         {kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}}, 30},
        {"only columns 5 to 10 count", {"NCOL    132", "PLSX", "STOP"},
         {kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}}, 30},
        {"PARM sets parameter 2", {"PARM020345", "PLSX", "STOP"},
         {"0Parameter( 2) =  345", kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}},
         std::nullopt, 345},
        {"PARM 99 is written and not stored", {"PARM990001", "PLSX", "STOP"},
         {"0Parameter(99) =    1", kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}},
         std::nullopt, 0},
        {"a run of unknown cards is one error",
         {"ABCD rest of the card", "EFGH", "IJKL", "STOP"},
         {kError100, "", "", "0        PLS-Command was  ABCD",
          "          rest of the card" + blanks(19), "         " + blanks(32), kScanned,
          "0        1 error reported."},
         {}},
        {"XXXX is reported each time", {"XXXX", "XXXX", "STOP"},
         {"0   +++ Error 100 in XXXX,  PLS Monitor found invalid Command word. ", "", "",
          "0        PLS-Command was  XXXX", "         " + blanks(36), "         " + blanks(32),
          kScanned, "0   +++ Error 100 in XXXX,  PLS Monitor found invalid Command word. ", "",
          "", "0        PLS-Command was  XXXX", "         " + blanks(36),
          "         " + blanks(32), kScanned, "0         2 errors reported."},
         {}},
        {"PLSC is an empty successful run", {"PLSC", "STOP"},
         {kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}}},
        {"STOP inside a comment ends the run", {"COMM first", "STOP", "PLSC", "STOP"},
         {"", "0     Comments..", " COMM first" + blanks(62), kNoErrors}, {}},
        {"lower-case stop is copied", {"C   ", "stop", "CEND", "STOP"},
         {"", "0     Comments..", " C" + blanks(71), " stop" + blanks(68), kNoErrors}, {}},
        {"EDIT and TIME lines", {"EDIT", "TIME  0042", "STOP"},
         {"", "0        Only    E  D  I  T    Run.", "", "",
          "0        CP-Time limit for LISREL is    42", "", kNoErrors},
         {}},
        {"WORK sets the workspace up again",
         {"WORK   500", "STOP"},
         {"0       600 = Available Field Length.", "        500 = Requested Field Length.", "",
          kTiming0, kTiming1, kNoErrors},
         {}},
        {"WORK beyond the area is error 900",
         {"work  9000", "STOP"},
         {"0       600 = Available Field Length.", "       9000 = Requested Field Length.", "",
          "0   +++ Error 900 in work,  More Work Space in core required.   ", "", "",
          "0   +++ Warning +++", " Requested field length exceedes available field length.",
          " Requested field length will be reduced.", "",
          "0       600 = Available Field Length.", "        600 = Requested Field Length.", "",
          kTiming0, kTiming1, "0        1 error reported."},
         {}},
        {"a deck ending without an end word", {"PLSC"},
         {kNoProb, kTiming0, kTiming1, kNoErrors}, {{1, 5}}},
        {"unknown words after a module run are scanned",
         {"PLSC", "1 2 3", "4 5 6", "PLSC", "quit"},
         {kNoProb, kTiming0, kTiming1, kError100, "", "", "0        PLS-Command was  1 2 ",
          "         3" + blanks(35), "         " + blanks(32), kScanned, kNoProb, kTiming0,
          kTiming1, "0        1 error reported."},
         {{1, 5}, {1, 5}}},
    };
    for (const MonitorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string deck = dir.file("deck.pls");
        writeText(deck, joinLines(c.cards));
        std::optional<std::int32_t> width, parameter2;
        EngineSetup setup;
        setup.clock = fixedTime;
        setup.modules[0] = [&](Engine& e, const ModuleCall&) {
            width = e.cm.lineWidth;
            parameter2 = e.cm.parameters[2];
        };
        RecordingSink sink;
        ASSERT_EQ(runGOPLS(deck, &sink, setup, 600), kEntryDone);
        const std::vector<std::string> lines = splitLines(readText(dir.file("deck.lst")));
        ASSERT_GE(lines.size(), kPreambleLines);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 14, lines.end()), c.body);
        ASSERT_FALSE(sink.messages.empty());
        EXPECT_EQ(sink.messages.front(), std::make_pair(0, 1));
        EXPECT_EQ(std::vector(sink.messages.begin() + 1, sink.messages.end()), c.messages);
        if (c.lineWidth) {
            EXPECT_EQ(width, c.lineWidth);
        }
        if (c.parameter2) {
            EXPECT_EQ(parameter2, c.parameter2);
        }
    }
}

// A PLSX stand-in that fails on its second run.
EngineSetup secondRunFails(int& runs)
{
    EngineSetup setup;
    setup.clock = fixedTime;
    setup.modules[0] = [&runs](Engine& e, const ModuleCall&) {
        if (++runs == 2)
            e.cm.errorNumber = 603;
    };
    return setup;
}

TEST(EngineEntry, Gopls2RecordsEachModuleRun)
{
    ScratchDir dir;
    const std::string deck = dir.file("three.pls");
    writeText(deck, "PLSX\nPLSX\nPLSX\nSTOP\n");
    int runs = 0;
    RecordingSink sink;
    std::vector<std::int32_t> status = {3, 2, 0, 0, 0};
    ASSERT_EQ(GOPLS2(&sink, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage, 1000,
                     1000, 1000, 1, status, 3, deck.data(), secondRunFails(runs)),
              kEntryDone);
    EXPECT_EQ(status, (std::vector<std::int32_t>{3, 5, 5, 6, 5}));
    EXPECT_EQ(sink.messages, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                 {0, 1}, {1, 5}, {2, 6}, {1, 5}}));
    const std::string listing = readText(dir.file("three.lst"));
    EXPECT_NE(listing.find("0   +++ Error 603 in PLSX,  A LV has no indicators. \n\n"
                           "0        ==KSTW problem, eh?\n"),
              std::string::npos);
    EXPECT_NE(listing.find("0        1 error reported."), std::string::npos);
}

TEST(EngineEntry, StatusArrayIsNeverWrittenPastItsEnd)
{
    ScratchDir dir;
    const std::string deck = dir.file("more.pls");
    writeText(deck, "PLSX\nPLSX\nPLSX\nSTOP\n");
    int runs = 0;
    std::vector<std::int32_t> storage = {1, 2, 0, -7};
    RecordingSink sink;
    ASSERT_EQ(GOPLS2(&sink, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage, 1000,
                     1000, 1000, 1, std::span(storage).first(3), 3, deck.data(),
                     secondRunFails(runs)),
              kEntryDone);
    // Element 2 keeps counting, so the caller sees more runs than it expected.
    EXPECT_EQ(storage, (std::vector<std::int32_t>{1, 5, 5, -7}));
    EXPECT_EQ(sink.messages.size(), 4u);
}

TEST(EngineEntry, GoplsSendsOkAndErrWithoutStatusArray)
{
    ScratchDir dir;
    const std::string deck = dir.file("two.pls");
    writeText(deck, "PLSX\nPLSX\nSTOP\n");
    int runs = 0;
    RecordingSink sink;
    ASSERT_EQ(runGOPLS(deck, &sink, secondRunFails(runs)), kEntryDone);
    EXPECT_EQ(sink.messages,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {1, 5}, {2, 6}}));
}

TEST(EngineEntry, ModuleFailureFlagReportsProblemWithoutErrorLine)
{
    ScratchDir dir;
    const std::string deck = dir.file("flag.pls");
    writeText(deck, "PLSX\nPLSX\nSTOP\n");
    EngineSetup setup;
    setup.clock = fixedTime;
    int runs = 0;
    setup.modules[0] = [&runs](Engine& e, const ModuleCall& call) {
        // The module sees the whole workspace from the monitor's first free positions.
        EXPECT_EQ(call.realPosition, 1);
        EXPECT_EQ(call.integerPosition, 1);
        EXPECT_EQ(call.real.size(), 600000u);
        if (++runs == 1)
            e.cm.moduleFailed = 1;
    };
    ASSERT_EQ(runGOPLS(deck, nullptr, setup), kEntryDone);
    const std::vector<std::string> lines = splitLines(readText(dir.file("flag.lst")));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 14, lines.end()),
              (std::vector<std::string>{"0        ==KSTW problem, eh?", kTiming0, kTiming1,
                                        kNoProb, kTiming0, kTiming1, kNoErrors}));
}

}  // namespace
}  // namespace kestrova::engine

namespace kestrova::engine {
namespace {

TEST(TypedEngineEntry, GivesEachModuleRunsOutcomeAndTheListingOfGopls)
{
    ScratchDir dir;
    const std::string deck = dir.file("three.pls");
    writeText(deck, "PLSX\nPLSX\nPLSX\nSTOP\n");
    int runs = 0;
    RecordingSink sink;
    EngineRequest request;
    request.deckPath = deck;
    request.workspace = {1000, 1000, 1000};
    request.progress = &sink;
    const EngineSetup setup = secondRunFails(runs);
    const EngineResult result = runEngine(request, &setup);
    EXPECT_EQ(result.outcome, EntryOutcome::Done);
    EXPECT_EQ(result.decks, (std::vector<DeckOutcome>{DeckOutcome::Clean, DeckOutcome::Failed,
                                                      DeckOutcome::Clean}));
    EXPECT_EQ(result.cleanDecks(), 2);
    EXPECT_EQ(sink.messages, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                 {0, 1}, {1, 5}, {2, 6}, {1, 5}}));
    const std::string typed = readText(dir.file("three.lst"));

    runs = 0;
    ASSERT_EQ(GOPLS(nullptr, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage, 1000,
                    1000, 1000, 1, 3, deck.data(), secondRunFails(runs)),
              kEntryDone);
    EXPECT_EQ(typed, readText(dir.file("three.lst")));
}

TEST(TypedEngineEntry, SecondBannerAndListingBesideADeckWithoutExtension)
{
    ScratchDir dir;
    const std::string deck = dir.file("plain");
    writeText(deck, "STOP\n");
    EngineRequest request;
    request.deckPath = deck;
    request.workspace = {100, 100, 100};
    request.banner = EntryBanner::Second;
    EngineSetup setup;
    setup.clock = fixedTime;
    const EngineResult result = runEngine(request, &setup);
    EXPECT_EQ(result.outcome, EntryOutcome::Done);
    EXPECT_TRUE(result.decks.empty());
    const std::vector<std::string> lines = splitLines(readText(deck + ".lst"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "            (2003 Oct 27)                        ");
}

TEST(TypedEngineEntry, FilesThatCannotBeOpenedRunNothing)
{
    RecordingSink sink;
    EngineRequest request;
    request.deckPath = "/nonexistent-directory/deck.pls";
    request.workspace = {100, 100, 100};
    request.progress = &sink;
    EXPECT_EQ(runEngine(request).outcome, EntryOutcome::FilesNotOpened);
    request.deckPath.clear();
    EXPECT_EQ(runEngine(request).outcome, EntryOutcome::FilesNotOpened);
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace kestrova::engine
