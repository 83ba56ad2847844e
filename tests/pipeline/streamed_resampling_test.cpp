// A resampling run whose deck is not kept (KEEP_RESAMPLING_DECK NO) generates its decks
// straight into the engine: the engine reads exactly the bytes of the deck file a kept run
// writes, and the run leaves the same listing, reports and raw files, shows the same
// progress and messages in the same order (its generation results say that the deck was not
// written), and writes no deck. Cancel stops it and leaves nothing of the run behind.
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../common/ecsi_model.h"
#include "../common/test_paths.h"
#include "../common/text_lines.h"
#include "../support/temp_dir.h"
#include "deck/file_naming.h"
#include "doubles/recording_host.h"
#include "model/document.h"
#include "model/error_text.h"
#include "model/run_settings.h"
#include "pipeline/deck_stream.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;

// An ECSI resampling run with every output on, its deck kept or not.
class StreamRun {
public:
    // Two runs built with different KEEP start from the same model and settings, so a difference
    // in what they leave comes from the way the deck is handled. The model is checked with EXPECT
    // because the ASSERT macros return from the function and cannot be used in a constructor.
    StreamRun(KeepDeck keep, int threads)
    {
        EXPECT_TRUE(buildEcsiModel(document, kestrova::testing::testData("ecsi")));
        document.graphPath = (dir / "mobi.gph").string();
        useEveryResamplingOutput(document);
        // Set after useEveryResamplingOutput, so that this count is the one that holds. The engine
        // then reports 41 decks for a bootstrap, one more than the samples.
        document.settings.bootstrapDecks = 40;
        context.options.workingDirectory = dir.path().string();
        context.options.keepResamplingDeck = keep;
        context.engine.threads = threads;
    }

    // Every file of the run's directory by name, listings less their times.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string bytes = readFile(entry.path());
            // Keyed by bare name, since each run has its own temporary directory and full paths
            // would never match between two runs.
            found[entry.path().filename().string()] =
                entry.path().extension() == ".lst" ? withoutTimes(bytes) : bytes;
        }
        return found;
    }

    // Declared first and so destroyed last: the directory outlives the document, host and context
    // that refer to paths in it.
    TempDir dir;
    Document document;
    RecordingHost host;
    PipelineContext context;
};

class StreamedResamplingRun : public ::testing::TestWithParam<std::tuple<RunKind, int>> {};

// The kept run sets the standard. Its files less the deck, and its host calls with one text added,
// are what the streamed run must give.
TEST_P(StreamedResamplingRun, GivesTheFilesProgressAndMessagesOfAKeptRun)
{
    const auto [kind, threads] = GetParam();
    StreamRun kept(KeepDeck::Yes, threads);
    ASSERT_EQ(Execute(kept.document, kind, kept.host, kept.context), kOk);
    StreamRun streamed(KeepDeck::No, threads);
    ASSERT_EQ(Execute(streamed.document, kind, streamed.host, streamed.context), kOk);

    EXPECT_TRUE(kept.context.run.deckKept);
    EXPECT_FALSE(streamed.context.run.deckKept);
    const std::string deck = kind == RunKind::Bootstrap ? "BOOT.pls" : "JACK.pls";
    std::map<std::string, std::string> keptFiles = kept.files();
    const std::map<std::string, std::string> streamedFiles = streamed.files();
    // Guards the comparison below: if the kept run had written no deck either, the absence of one
    // from the streamed run would show nothing.
    ASSERT_TRUE(keptFiles.contains(deck));
    EXPECT_FALSE(streamedFiles.contains(deck));
    keptFiles.erase(deck);
    // Listing, report, the three raw files, "newlst.txt", "crosslds.txt" and the engine's
    // empty ".DAT" and ".LLV" files.
    EXPECT_EQ(keptFiles.size(), 9u);
    // Compared with == inside EXPECT_TRUE, so that a difference prints the file's name and not two
    // whole files. The loop finds files that are missing or differ; the size check after it finds
    // files that only the streamed run wrote.
    for (const auto& [name, bytes] : keptFiles) {
        ASSERT_TRUE(streamedFiles.contains(name)) << name;
        EXPECT_TRUE(streamedFiles.at(name) == bytes) << name << " differs";
    }
    EXPECT_EQ(streamedFiles.size(), keptFiles.size());

    // The same calls in the same order; only the generation results tell the deck apart.
    std::vector<std::string> expected = kept.host.calls;
    // A successful run shows its generation results once. The loop below adds the line about the
    // unwritten deck to that call, and all other calls must match as they stand.
    ASSERT_EQ(kept.host.deckResults.size(), 1u);
    for (std::string& call : expected)
        if (call.starts_with("results "))
            call += "\r\n" + std::string(kDeckNotWrittenText);
    EXPECT_EQ(streamed.host.calls, expected);
    // Equal dispatch counts mean that streaming gives the host as many chances to handle events,
    // and so to take a Cancel, as a kept run does.
    EXPECT_EQ(streamed.host.dispatchCount, kept.host.dispatchCount);
    ASSERT_EQ(streamed.host.deckResults.size(), 1u);
    EXPECT_TRUE(streamed.host.deckResults[0].deckNotWritten);
    EXPECT_FALSE(kept.host.deckResults[0].deckNotWritten);
    // Both documents began with equal settings, so this also covers whatever a run changes in
    // them.
    EXPECT_TRUE(streamed.document.settings == kept.document.settings);
    EXPECT_EQ(streamed.context.results.goodSubsamples, kept.context.results.goodSubsamples);
    EXPECT_EQ(streamed.context.run.keptDeckStatus, kept.context.run.keptDeckStatus);
}

INSTANTIATE_TEST_SUITE_P(Ecsi, StreamedResamplingRun,
                         ::testing::Combine(::testing::Values(RunKind::Bootstrap,
                                                              RunKind::Jackknife),
                                            ::testing::Values(1, 4)),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs them to be unique, so both parameters go in: a
                             // bootstrap on 4 threads becomes Bootstrap4Threads.
                             return std::string(std::get<0>(info.param) == RunKind::Bootstrap
                                                    ? "Bootstrap"
                                                    : "Jackknife") +
                                    std::to_string(std::get<1>(info.param)) + "Threads";
                         });

// Hands the engine what SOURCE gives and keeps a copy of it.
class CapturingSource : public engine::DeckSource {
public:
    // The source is held by reference and not owned, so it must outlive this wrapper.
    explicit CapturingSource(engine::DeckSource& source) : source_(source) {}
    bool next(std::string& text) override
    {
        // Text counts as part of the deck only when next returns true. On false, whatever the
        // string still holds is left out of the copy.
        const bool more = source_.next(text);
        if (more)
            captured += text;
        return more;
    }
    // Passed through, so that the engine can still tell a generation that broke off from one that
    // reached its end.
    bool stopped() const override { return source_.stopped(); }
    std::string captured;

private:
    engine::DeckSource& source_;
};

// As the results export runs its leave-one-out jackknife: generation, check and engine.
TEST(StreamedDeck, TheEngineReadsTheBytesOfTheKeptDeckFile)
{
    for (const ResamplingKind kind : {ResamplingKind::Bootstrap, ResamplingKind::Jackknife}) {
        // Both engine runs share this directory and its model. The different deck names keep their
        // listings apart.
        StreamRun run(KeepDeck::Yes, 4);
        Document& document = run.document;
        const std::string kept = (run.dir / "kept.pls").string();
        // No file of this name may appear. The path only tells the engine what to call the run's
        // other files, such as streamed_jack1.lst.
        const std::string streamedDeck = (run.dir / "streamed_jack1.pls").string();
        // With a null source the engine reads the file at deckPath; otherwise the text comes from
        // the source. Workspace and engine setup are the same for both, so only the origin of the
        // deck differs.
        const auto engineOn = [&](const std::string& deckPath, engine::DeckSource* source) {
            engine::EngineRequest request;
            request.deckPath = deckPath;
            request.workspace = {600000, 200000, 40000};
            request.deckSource = source;
            return engine::runEngine(request, &run.context.engine);
        };
        const bool bootstrap = kind == ResamplingKind::Bootstrap;

        // Each generation gets a RunState of its own, prepared afresh, so nothing the first one
        // leaves there can help the second.
        RunState keptState;
        ErrorText errors;
        ASSERT_EQ(prepareDeckGeneration(document, document.settings, keptState, errors), kOk);
        // The generator works on a copy, which keeps any change it makes to this argument out of
        // the settings that the streamed generation starts from.
        RunSettings settings = document.settings;
        ASSERT_EQ(bootstrap ? generateBootstrap(document, settings, keptState, kept, errors)
                            : generateJackknife(document, settings, keptState, kept, errors),
                  kOk);
        const engine::EngineResult fromFile = engineOn(kept, nullptr);

        RunState state;
        ASSERT_EQ(prepareDeckGeneration(document, document.settings, state, errors), kOk);
        const std::unique_ptr<StreamedResampling> generation = StreamedResampling::start(
            document, document.settings, state, kind, streamedDeck);
        ASSERT_EQ(generation->status(), kOk);
        EXPECT_EQ(state.jackknifeGroups, keptState.jackknifeGroups);
        // Checked before the engine asks for any text, in the order a real run takes: start,
        // check, then engine.
        EXPECT_EQ(checkStreamedDeck(*generation).status, kOk);
        // The engine pulls from capture, capture from source, and source from the generation. Each
        // link holds a reference to the one before, so all three must live until runEngine
        // returns.
        GenerationSource source(*generation);
        CapturingSource capture(source);
        const engine::EngineResult fromStream = engineOn(streamedDeck, &capture);

        // Asked again after the engine has finished, because a generation can fail after a good
        // start, while its decks are being pulled.
        EXPECT_EQ(generation->status(), kOk);
        EXPECT_TRUE(capture.captured == readFile(kept)) << "the engine read other bytes";
        EXPECT_FALSE(std::filesystem::exists(streamedDeck));
        ASSERT_EQ(fromStream.outcome, engine::EntryOutcome::Done);
        EXPECT_EQ(fromStream.decks, fromFile.decks);
        // The 40 bootstrap samples or 25 jackknife groups, and one deck more in each case.
        EXPECT_EQ(fromStream.decks.size(), bootstrap ? 41u : 26u);
        EXPECT_TRUE(withoutTimes(readFile(run.dir / "streamed_jack1.lst")) ==
                    withoutTimes(readFile(run.dir / "kept.lst")));
    }
}

// A source that stops after its first pieces, as a generation that failed does.
class StoppingSource : public engine::DeckSource {
public:
    // PIECES is the number of calls to next that are passed on before the stop.
    StoppingSource(engine::DeckSource& source, int pieces) : source_(source), left_(pieces) {}
    bool next(std::string& text) override
    {
        // The count is tested before it is lowered, so with 6 pieces six calls pass through and
        // the seventh stops.
        if (left_-- <= 0) {
            stopped_ = true;
            return false;
        }
        return source_.next(text);
    }
    // Both a stop and a normal end make next return false; only this flag tells them apart. It
    // stays false if the wrapped source runs out first.
    bool stopped() const override { return stopped_; }

private:
    engine::DeckSource& source_;
    int left_;
    bool stopped_ = false;
};

TEST(StreamedDeck, ASourceThatStopsEndsTheRunAsCancelledWithoutAListing)
{
    for (const int threads : {1, 4}) {
        StreamRun run(KeepDeck::No, threads);
        RunState state;
        ErrorText errors;
        ASSERT_EQ(prepareDeckGeneration(run.document, run.document.settings, state, errors), kOk);
        const std::unique_ptr<StreamedResampling> generation = StreamedResampling::start(
            run.document, run.document.settings, state, ResamplingKind::Bootstrap,
            (run.dir / "BOOT.pls").string());
        GenerationSource source(*generation);
        StoppingSource stopping(source, 6);
        engine::EngineRequest request;
        request.deckPath = (run.dir / "BOOT.pls").string();
        request.workspace = {600000, 200000, 40000};
        request.deckSource = &stopping;
        // A copy, so that the context's own setup is not the one handed to the engine.
        engine::EngineSetup setup = run.context.engine;
        const engine::EngineResult result = engine::runEngine(request, &setup);
        EXPECT_EQ(result.outcome, engine::EntryOutcome::Cancelled) << threads << " threads";
        // An upper bound rather than an exact count: the engine was given no more than six pieces,
        // whatever the number of threads.
        EXPECT_LE(result.decks.size(), 6u);
        EXPECT_FALSE(std::filesystem::exists(run.dir / "BOOT.lst"));
        EXPECT_FALSE(std::filesystem::exists(run.dir / "BOOT.pls"));
    }
}

TEST(StreamedDeck, CancelStopsTheRunDuringTheGenerationAndLeavesNothingBehind)
{
    for (const int threads : {1, 4}) {
        StreamRun run(KeepDeck::No, threads);
        // The hook looks at the latest help line at each dispatch, so cancel is set while
        // subsample 5 is on show. It needs at least one help line before the first dispatch, as
        // back() on an empty vector is undefined.
        run.host.onDispatch = [&run] {
            if (run.host.helpLines.back().starts_with("Bootstrap subsample 5:"))
                run.context.run.cancel = true;
        };
        EXPECT_EQ(Execute(run.document, RunKind::Bootstrap, run.host, run.context), kCancelled);
        EXPECT_TRUE(run.host.boxes.empty());
        EXPECT_TRUE(run.host.deckResults.empty());
        // Nothing but engine progress for the decks before the cancel was held back.
        for (const std::string& line : run.host.helpLines)
            EXPECT_FALSE(line.starts_with("Bootstrap subsample 6:")) << threads << " threads";
        // Unlike a cancelled run that keeps its deck, this one must not leave BOOT.pls either.
        const std::map<std::string, std::string> left = run.files();
        for (const char* name :
             {"BOOT.pls", "BOOT.lst", "BOOT.out", "raw_wts.out", "newlst.txt", "crosslds.txt"})
            EXPECT_FALSE(left.contains(name)) << name << ", " << threads << " threads";
    }
}

TEST(StreamedDeck, AFailingGenerationShowsTheMessagesOfAKeptRun)
{
    // Case 3 of the raw data holds a value that is not a number.
    std::vector<std::string> calls[2];
    for (const KeepDeck keep : {KeepDeck::Yes, KeepDeck::No}) {
        StreamRun run(keep, 4);
        // The changed data goes to a new file in the run's directory, so the shared test data
        // stays as it is.
        std::string raw = readFile(std::filesystem::path(kestrova::testing::testData("ecsi")) / "mobi.raw");
        std::istringstream lines(raw);
        std::string changed;
        // Counted from 0, so three lines pass unchanged. In the next one everything before the
        // first space becomes "x"; the line must contain a space, or substr would throw.
        int number = 0;
        for (std::string line; std::getline(lines, line); ++number)
            changed += (number == 3 ? "x" + line.substr(line.find(' ')) : line) + "\n";
        const std::filesystem::path path = run.dir / "bad.raw";
        // The temporary stream is closed at the end of this statement, so the data is all on disk
        // before Execute reads it.
        std::ofstream(path) << changed;
        run.document.files.rawData = path.string();
        EXPECT_EQ(Execute(run.document, RunKind::Bootstrap, run.host, run.context), 3);
        // The comparison is false for the kept run and true for the streamed one, giving index 0
        // and index 1.
        calls[keep == KeepDeck::No] = run.host.calls;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "BOOT.lst"));
    }
    // Two empty logs would also be equal, so the kept run must have made some calls.
    ASSERT_FALSE(calls[0].empty());
    EXPECT_EQ(calls[1], calls[0]);
}

}  // namespace
}  // namespace kestrova
