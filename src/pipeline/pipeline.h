// The analysis pipeline: Generate writes the deck of a run from the path model and the raw
// data, Run enters the estimation engine on it, Extract reads the engine's listing back into
// the result set and the model's value slots, and Execute does all three with the decisions
// between them. Each command names the files of its run once (RunFiles) and hands them to
// every stage; a stage returns its status and its messages as a value (StageOutcome), which
// the command shows once through the host before the next stage begins, and returns the
// status code; a later stage is skipped after a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deck/deck_check.h"
#include "deck/deck_writer.h"
#include "deck/resampling_deck.h"
#include "engine/engine_entry.h"
#include "model/settings_profile.h"
#include "pipeline/run_estimates.h"
#include "results/listing_reader.h"
#include "results/result_set.h"
#include "support/run_state.h"

namespace kestrova {

class Document;
class Host;
class Project;
struct RunSettings;

// Result of Generate and Execute when the user cancelled the run.
inline constexpr int kCancelled = kGenerationCancelled;

// Fewest good subsample decks a resampling run needs before its results are extracted.
inline constexpr int kMinimumGoodDecks = 3;

// Writes the deck of a resampling run (the full sample followed by the subsample decks) for
// the run SETTINGS asks for, keeping what it counts in RUN and appending its messages to
// ERRORS; SETTINGS receives what the generation moves on (see generateJackknife and
// generateBootstrap).
using ResamplingDeckWriter =
    std::function<int(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, ErrorText& errors,
                      const DeckProgress& progress, const Project* project)>;

// How the front end wants the pipeline to behave.
struct PipelineOptions {
    // Show the deck generation results dialog after a good generation; a batch file turns it
    // off with PREFERENCE SHOW_DIALOGS_STATUS FALSE.
    bool showStatusDialogs = true;
    // Stands in for the graph file's directory when the document has no graph file.
    std::string workingDirectory = ".";
    // The engine's workspace sizes in words: MEMORY_REAL, MEMORY_INTEGER, MEMORY_CHARACTER.
    std::int32_t memoryReal = 600000;
    std::int32_t memoryInteger = 200000;
    std::int32_t memoryCharacter = 40000;
    // The most bytes of workspace the engine may be given when a deck needs more than the
    // three sizes above; 0 means half the machine's physical memory.
    std::int64_t workspaceLimitBytes = 0;
    // APPEND_RAW_FILENAMES of a batch run: the raw result files of a resampling run are named
    // after its report.
    bool appendRawFileNames = false;
    // The batch file driving the run, if any: an input that no output may replace.
    std::string batchFile;
    // BOOTSTRAP_DRAWS_FILE: the draws file whose samples a bootstrap generation takes
    // instead of drawing its own (empty: the generator draws). A relative name is taken
    // from the graph file's directory (the working directory without a graph file).
    std::string bootstrapDrawsFile;
    // KEEP_RESAMPLING_DECK: whether Execute of a jackknife or bootstrap run writes the deck
    // file or generates its decks straight into the engine (see keepsResamplingDeck).
    KeepDeck keepResamplingDeck = KeepDeck::Auto;
};

// The run context: what the pipeline keeps between its stages besides the document, held by
// whoever drives the pipeline for the document (the shell's DocumentCommands): the state of
// the run (deck counts, deck outcomes, the files the stage reads, the cancel flag), the
// results of the last extraction, the options, the current project (may be null; the shell
// owns it), the engine's module table and clock, and the resampling deck writers (which
// write the deck files that are kept; a streamed deck is always StreamedResampling's). The
// engine's estimates of the last run are kept at full precision beside the results the
// listing gave.
struct PipelineContext {
    RunState run;
    ResultSet results;
    // The estimates of the last engine run at full precision.
    RunEstimates estimates;
    PipelineOptions options;
    const Project* project = nullptr;
    engine::EngineSetup engine;
    ResamplingDeckWriter jackknifeDeckWriter = generateJackknife;
    ResamplingDeckWriter bootstrapDeckWriter = generateBootstrap;
    // The kind of run whose results the last good extraction read; empty before one and
    // after the results were dropped.
    std::optional<RunKind> extracted;
    // The document's revision when those results were read: a later change of the model,
    // its settings or its files puts them out of date.
    std::uint64_t extractedRevision = 0;
    // The data of the last generated decks, one row per case as the engine was given it
    // (see readRunData), so that what is computed from the run's data uses the run's data
    // and never a file linked since.
    std::vector<std::vector<double>> runData;
};

// Writes the deck of KIND for DOCUMENT and shows the outcome: the deck generation results
// dialog (unless status dialogs are off), the deck generation errors dialog holding the
// messages the generation collected, or one message box. A bootstrap deck
// takes the samples of the options' draws file when one is named; a draws file that cannot
// be read or holds a bad line is refused with one message before any deck is written. Returns kOk,
// kFailed, kCancelled, kDataWriteError, kDeckWriteError, a raw data header code (-1, -2,
// -4), another failure code, or the number of a raw case holding a value that is not a
// number.
int Generate(Document& document, RunKind kind, Host& host, PipelineContext& context);

// Checks the deck of KIND and runs the engine on it, recording each deck's outcome in the
// deck status array, which is released again before Run returns; the outcomes are kept in
// the run state (RunState::keptDeckStatus) so that a later Extract of the same kind can
// tell the good decks of a resampling listing. Counts the good subsample decks, hides every
// value of the model and sets the dimension shown to 0. Each engine run writes the cross
// loadings ("crosslds.txt" beside the deck) when OUTPUT_CROSSLOADINGS is on; a listing or
// cross-loading file the engine could not write in full (a full disk) fails the run. The
// engine runs the subsample decks on the threads of the context's engine set-up and stops
// within one subsample deck once the document's cancel flag is set; the listing and cross
// loadings of a cancelled run are removed. Returns kOk, kFailed, kOutOfMemory, kDeckInvalid
// (3002) or kCancelled (silently), each failure shown once.
int Run(Document& document, RunKind kind, Host& host, PipelineContext& context);

// Reads the next dimension of the listing of KIND into the result set and the value slots,
// starting again at dimension 1 after the last one, and sets the caption to show it.
// ERASE asks for the diagram to be cleared before it is drawn again; the front end draws.
// After a good extraction of a jackknife or bootstrap listing, writes the resampling report
// beside the listing (with the raw files when OUTPUT_RAW_DATA is on; "parameters.sub" is read
// from the listing's directory); after any good extraction, "newlst.txt" beside the listing
// when NEW_LST_OUTPUT is on. A resampling listing is read with the deck outcomes of the run
// in progress, or else with those a separate Run of the same kind kept.
// Returns kOk or the extraction's failure (kFailed, kOutOfMemory, kDimensionHadError),
// shown once; kFailed when the resampling report cannot be written.
int Extract(Document& document, RunKind kind, bool erase, Host& host,
            PipelineContext& context);

// Every stage, and Execute from its first stage to its last, holds the advisory locks of the
// deck of KIND and of the listing beside it; a stage whose files another run holds refuses
// at once with one message and returns kFailed. A stage records the files it reads in the
// run state's inputs and refuses, with one message naming both files, an output that
// would replace one of them (or, in Generate, a later output that would replace the deck).
// The files a stage is writing are registered with the interruption handlers, so that an
// interrupted headless run leaves no partial deck or listing and no outdated report.

// Generate, Run and Extract for KIND. Stops silently when the user cancelled; extracts after
// a warning when the full-sample deck failed; refuses a resampling run with fewer than three
// good subsample decks. Returns kOk, kCancelled, or the failing stage's code (kFailed for a
// refused extraction); the deck status array is released in every case.
// A jackknife or bootstrap deck that the options' KEEP_RESAMPLING_DECK does not keep is
// generated into the engine as it reads it, on the caller's thread, and never written: the
// run then shows the generation's progress, its outcome (the generation results say that
// the deck was not written) and the engine's progress in the order a run on the written deck
// shows them, holding the engine's reports back until the generation has ended; a run that
// the free space could not have held in a deck file is not refused for it. The run state
// records whether the deck was kept (RunState::deckKept). Generate alone always writes the
// deck.
int Execute(Document& document, RunKind kind, Host& host, PipelineContext& context);

// The engine's three workspace sizes in words.
struct WorkspaceSizes {
    std::int32_t real = 0;
    std::int32_t integer = 0;
    std::int32_t character = 0;
};

// The most bytes of workspace a run with OPTIONS may be given: its bound, or half the
// machine's physical memory.
std::int64_t workspaceLimitBytes(const PipelineOptions& options);

// The workspace sizes for running the deck CHECK describes (a run of KIND with SETTINGS): at
// least GIVEN, and more where the deck's counts need more, as long as the whole stays within
// LIMIT_BYTES. Nothing when the deck needs more than that; SHORTAGE then says which area
// needs how much.
std::optional<WorkspaceSizes> workspaceFor(const DeckCheck& check, RunKind kind,
                                           const RunSettings& settings, WorkspaceSizes given,
                                           std::int64_t limitBytes, std::string& shortage);

// --- The standard run through an in-memory result set (command 7016, EXECUTE STANDARD_NEW) --

// Result codes of the in-memory run besides kOk and kOutOfMemory.
inline constexpr int kInMemoryNoDeck = 6001;       // the model has nothing to put in a deck
inline constexpr int kInMemoryDeckFailed = 6002;   // the deck could not be written
inline constexpr int kInMemoryEngineFailed = 6003; // the engine run or its listing failed

// The value stored in the loading slot of an indicator the copy of the model does not hold
// (an indicator of a ghost construct).
inline constexpr double kIndicatorNotFound = 10101.10101;

// The file the in-memory run writes its estimates to, beside its deck.
inline constexpr std::string_view kInMemoryListingFile = "new_fmt.lst";

// Runs DOCUMENT's model without its ghosts: writes the deck beside the standard deck with
// "_new" added to its base name, enters the engine (with the second entry's banner) expecting
// one module run (with 100,000,000 real, 20,000,000 integer and 40,000,000 character words,
// or more when the deck needs more; no cross loadings are written), reads the listing into a
// result set that lives only for this call, writes "new_fmt.lst" beside the deck and stores each attached
// indicator's loading in its loading slot (kIndicatorNotFound for one the copy lacks). After a
// failure nothing is written or stored and one message is shown. Returns kOk,
// kInMemoryNoDeck, kInMemoryDeckFailed, kInMemoryEngineFailed or kOutOfMemory.
int ExecuteInMemory(Document& document, Host& host, PipelineContext& context);

}  // namespace kestrova
