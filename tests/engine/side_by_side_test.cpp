// Decks of many module runs run on worker engines: whatever the number of threads, the
// listing, the progress messages, the error counts, the cross loadings and the estimates
// handed to the caller are those of a run one module after another, also where a part of the
// deck cannot run apart from the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/entry_monitor.h"
#include "engine/plsx.h"
#include "engine_test_support.h"
#include "../common/test_paths.h"

namespace kestrova::engine {
namespace {

using testing::fixedTime;
using testing::readText;
using testing::RecordingSink;
using testing::ScratchDir;
using testing::writeText;

// The cards of a test deck before its "STOP" card.
std::string deckBody(const std::string& name)
{
    std::string text = readText(kestrova::testing::testData("engine/") + name);
    text.erase(text.rfind("STOP"));
    return text;
}

// BODY with the first occurrence of FROM replaced by TO.
std::string replaced(std::string body, const std::string& from, const std::string& to)
{
    const std::size_t at = body.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        body.replace(at, from.size(), to);
    return body;
}

const std::string& pathDeck()
{
    static const std::string body = deckBody("ecsi_path.pls");
    return body;
}
const std::string& centroidDeck()
{
    static const std::string body = deckBody("ecsi_centroid.pls");
    return body;
}
const std::string& factorDeck()
{
    static const std::string body = deckBody("ecsi_factor.pls");
    return body;
}

// Six module runs, the three weighting schemes twice over.
std::string sixRuns()
{
    return pathDeck() + centroidDeck() + factorDeck() + factorDeck() + pathDeck() + centroidDeck();
}

// What one run of a deck gave to the caller.
struct RunRecord {
    EntryOutcome outcome = EntryOutcome::FilesNotOpened;
    std::string listing;
    std::vector<std::pair<std::int32_t, std::int32_t>> messages;
    std::vector<std::int32_t> moduleErrors;
    std::vector<std::vector<double>> crossLoadings;
    std::vector<ModuleEstimates> estimates;
    std::set<std::thread::id> moduleThreads;
};

// Runs DECK (and the ".DAT" file DATA, when not empty) with THREADS threads.
RunRecord runDeck(const std::string& deck, int threads, const std::string& data = {},
                  const std::function<bool()>& cancelled = {})
{
    const ScratchDir dir;
    writeText(dir.file("deck.pls"), deck);
    if (!data.empty())
        writeText(dir.file("deck.DAT"), data);
    RunRecord record;
    RecordingSink sink;
    std::mutex mutex;
    EngineSetup setup;
    setup.clock = fixedTime;
    setup.threads = threads;
    setup.cancelled = cancelled;
    setup.modules[0] = [&record, &mutex](Engine& e, const ModuleCall& call) {
        {
            const std::lock_guard lock(mutex);
            record.moduleThreads.insert(std::this_thread::get_id());
        }
        PLSX(e, call);
    };
    setup.moduleErrors = [&record](std::int32_t errors) { record.moduleErrors.push_back(errors); };
    setup.crossLoadingWriter = [&record](const CrossLoadings& loadings) {
        record.crossLoadings.emplace_back(loadings.table.begin(), loadings.table.end());
        return true;
    };
    setup.estimates = [&record](const ModuleEstimates& e) { record.estimates.push_back(e); };
    EngineRequest request;
    request.deckPath = dir.file("deck.pls");
    request.workspace = {600000, 200000, 40000};
    request.progress = &sink;
    record.outcome = runEngine(request, &setup).outcome;
    if (std::filesystem::exists(dir.file("deck.lst")))
        record.listing = readText(dir.file("deck.lst"));
    record.messages = sink.messages;
    return record;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct DeckCase {
    std::string name;
    std::function<std::string()> deck;
    std::size_t moduleRuns;  // "==KSTW" lines the listing must hold
    std::string data;        // the ".DAT" file
};

class SideBySide : public ::testing::TestWithParam<DeckCase> {};

TEST_P(SideBySide, GivesWhatARunOneModuleAfterAnotherGives)
{
    const DeckCase& c = GetParam();
    const std::string deck = c.deck();
    const RunRecord serial = runDeck(deck, 1, c.data);
    const RunRecord parallel = runDeck(deck, 4, c.data);

    ASSERT_EQ(serial.outcome, EntryOutcome::Done);
    EXPECT_EQ(count(serial.listing, "==KSTW"), c.moduleRuns);
    EXPECT_EQ(parallel.outcome, serial.outcome);
    EXPECT_EQ(parallel.listing, serial.listing);
    EXPECT_EQ(parallel.messages, serial.messages);
    EXPECT_EQ(parallel.moduleErrors, serial.moduleErrors);
    EXPECT_EQ(parallel.crossLoadings, serial.crossLoadings);
    EXPECT_EQ(serial.estimates.size(), c.moduleRuns);
    EXPECT_TRUE(parallel.estimates == serial.estimates);
}

// The ".DAT" file of the ECSI data: its rows, and the data card pointing at unit 4.
std::string ecsiRows()
{
    const std::string& body = pathDeck();
    const std::size_t first = body.find("\nc1 ") + 1;
    return body.substr(first);
}
std::string separateData(const std::string& body)
{
    const std::string& rows = ecsiRows();
    std::string text = replaced(body, rows, "");
    return replaced(text, " 0 0    (2A4,24F12.2)", " 4 0    (2A4,24F12.2)");
}

INSTANTIATE_TEST_SUITE_P(
    Decks, SideBySide,
    ::testing::Values(
        DeckCase{"SixSubsampleDecks", [] { return sixRuns() + "STOP\n"; }, 6, {}},
        DeckCase{"NoEndCard", [] { return sixRuns(); }, 6, {}},
        // A PARM card in the third part turns input checking on for every later run, so
        // that the later parts begin elsewhere than the workers were told.
        DeckCase{"ParameterCardInAPart",
                 [] {
                     return pathDeck() + centroidDeck() +
                            replaced(factorDeck(), "NCOL", "PARM010001\nNCOL") + pathDeck() +
                            factorDeck() + "STOP\n";
                 },
                 5, {}},
        // A case named like a comment card splits a module's data between two parts.
        DeckCase{"CaseNamedLikeAComment",
                 [] {
                     return pathDeck() + replaced(centroidDeck(), "\nc3      ", "\nCOMMENT3") +
                            factorDeck() + pathDeck() + "STOP\n";
                 },
                 4, {}},
        // A failing module leaves cards that the monitor skips as unknown words; the
        // errors of every part add up in the end summary.
        DeckCase{"FailingPartsAndSkippedCards",
                 [] {
                     const std::string failing = replaced(factorDeck(), "\n       7\r", "\n       0\r");
                     return pathDeck() + failing + centroidDeck() + failing + pathDeck() +
                            "STOP\n";
                 },
                 5, {}},
        DeckCase{"UnknownWordBetweenParts",
                 [] { return pathDeck() + "BLAH\n" + centroidDeck() + factorDeck() + "STOP\n"; },
                 3, {}},
        // The end card in the middle ends the run; the parts after it are never run.
        DeckCase{"EndCardInTheMiddle",
                 [] { return pathDeck() + centroidDeck() + "STOP\n" + factorDeck() + pathDeck(); },
                 2, {}},
        // The data of the third and fourth runs come one after the other from the ".DAT" file.
        DeckCase{"PartsReadingTheDataFile",
                 [] {
                     return pathDeck() + centroidDeck() + separateData(factorDeck()) +
                            separateData(pathDeck()) + centroidDeck() + "STOP\n";
                 },
                 5, ecsiRows() + ecsiRows()}),
    [](const auto& info) { return info.param.name; });

TEST(SideBySideWorkers, RunTheModulesOfASubsampleDeckOnSeveralThreads)
{
    const RunRecord run = runDeck(sixRuns() + sixRuns() + "STOP\n", 4);
    ASSERT_EQ(run.outcome, EntryOutcome::Done);
    EXPECT_EQ(count(run.listing, "==KSTW no prob"), 12u);
    EXPECT_GT(run.moduleThreads.size(), 1u);
}

TEST(SideBySideWorkers, AHugeThreadCountIsHeldToWhatTheMachineCanUse)
{
    // Each worker takes a workspace of the run's size: a million of them would not fit.
    const RunRecord run = runDeck(sixRuns() + sixRuns() + "STOP\n", 1000000);
    ASSERT_EQ(run.outcome, EntryOutcome::Done);
    EXPECT_EQ(run.listing, runDeck(sixRuns() + sixRuns() + "STOP\n", 1).listing);
    const auto cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_LE(run.moduleThreads.size(), std::max<std::size_t>(16, 4 * cores) + 1);
}

TEST(SideBySideWorkers, OneThreadRunsEveryModuleOnTheCallersThread)
{
    const RunRecord run = runDeck(sixRuns() + "STOP\n", 1);
    ASSERT_EQ(run.moduleThreads.size(), 1u);
    EXPECT_EQ(*run.moduleThreads.begin(), std::this_thread::get_id());
}

class CancelledRun : public ::testing::TestWithParam<int> {};

TEST_P(CancelledRun, StopsAfterTheModuleRunDuringWhichCancelWasPressedAndRemovesTheListing)
{
    int asked = 0;
    const RunRecord run =
        runDeck(sixRuns() + sixRuns() + "STOP\n", GetParam(), {}, [&asked] { return ++asked == 3; });
    EXPECT_EQ(run.outcome, EntryOutcome::Cancelled);
    EXPECT_TRUE(run.listing.empty());
    std::size_t outcomes = 0;
    for (const auto& message : run.messages)
        outcomes += message.second == 5 || message.second == 6;
    EXPECT_EQ(outcomes, 3u);
    EXPECT_EQ(run.moduleErrors.size(), 3u);
    EXPECT_EQ(asked, 3);
}

INSTANTIATE_TEST_SUITE_P(Threads, CancelledRun, ::testing::Values(1, 4),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

}  // namespace
}  // namespace kestrova::engine
