#include "pipeline/pipeline.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "deck/bootstrap_draws.h"
#include "deck/deck_check.h"
#include "deck/file_naming.h"
#include "deck/raw_data.h"
#include "engine/plsx.h"
#include "model/document.h"
#include "model/error_text.h"
#include "model/run_settings.h"
#include "pipeline/deck_stream.h"
#include "pipeline/run_files.h"
#include "pipeline/run_progress.h"
#include "pipeline/stage_outcome.h"
#include "results/cross_loadings.h"
#include "results/new_listing.h"
#include "results/resampling_report.h"
#include "results/result_file_names.h"
#include "support/file_identity.h"
#include "support/file_lock.h"
#include "support/file_stream.h"
#include "support/host.h"
#include "support/interruption.h"
#include "support/path_names.h"
#include "support/system_memory.h"

namespace kestrova {

namespace {

constexpr std::string_view kGenerationError = "PLS Generation Error";
constexpr std::string_view kExecutionError = "PLS Execution Error";

int deckKind(RunKind kind)
{
    switch (kind) {
    case RunKind::Jackknife:
        return kJackknifeDeckKind;
    case RunKind::Bootstrap:
        return kBootstrapDeckKind;
    case RunKind::Standard:
        break;
    }
    return kDeckFileKind;
}

// The subsample decks a run of KIND holds: none for a standard run, the jackknife groups
// RUN's generation counted, or the bootstrap samples asked for (or supplied to RUN's
// generation).
std::int32_t decksExpected(const Document& document, const RunState& run, RunKind kind)
{
    switch (kind) {
    case RunKind::Jackknife:
        return std::max(run.jackknifeGroups, 0);
    case RunKind::Bootstrap:
        if (run.bootstrapDraws && !run.bootstrapDraws->suppliedCases.empty())
            return run.bootstrapDraws->samples;
        return bootstrapSampleCount(document.settings);
    case RunKind::Standard:
        break;
    }
    return 0;
}

// The message of a raw data header code, or null for another code.
const char* rawDataMessage(int status)
{
    switch (status) {
    case kRawCaseIncomplete:
        return "End of file reached before last case was complete.";
    case kRawNoNames:
        return "The raw data file contained no variable names.";
    case kRawDuplicateName:
        return "There are at least 2 variables with the same name in the raw data file.";
    default:
        return nullptr;
    }
}

// The message of a generation that failed with STATUS (neither kFailed nor kCancelled).
std::string generationFailureText(const Document& document, int status,
                                  const PipelineContext& context)
{
    if (status == kDataWriteError)
        return "An I/O errror occured while generating the data file. It may be incomplete.";
    if (status == kDeckWriteError)
        return "An I/O or memory error occured while generating the deck file. It may be "
               "incomplete.";
    if (status == kRawNotRegularFile)
        return rawNotRegularMessage(document, context.project);
    if (const char* raw = rawDataMessage(status))
        return raw;
    if (status > 0)
        return "The data deck could not be generated. The raw data file contined non-numeric "
               "data in case " + std::to_string(status) + ".";
    // Out of memory and any other failure: no case number to name.
    return "The deck generation failed.";
}

// Tells of the outcome STATUS of a deck generation whose writer gave ERRORS: the deck
// generation results dialog (unless status dialogs are off) or the deck generation errors
// dialog through HOST at once, any other message in OUTCOME.
void reportGeneration(const Document& document, int status, std::string_view errors, Host& host,
                      const PipelineContext& context, StageOutcome& outcome)
{
    if (status == kOk) {
        if (context.options.showStatusDialogs) {
            const std::int32_t width = context.run.dataFieldWidth;
            const std::int32_t decimals = context.run.dataDecimals;
            host.deckGenerationResults(
                {document.constructCount(), document.nameCount(),
                 context.run.totalIndicators, document.rawShape().cases,
                 width > document.settings.outputFieldWidth ? width : 0,
                 decimals > document.settings.decimalPrecision ? decimals : 0,
                 !context.run.deckKept});
        }
        if (!context.run.dataWarnings.empty())
            outcome.warning("PLS Deck Generation Results", context.run.dataWarnings);
        return;
    }
    if (status == kFailed) {
        host.deckGenerationErrors(errors);
        return;
    }
    if (status == kCancelled)
        return;
    outcome.error(kGenerationError, generationFailureText(document, status, context));
}

// The subsample decks among the first REPORTED status entries that ran clean.
std::int32_t goodSubsampleDecks(const RunState& state)
{
    const std::size_t reported =
        std::min(static_cast<std::size_t>(std::max(state.decksReported, 0)), state.deckStatus.size());
    std::int32_t good = 0;
    for (std::size_t deck = 1; deck < reported; ++deck)
        good += state.deckStatus[deck] == kDeckGood;
    return good;
}

// The engine request for the deck DECK_PATH with WORKSPACE, its cards compact or not, whose
// progress goes to PROGRESS.
engine::EngineRequest engineRequest(const std::string& deckPath, const WorkspaceSizes& workspace,
                                    bool compactCards, engine::ProgressSink& progress)
{
    engine::EngineRequest request;
    request.deckPath = deckPath;
    request.workspace = {workspace.real, workspace.integer, workspace.character};
    request.cardStyle =
        compactCards ? engine::CardStyle::SingleCard : engine::CardStyle::ParameterCards;
    request.progress = &progress;
    return request;
}

// SETUP with a cross-loading writer that hands every dimension's table to FILE before
// SETUP's own writer (when it has one).
engine::EngineSetup withCrossLoadings(const engine::EngineSetup& setup, CrossLoadingFile& file)
{
    engine::EngineSetup connected = setup;
    connected.crossLoadingWriter = [&file, own = setup.crossLoadingWriter](
                                       const engine::CrossLoadings& loadings) {
        const bool written =
            file.write(loadings.table, static_cast<std::size_t>(std::max(loadings.nmvtot, 0)),
                       static_cast<std::size_t>(std::max(loadings.nblocs, 0)));
        return (!own || own(loadings)) && written;
    };
    return connected;
}

// The draws file the options name, a relative name taken from the graph file's directory;
// empty when none is named.
std::string suppliedDrawsPath(const Document& document, const PipelineContext& context)
{
    const std::string& name = context.options.bootstrapDrawsFile;
    const std::string_view graph = document.graphPath.view();
    if (name.empty() || graph.empty())
        return drawsFilePath(name, context.options.workingDirectory);
    const std::filesystem::path directory =
        (std::filesystem::path(context.options.workingDirectory) / std::string(graph))
            .lexically_normal()
            .parent_path();
    return drawsFilePath(name, directory.string());
}

// The stages of a run, in the order in which they read and write files.
enum class Stage { Generate, Run, Extract };

// Fills INPUTS with the files that STAGE of a run of DOCUMENT on FILES reads: the raw data
// file, the graph file, the batch file, the user-supplied data file, "parameters.sub", the
// bootstrap draws file, and for the stages after Generate the deck (and for Extract the
// listing).
void noteInputs(const Document& document, RunInputs& inputs, Stage stage, const RunFiles& files,
                const PipelineContext& context)
{
    inputs.clear();
    inputs.add(rawDataPath(document, context.project));
    inputs.add(document.graphPath.view());
    inputs.add(context.options.batchFile);
    if ((document.kelvoOptions & kUserSuppliedDatFile) != 0)
        inputs.add(files.separateData);
    inputs.add(files.suppliedValues);
    inputs.add(suppliedDrawsPath(document, context));
    if (stage != Stage::Generate)
        inputs.add(files.deck);
    if (stage == Stage::Extract)
        inputs.add(files.listing);
}

// True, after one message with CAPTION in OUTCOME, when OUTPUT would replace one of INPUTS.
bool refuseReplacement(const RunInputs& inputs, std::string_view output, StageOutcome& outcome,
                       std::string_view caption)
{
    const std::string_view input = inputs.replacedBy(output);
    if (input.empty())
        return false;
    outcome.error(caption, replacedInputMessage(output, input));
    return true;
}

// The advisory locks a run holds on its deck and listing from its first stage to its last,
// so that a second run on the same files refuses at once instead of mixing its files in.
class RunLocks {
public:
    // Takes the locks of the deck and the listing of FILES; false after one message in
    // OUTCOME.
    bool take(const RunFiles& files, StageOutcome& outcome)
    {
        for (const std::string& path : {files.deck, files.listing}) {
            // A deck named like its listing is one file (and is refused later).
            if (!locks_.empty() && sameFile(path, files.deck))
                continue;
            FileLock::Taken taken = FileLock::take(path);
            if (!taken.lock) {
                outcome.fail(kFailed, "Kestrova Error", lockRefusedMessage(path, taken));
                locks_.clear();
                return false;
            }
            locks_.push_back(std::move(taken.lock));
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<FileLock>> locks_;
};

const char* kindName(RunKind kind)
{
    switch (kind) {
    case RunKind::Jackknife:
        return "jackknife";
    case RunKind::Bootstrap:
        return "bootstrap";
    case RunKind::Standard:
        break;
    }
    return "standard";
}

// The results an extraction of the listing of FILES writes: once the listing is being
// replaced, the earlier ones no longer belong to it, so an interruption removes them.
std::vector<std::string> extractionOutputs(const Document& document, RunKind kind,
                                           const RunFiles& files)
{
    std::vector<std::string> outputs;
    if (kind != RunKind::Standard) {
        outputs.push_back(files.report);
        if ((document.settings.resamplingFlags & kOutputRawData) != 0) {
            outputs.push_back(files.raw.weights);
            outputs.push_back(files.raw.loadings);
            outputs.push_back(files.raw.paths);
        }
    }
    if ((document.kelvoOptions & kNewLstOutput) != 0)
        outputs.push_back(files.newListing);
    return outputs;
}

// Marks PATHS as incomplete for an interruption while it lives.
class PartialFiles {
public:
    void add(std::string_view path) { marks_.push_back(std::make_unique<interruption::PartialFile>(path)); }
    void add(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            add(path);
    }

private:
    std::vector<std::unique_ptr<interruption::PartialFile>> marks_;
};

// The workspace of a run of KIND on the deck CHECK describes, starting from GIVEN; tells in
// OUTCOME which area falls short when the deck needs more than the machine can give.
std::optional<WorkspaceSizes> runWorkspace(const DeckCheck& check, RunKind kind,
                                           const Document& document, WorkspaceSizes given,
                                           const PipelineOptions& options, StageOutcome& outcome)
{
    std::string shortage;
    std::optional<WorkspaceSizes> sizes = workspaceFor(check, kind, document.settings, given,
                                                       workspaceLimitBytes(options), shortage);
    if (!sizes)
        outcome.error(kExecutionError, shortage);
    return sizes;
}

// Holds the engine's progress reports of a streamed run back until the generation has
// ended, so that they follow its progress and outcome as in a run on the written deck.
class HeldProgress : public engine::ProgressSink {
public:
    void engineProgress(std::int32_t messageId, std::int32_t first, std::int32_t second) override
    {
        held_.push_back({messageId, first, second});
    }
    // Hands the reports held to SINK, in their order.
    void release(engine::ProgressSink& sink)
    {
        for (const Report& report : held_)
            sink.engineProgress(report.messageId, report.first, report.second);
        std::vector<Report>().swap(held_);
    }

private:
    struct Report {
        std::int32_t messageId, first, second;
    };
    std::vector<Report> held_;
};

// The end of a streamed generation, reached once before the run shows anything of its own:
// the decks the engine did not read are generated without it (unless cancelled), the
// settings the generation moved on go to the document, and its outcome is shown as Generate
// shows it, at once, since the engine's progress held back until then follows it. Without
// a stream it does nothing.
class StreamedEnd {
public:
    StreamedEnd(Document& document, StreamedResampling* stream, Host& host,
                PipelineContext& context)
        : document_(document), stream_(stream), host_(host), context_(context)
    {
    }

    // kOk, or the generation's result (kCancelled when the run was cancelled), shown once.
    int reach()
    {
        if (stream_ == nullptr || reached_)
            return status_;
        reached_ = true;
        if (!context_.run.cancel)
            stream_->drain();
        document_.setSettingsFromRun(stream_->settings());
        status_ = context_.run.cancel ? kCancelled : stream_->status();
        StageOutcome generation;
        reportGeneration(document_, status_, stream_->errors().str(), host_, context_,
                         generation);
        showMessages(host_, generation.messages);
        return status_;
    }

private:
    Document& document_;
    StreamedResampling* stream_;
    Host& host_;
    PipelineContext& context_;
    bool reached_ = false;
    int status_ = kOk;
};

// Removes the listing and cross loadings of a run of FILES that must leave none.
void removeRunOutputs(const RunFiles& files)
{
    std::error_code ignored;
    std::filesystem::remove(files.listing, ignored);
    std::filesystem::remove(files.crossLoadings, ignored);
}

// Fails the run with STATUS after one message with CAPTION and TEXT in OUTCOME, unless a
// streamed generation failed or was cancelled first: then its result, its outcome shown
// instead.
int refuseRun(StreamedEnd& streamedEnd, int status, StageOutcome& outcome,
              std::string_view caption, const std::string& text)
{
    if (const int generated = streamedEnd.reach(); generated != kOk)
        return generated;
    return outcome.fail(status, caption, text);
}

// True when the deck file DECK_PATH can be opened; false after one message in OUTCOME.
bool deckOpens(const std::string& deckPath, StageOutcome& outcome)
{
    const FileStream::Opened opened = FileStream::open(deckPath, OpenMode::Read);
    if (opened.status == sio::kNoMemory) {
        outcome.error("Kestrova Memory Error:",
                      "The deck file <" + deckPath +
                          "> could not be opened. Kestrova is out of memory. Close some "
                          "windows and try again.");
        return false;
    }
    if (opened.stream == nullptr) {
        outcome.error("Kestrova Execution Error:",
                      "The deck file <" + deckPath +
                          "> could not be opened. Please check the file name and try again.");
        return false;
    }
    return true;
}

// The checks before an engine run of KIND on FILES (STREAM, when given, generating its deck):
// the resampling counts, the deck (opened and checked, into CHECK), and the outputs that
// would replace one of the run's inputs, which it records. kOk, or the failure with its
// message in OUTCOME.
int checkEngineRun(Document& document, RunKind kind, const RunFiles& files,
                   PipelineContext& context, const StreamedResampling* stream,
                   StreamedEnd& streamedEnd, DeckCheck& check, StageOutcome& outcome)
{
    RunState& state = context.run;
    if (kind != RunKind::Standard) {
        const std::string problem =
            resamplingCountProblem(document.settings, kind == RunKind::Bootstrap);
        if (!problem.empty())
            return outcome.fail(kFailed, kGenerationError, problem);
    }
    state.decksExpected = decksExpected(document, state, kind);
    if (stream == nullptr && !deckOpens(files.deck, outcome))
        return kFailed;
    check = stream != nullptr ? checkStreamedDeck(*stream) : checkDeck(files.deck);
    if (check.status != kOk)
        return refuseRun(streamedEnd, kDeckInvalid, outcome, kExecutionError,
                         "The deck file is not valid. Cannot process.");
    noteInputs(document, state.inputs, Stage::Run, files, context);
    const bool crossLoadingsOn = (document.kelvoOptions & kOutputCrossloadings) != 0;
    if (!state.inputs.replacedBy(files.listing).empty() ||
        (crossLoadingsOn && !state.inputs.replacedBy(files.crossLoadings).empty())) {
        if (const int generated = streamedEnd.reach(); generated != kOk)
            return generated;
        if (!refuseReplacement(state.inputs, files.listing, outcome, kExecutionError))
            refuseReplacement(state.inputs, files.crossLoadings, outcome, kExecutionError);
        return kFailed;
    }
    return kOk;
}

// Makes the run state ready for an engine run of KIND on the deck CHECK describes (the deck
// status array, the card style; the outcomes of an earlier run dropped) and finds its
// workspace (into WORKSPACE). kOk, or the failure with its message in OUTCOME.
int prepareEngineRun(const Document& document, RunKind kind, const DeckCheck& check,
                     PipelineContext& context, StreamedEnd& streamedEnd,
                     WorkspaceSizes& workspace, StageOutcome& outcome)
{
    RunState& state = context.run;
    try {
        state.deckStatus.assign(static_cast<std::size_t>(state.decksExpected) + 1, 0);
    } catch (const std::bad_alloc&) {
        state.deckStatus.clear();
        return refuseRun(streamedEnd, kOutOfMemory, outcome, kGenerationError,
                         "The decks could not be processed - out of memory.");
    }
    state.decksReported = 0;
    state.compactCards = kind != RunKind::Bootstrap && check.compact;
    // The listing is about to be replaced, so the outcomes of an earlier run no longer apply.
    state.keptDeckStatus.clear();
    state.keptDeckKind = -1;

    std::string shortage;
    const std::optional<WorkspaceSizes> sizes = workspaceFor(
        check, kind, document.settings,
        {context.options.memoryReal, context.options.memoryInteger,
         context.options.memoryCharacter},
        workspaceLimitBytes(context.options), shortage);
    if (!sizes)
        return refuseRun(streamedEnd, kFailed, outcome, kExecutionError, shortage);
    workspace = *sizes;
    return kOk;
}

// The engine set-up of one run of KIND on FILES with its receivers: the cross loadings go to
// their file (only when OUTPUT_CROSSLOADINGS is on: without a writer the engine does not
// compute them), the engine's error count of each deck is kept, its estimates go to the run
// context, and the run's cancel flag is read.
class EngineReceivers {
public:
    EngineReceivers(const Document& document, RunKind kind, const RunFiles& files,
                    PipelineContext& context)
        : crossLoadings_(document, context.run.inputs, files.deck),
          setup_((document.kelvoOptions & kOutputCrossloadings) != 0
                     ? withCrossLoadings(context.engine, crossLoadings_)
                     : context.engine)
    {
        setup_.moduleErrors = [this](std::int32_t errors) { deckErrors_.push_back(errors); };
        context.estimates.clear(kind);
        setup_.estimates = [&context](const engine::ModuleEstimates& estimates) {
            context.estimates.add(estimates);
        };
        setup_.cancelled = [&state = context.run] { return state.cancel; };
    }
    EngineReceivers(const EngineReceivers&) = delete;
    EngineReceivers& operator=(const EngineReceivers&) = delete;

    const engine::EngineSetup& setup() const { return setup_; }
    // The engine's error count of each deck it ran, in deck order.
    const std::vector<std::int32_t>& deckErrors() const { return deckErrors_; }

private:
    CrossLoadingFile crossLoadings_;
    std::vector<std::int32_t> deckErrors_;
    engine::EngineSetup setup_;
};

// Runs the engine with REQUEST and RECEIVERS, on the deck file or on STREAM. A streamed run
// holds the engine's progress back until the generation's end was reached and then hands it
// to REQUEST's progress sink; when the generation failed or was cancelled, STATUS receives
// its result and the run leaves no listing of FILES. kOk in STATUS otherwise.
engine::EngineResult runOnDeck(engine::EngineRequest request, const EngineReceivers& receivers,
                               const RunFiles& files, StreamedResampling* stream,
                               StreamedEnd& streamedEnd, int& status)
{
    status = kOk;
    if (stream == nullptr)
        return engine::runEngine(request, &receivers.setup());
    engine::ProgressSink& progress = *request.progress;
    HeldProgress held;
    request.progress = &held;
    engine::EngineResult result = runEngineOnStream(*stream, request, &receivers.setup());
    status = streamedEnd.reach();
    if (status != kOk) {
        // A run whose deck was never whole leaves no listing behind.
        removeRunOutputs(files);
        return result;
    }
    held.release(progress);
    return result;
}

// The status of the engine's ENTRY outcome for a run of FILES, a failure's message in
// OUTCOME; kCancelled silently.
int entryStatus(engine::EntryOutcome entry, const Document& document, const RunFiles& files,
                StageOutcome& outcome)
{
    switch (entry) {
    case engine::EntryOutcome::Done:
        return kOk;
    case engine::EntryOutcome::Cancelled:
        // The engine removed its listing; cross loadings cut short go as well.
        if ((document.kelvoOptions & kOutputCrossloadings) != 0) {
            std::error_code ignored;
            std::filesystem::remove(files.crossLoadings, ignored);
        }
        return kCancelled;
    case engine::EntryOutcome::OutOfMemory:
        return outcome.fail(kOutOfMemory, kGenerationError,
                            "The decks could not be processed - out of memory.");
    case engine::EntryOutcome::WriteFailed:
        return outcome.fail(
            kFailed, kExecutionError,
            "The listing <" + files.listing + "> or the cross loadings <" + files.crossLoadings +
                "> could not be written in full; the disk may be full. The run's results are "
                "incomplete and were not extracted.");
    case engine::EntryOutcome::ListingIsDeck:
        return outcome.fail(kFailed, kExecutionError,
                            replacedInputMessage(files.listing, files.deck));
    case engine::EntryOutcome::FilesNotOpened:
        return outcome.fail(kFailed, kGenerationError,
                            "The PLS processing failed due to unknown reason.\r\n");
    }
    return kOk;
}

// Records the outcome of a finished engine run of KIND on FILES in the run state: each
// deck's outcome from DECKS with the engine's error counts DECK_ERRORS, the outcomes kept
// for a later Extract, the good subsample decks; hides every value of the model and sets
// the dimension shown to 0. The engine errors dialog is shown through HOST at once, a short
// report of the decks in OUTCOME.
void recordEngineRun(Document& document, RunKind kind, const RunFiles& files,
                     const std::vector<engine::DeckOutcome>& decks,
                     const std::vector<std::int32_t>& deckErrors, Host& host, RunState& state,
                     StageOutcome& outcome)
{
    recordDeckOutcomes(state, decks);

    // A deck that ran clean while the engine reported errors in it (a singular predictor
    // correlation) has estimates that cannot be trusted: the user is told of the full
    // sample's, and a subsample deck is left out like a failed one.
    const std::size_t outcomes = std::min(deckErrors.size(), state.deckStatus.size());
    state.fullSampleEngineErrors = 0;
    for (std::size_t deck = 0; deck < outcomes; ++deck) {
        if (deckErrors[deck] == 0 || state.deckStatus[deck] != kDeckGood)
            continue;
        if (deck == 0) {
            state.fullSampleEngineErrors = deckErrors[0];
            host.engineErrors(deckErrors[0], files.listing);
        } else
            state.deckStatus[deck] = kDeckFailed;
    }
    state.keptDeckStatus = state.deckStatus;
    state.keptDeckKind = deckKind(kind);
    state.goodDecks = 0;
    if (state.decksExpected != 0) {
        if (state.decksReported != state.decksExpected + 1)
            outcome.error(kGenerationError,
                          "PLS processsing caused internal errors: Only " +
                              std::to_string(state.decksReported) + " \r\nprocessed for " +
                              std::to_string(state.decksExpected + 1) + " decks passed in.");
        // Only decks the engine reported as clean count, so that a short report cannot
        // pass for good decks.
        state.goodDecks = goodSubsampleDecks(state);
    }
    document.settings.dimensionShown = 0;
    document.hideValues();
}

// Run on FILES without releasing the deck status array, so that Execute can look at it.
// STREAM, when given, is the streamed generation of the deck (see Execute). The progress and
// the dialogs go to HOST as the run goes; its status and messages are returned.
StageOutcome runEngine(Document& document, RunKind kind, const RunFiles& files, Host& host,
                       PipelineContext& context, StreamedResampling* stream = nullptr)
{
    StageOutcome outcome;
    StreamedEnd streamedEnd(document, stream, host, context);
    DeckCheck check;
    outcome.status =
        checkEngineRun(document, kind, files, context, stream, streamedEnd, check, outcome);
    if (outcome.status != kOk)
        return outcome;
    WorkspaceSizes workspace;
    outcome.status =
        prepareEngineRun(document, kind, check, context, streamedEnd, workspace, outcome);
    if (outcome.status != kOk)
        return outcome;

    const interruption::Activity activity(std::string("the ") + kindName(kind) +
                                          " engine run of <" + files.deck + ">");
    PartialFiles partial;
    partial.add(files.listing);
    if ((document.kelvoOptions & kOutputCrossloadings) != 0)
        partial.add(files.crossLoadings);
    partial.add(extractionOutputs(document, kind, files));
    RunState& state = context.run;
    RunProgress progress(state, host);
    const EngineReceivers receivers(document, kind, files, context);
    const engine::EngineResult result =
        runOnDeck(engineRequest(files.deck, workspace, state.compactCards, progress), receivers,
                  files, stream, streamedEnd, outcome.status);
    if (outcome.status != kOk)
        return outcome;
    outcome.status = entryStatus(result.outcome, document, files, outcome);
    if (outcome.status != kOk)
        return outcome;
    recordEngineRun(document, kind, files, result.decks, receivers.deckErrors(), host, state,
                    outcome);
    return outcome;
}

// Releases the deck status array when it goes out of scope.
class StatusArrayRelease {
public:
    explicit StatusArrayRelease(RunState& state) : state_(state) {}
    StatusArrayRelease(const StatusArrayRelease&) = delete;
    StatusArrayRelease& operator=(const StatusArrayRelease&) = delete;
    ~StatusArrayRelease()
    {
        state_.deckStatus.clear();
        state_.deckStatus.shrink_to_fit();
    }

private:
    RunState& state_;
};

// The caption's title of the graph file: its file name, or "(untitled)" without one.
std::string graphTitle(const Document& document)
{
    const std::string_view path = document.graphPath.view();
    if (path.empty())
        return "(untitled)";
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The files of a run of KIND of DOCUMENT, named once for each command.
RunFiles runFilesOf(const Document& document, RunKind kind, const PipelineContext& context)
{
    return runFilesFor(document, kind, context.options.workingDirectory,
                       context.options.appendRawFileNames);
}

}  // namespace

std::int64_t workspaceLimitBytes(const PipelineOptions& options)
{
    if (options.workspaceLimitBytes > 0)
        return options.workspaceLimitBytes;
    constexpr std::int64_t kUnknownMachine = std::int64_t{4} << 30;
    const std::int64_t physical = physicalMemoryBytes();
    return physical > 0 ? physical / 2 : kUnknownMachine;
}

std::optional<WorkspaceSizes> workspaceFor(const DeckCheck& check, RunKind kind,
                                           const RunSettings& settings, WorkspaceSizes given,
                                           std::int64_t limitBytes, std::string& shortage)
{
    std::int64_t cases = check.cases;
    // Bootstrap samples after the full-sample deck may hold more cases than it does.
    if (kind == RunKind::Bootstrap && settings.bootstrapCases > 0)
        cases = std::max<std::int64_t>(cases, std::int64_t{settings.bootstrapCases} +
                                                  (settings.useNullValues != 0 ? 1 : 0));
    const engine::PlsxWorkspaceNeed need = engine::plsxWorkspaceNeed(
        static_cast<std::int32_t>(std::min<std::int64_t>(cases, INT32_MAX)), check.indicators,
        check.dimensions, check.blindfold);
    const std::int64_t real = std::max<std::int64_t>(given.real, need.realWords);
    const std::int64_t integer = std::max<std::int64_t>(given.integer, need.integerWords);
    const std::int64_t character = std::max<std::int64_t>(given.character, need.characterWords);
    const std::int64_t givenBytes = std::int64_t{given.real} * 8 +
                                    std::int64_t{given.integer} * 4 +
                                    std::int64_t{given.character} * 4;
    const std::int64_t bytes = real * 8 + integer * 4 + character * 4;
    const bool tooMany = real > INT32_MAX || integer > INT32_MAX || character > INT32_MAX;
    if (bytes > givenBytes && (tooMany || bytes > limitBytes)) {
        const auto megabytes = [](std::int64_t b) { return std::to_string((b + (1 << 20) - 1) >> 20); };
        shortage = "The model does not fit in the engine's workspace: its " +
                   std::to_string(cases) + " cases need " + std::to_string(need.realWords) +
                   " real words (" + megabytes(need.realWords * 8) + " MB) and " +
                   std::to_string(need.characterWords) + " character words (" +
                   megabytes(need.characterWords * 4) + " MB), " + megabytes(bytes) +
                   " MB in all, but at most " + megabytes(limitBytes) +
                   " MB can be given on this machine.";
        return std::nullopt;
    }
    return WorkspaceSizes{static_cast<std::int32_t>(real), static_cast<std::int32_t>(integer),
                          static_cast<std::int32_t>(character)};
}

namespace {

// Keeps the data of the decks just written for what is later computed from the run's data;
// none when the raw data cannot be read again.
void keepRunData(Document& document, RunKind kind, PipelineContext& context)
{
    // A bootstrap deck holds every case of the raw data: its samples ignore case selection.
    RunSettings settings = document.settings;
    if (kind == RunKind::Bootstrap)
        settings.acceptanceType = kAcceptNone;
    // The decks were written: what the second reading might find is not told.
    ErrorText unshown;
    if (readRunData(document, settings, context.project, context.runData, unshown) != kOk)
        context.runData.clear();
}

// Generate's stage. STREAMED, when given, receives the streamed generation of a jackknife or
// bootstrap deck that is not to be kept: it is begun (the full-sample deck made) and its
// outcome is shown after the engine ran (see runEngine). The progress and the dialogs go to
// HOST as the generation goes; its status and messages are returned.
StageOutcome generateStage(Document& document, RunKind kind, const RunFiles& files, Host& host,
                           PipelineContext& context,
                           std::unique_ptr<StreamedResampling>* streamed = nullptr)
{
    StageOutcome outcome;
    host.helpLine("Generating a PLS File...");
    document.renumber();
    // A streamed generation reports on after this stage has returned.
    const DeckProgress deckProgress = [&run = context.run, &host](int number,
                                                                  std::string_view format) {
        RunProgress(run, host).deckProgress(number, std::string(format).c_str());
    };

    const std::string& deckPath = files.deck;
    noteInputs(document, context.run.inputs, Stage::Generate, files, context);
    // What the later stages write must not land on the deck this stage writes.
    std::vector<std::string> later = extractionOutputs(document, kind, files);
    later.push_back(files.listing);
    if ((document.kelvoOptions & kOutputCrossloadings) != 0)
        later.push_back(files.crossLoadings);
    for (const std::string& output : later) {
        if (sameFile(output, deckPath)) {
            outcome.fail(kFailed, kGenerationError, replacedInputMessage(output, deckPath));
            return outcome;
        }
    }
    const interruption::Activity activity(std::string("the ") + kindName(kind) +
                                          " deck generation of <" + deckPath + ">");
    // A deck being appended to keeps its earlier decks; any other is incomplete until done.
    PartialFiles partial;
    if (kind != RunKind::Standard || document.settings.appendToPlsDeck == 0) {
        partial.add(deckPath);
        if (document.settings.separateData != 0 &&
            (document.kelvoOptions & kUserSuppliedDatFile) == 0)
            partial.add(files.separateData);
    }
    ErrorText errors;
    int status =
        prepareDeckGeneration(document, document.settings, context.run, errors, context.project);
    // Told after what the preparation found, as the writer's own errors are.
    std::string countProblem;
    if (status == kOk && kind != RunKind::Standard) {
        countProblem = resamplingCountProblem(document.settings, kind == RunKind::Bootstrap);
        if (!countProblem.empty())
            status = kFailed;
    }
    if (status == kOk && kind == RunKind::Bootstrap && !context.options.bootstrapDrawsFile.empty()) {
        const std::int32_t cases = document.rawShape().cases;
        DrawsReading reading = readBootstrapDrawsFile(
            suppliedDrawsPath(document, context), cases,
            document.settings.bootstrapCases != 0 ? document.settings.bootstrapCases : cases);
        if (!reading.draws) {
            outcome.fail(kFailed, kGenerationError, reading.problem);
            return outcome;
        }
        context.run.suppliedDraws = std::move(reading.draws);
    }
    if (status == kOk) {
        switch (kind) {
        case RunKind::Standard:
            status = generateDeck(document, document.settings, context.run, deckPath, errors,
                                  deckProgress, context.project);
            break;
        case RunKind::Jackknife:
        case RunKind::Bootstrap: {
            // The generation moves the random seed on and takes a jackknife number of 0 as 1.
            RunSettings settings = document.settings;
            const ResamplingKind resampling = kind == RunKind::Jackknife
                                                  ? ResamplingKind::Jackknife
                                                  : ResamplingKind::Bootstrap;
            context.run.deckKept =
                streamed == nullptr ||
                keepsResamplingDeck(document, settings, context.run, resampling, deckPath,
                                    context.options.keepResamplingDeck);
            if (!context.run.deckKept) {
                // The deck an earlier run wrote does not belong to this run's listing.
                std::error_code ignored;
                std::filesystem::remove(deckPath, ignored);
                *streamed = StreamedResampling::start(document, settings, context.run,
                                                      resampling, deckPath, deckProgress,
                                                      context.project);
                status = (*streamed)->status();
                errors.append((*streamed)->errors().str());
                if (status == kOk) {
                    keepRunData(document, kind, context);
                    return outcome;
                }
                document.setSettingsFromRun((*streamed)->settings());
                streamed->reset();
                break;
            }
            const ResamplingDeckWriter& writer = kind == RunKind::Jackknife
                                                     ? context.jackknifeDeckWriter
                                                     : context.bootstrapDeckWriter;
            status = writer(document, settings, context.run, deckPath, errors, deckProgress,
                            context.project);
            document.setSettingsFromRun(settings);
            break;
        }
        }
    }
    if (status == kOk)
        keepRunData(document, kind, context);
    errors.append(countProblem);
    reportGeneration(document, status, errors.str(), host, context, outcome);
    outcome.status = status;
    return outcome;
}

// The message of an extraction that failed with STATUS in dimension DIMENSION of LISTING.
std::string extractionFailureText(int status, int dimension, const std::string& listing)
{
    if (status == kOutOfMemory)
        return "The results could not be processed. The\r\nsystem is out of memory. Please "
               "close some\r\napplications and try again.";
    if (status == kDimensionHadError)
        return "Caution: Dimension " + std::to_string(dimension) +
               " had an error, results \r\nfor this dimension should not be trusted.";
    if (status == kListingUnreadable)
        return "The full-sample results could not be read from the listing <" + listing +
               ">; no resampling statistics were computed.";
    return "Caution: Internal error processing " + std::to_string(dimension) +
           " dimension.\r\nResults should not be trusted.";
}

// Extract's stage: its status and messages; a good extraction leaves the caption to be set
// (see showExtraction).
StageOutcome extractStage(Document& document, RunKind kind, const RunFiles& files,
                          PipelineContext& context)
{
    StageOutcome outcome;
    const std::string& listing = files.listing;
    RunState& state = context.run;
    noteInputs(document, state.inputs, Stage::Extract, files, context);
    outcome.status = kFailed;
    if (kind != RunKind::Standard) {
        if (refuseReplacement(state.inputs, files.report, outcome, "Kestrova Error"))
            return outcome;
        if ((document.settings.resamplingFlags & kOutputRawData) != 0) {
            for (const std::string* path :
                 {&files.raw.weights, &files.raw.loadings, &files.raw.paths})
                if (refuseReplacement(state.inputs, *path, outcome, "Kestrova Error"))
                    return outcome;
        }
    }
    if ((document.kelvoOptions & kNewLstOutput) != 0 &&
        refuseReplacement(state.inputs, files.newListing, outcome, "Kestrova Error"))
        return outcome;

    const interruption::Activity activity("the extraction of <" + listing + ">");
    PartialFiles partial;
    partial.add(extractionOutputs(document, kind, files));

    // A separate Extract of a resampling run reads with the outcomes its Run kept.
    std::optional<StatusArrayRelease> restored;
    if (kind != RunKind::Standard && state.deckStatus.empty() &&
        state.keptDeckKind == deckKind(kind)) {
        state.deckStatus = state.keptDeckStatus;
        restored.emplace(state);
    }
    std::int16_t& shown = document.settings.dimensionShown;
    shown = shown <= 0 ? std::int16_t{1} : static_cast<std::int16_t>(shown + 1);
    context.extracted.reset();
    // The listing reader's warnings, followed by the extraction's own.
    ErrorText warnings;
    outcome.status =
        extractResults(document, state, context.results, kind, listing, shown, warnings);
    if (outcome.status == kDimensionNotFound) {
        shown = 1;
        outcome.status =
            extractResults(document, state, context.results, kind, listing, shown, warnings);
    }
    if (outcome.status != kOk) {
        // The message names the dimension that failed; the counter starts again afterwards.
        outcome.error("Kestrova Error", extractionFailureText(outcome.status, shown, listing));
        shown = 0;
        return outcome;
    }
    if (kind != RunKind::Standard) {
        const ResultSet& results = context.results;
        if (!results.unreadableDecks.empty()) {
            std::string decks;
            for (std::size_t deck : results.unreadableDecks)
                decks += (decks.empty() ? "" : ", ") + std::to_string(deck);
            warnings.append("The engine ran subsample decks " + decks +
                            " clean, but their results could not be read from the listing; "
                            "they are left out of the statistics.\r\n");
        }
        if (results.goodSubsamples < static_cast<std::size_t>(kMinimumGoodDecks)) {
            shown = 0;
            if (!warnings.empty())
                outcome.error("Kestrova Warnings", warnings.str());
            outcome.fail(kFailed, kGenerationError,
                         "PLS processing generated " + std::to_string(results.goodSubsamples) +
                             " good decks.\r\nResults are not extracted for less than 3 decks.");
            return outcome;
        }
        ResamplingFiles resampling;
        resampling.appendRawFileNames = context.options.appendRawFileNames;
        resampling.suppliedValues = files.suppliedValues;
        if (writeResamplingResults(document, state, context.results, kind, listing,
                                   resampling) != kOk) {
            shown = 0;
            outcome.fail(kFailed, "Kestrova Error",
                         "The resampling report <" + files.report + "> could not be written.");
            return outcome;
        }
    }
    writeNewListingFile(document, state.inputs, context.results, listing);
    context.extracted = kind;
    context.extractedRevision = document.revision();
    if (!warnings.empty())
        outcome.warning("Kestrova Warnings", warnings.str());
    return outcome;
}

// Whether Execute goes on from an engine run that ended as STATE records to its extraction
// (kOk) and what it tells: a full-sample deck that failed is told of, and fails a resampling
// run; a resampling run with fewer than three good subsample decks fails.
StageOutcome extractionDecision(const RunState& state)
{
    StageOutcome outcome;
    if (state.deckStatus[0] != kDeckGood) {
        outcome.error(kGenerationError,
                      "PLS processing error for the full model.\r\nDisplayed results may not be "
                      "valid.\r\nCheck results listing for details.");
        // Resampling statistics are formed around the full-sample estimates.
        if (state.decksExpected != 0)
            outcome.status = kFailed;
    } else if (state.decksExpected != 0 && state.goodDecks < kMinimumGoodDecks) {
        outcome.fail(kFailed, kGenerationError,
                     "PLS processing generated " + std::to_string(state.goodDecks) +
                         " good decks.\r\nResults are not extracted for less than 3 decks.");
    }
    return outcome;
}

// Shows the messages of an extraction through HOST and, after a good one, the dimension it
// read in the caption; returns its status.
int showExtraction(const Document& document, StageOutcome&& outcome, Host& host)
{
    const int status = showOutcome(host, std::move(outcome));
    if (status == kOk)
        host.setCaption("Kestrova - " + graphTitle(document) + " (" +
                        std::to_string(document.settings.dimensionShown) + ")");
    return status;
}

}  // namespace

int Generate(Document& document, RunKind kind, Host& host, PipelineContext& context)
{
    const RunFiles files = runFilesOf(document, kind, context);
    StageOutcome refused;
    RunLocks locks;
    if (!locks.take(files, refused))
        return showOutcome(host, std::move(refused));
    return showOutcome(host, generateStage(document, kind, files, host, context));
}

int Run(Document& document, RunKind kind, Host& host, PipelineContext& context)
{
    const StatusArrayRelease release(context.run);
    const RunFiles files = runFilesOf(document, kind, context);
    StageOutcome refused;
    RunLocks locks;
    if (!locks.take(files, refused))
        return showOutcome(host, std::move(refused));
    return showOutcome(host, runEngine(document, kind, files, host, context));
}

int Extract(Document& document, RunKind kind, bool, Host& host, PipelineContext& context)
{
    const RunFiles files = runFilesOf(document, kind, context);
    StageOutcome refused;
    RunLocks locks;
    if (!locks.take(files, refused))
        return showOutcome(host, std::move(refused));
    return showExtraction(document, extractStage(document, kind, files, context), host);
}

int Execute(Document& document, RunKind kind, Host& host, PipelineContext& context)
{
    RunState& state = context.run;
    const StatusArrayRelease release(state);
    const RunFiles files = runFilesOf(document, kind, context);
    StageOutcome refused;
    RunLocks locks;
    if (!locks.take(files, refused))
        return showOutcome(host, std::move(refused));

    // Each stage's messages are shown before the next stage begins.
    std::unique_ptr<StreamedResampling> streamed;
    const int generated =
        showOutcome(host, generateStage(document, kind, files, host, context, &streamed));
    if (state.cancel)
        return kCancelled;
    if (generated == kCancelled) {
        StageOutcome cancelled;
        cancelled.status = kCancelled;
        cancelled.warning("PLS Generation", "PLS Deck generation canceled by user.");
        return showOutcome(host, std::move(cancelled));
    }
    if (generated != kOk)
        return generated;

    const int ran =
        showOutcome(host, runEngine(document, kind, files, host, context, streamed.get()));
    if (ran != kOk)
        return ran;
    if (state.cancel)
        return kCancelled;
    if (const int decided = showOutcome(host, extractionDecision(state)); decided != kOk)
        return decided;
    return showExtraction(document, extractStage(document, kind, files, context), host);
}

namespace {

// The workspace the in-memory run gives the engine, in real, integer and character words.
constexpr WorkspaceSizes kInMemoryWorkspace{100000000, 20000000, 40000000};

// Fills COPY, an empty document, with DOCUMENT's model less its ghost constructs: the texts,
// settings, linked files and name table, every other construct with its indicators, and the
// links between those. A blindfolded ghost turns blindfolding off; the blindfolded construct
// otherwise keeps its place in the shorter list. False when a list is full.
bool copyWithoutGhosts(const Document& document, Document& copy)
{
    copy.ownerLine = document.ownerLine;
    copy.description = document.description;
    copy.title = document.title;
    copy.settings = document.settings;
    copy.files = document.files;
    copy.graphPath = document.graphPath;
    copy.acceptanceVariable = document.acceptanceVariable;
    copy.kelvoOptions = document.kelvoOptions;
    for (int n = 0; n < document.nameCount(); ++n) {
        const IndicatorName& name = *document.nameAt(n);
        const int index = copy.findOrAddName(name.name.view());
        if (index < 0)
            return false;
        *copy.nameAt(index) = name;
    }

    std::vector<int> copied(static_cast<std::size_t>(document.constructCount()), -1);
    int next = 0;
    for (int index = 0; index < document.constructCount(); ++index) {
        const Construct& c = *document.constructAt(index);
        if (c.ghost)
            continue;
        Construct* target = copy.addConstruct(&c, kKeepPosition | kKeepLabel | kKeepOwnDeflation |
                                                      kKeepUseGlobalDeflation | kKeepShowIndicators);
        if (target == nullptr)
            return false;
        target->indicatorsInward = c.indicatorsInward;
        for (const Indicator& indicator : c.indicators)
            if (copy.addIndicator(target, &indicator, kKeepName | kKeepPosition) == nullptr)
                return false;
        copied[static_cast<std::size_t>(index)] = next++;
    }
    for (int index = 0; index < document.constructCount(); ++index) {
        const int source = copied[static_cast<std::size_t>(index)];
        if (source < 0)
            continue;
        for (const ConstructLink& link : document.constructAt(index)->links) {
            if (link.target < 0 || link.target >= document.constructCount())
                continue;
            const int target = copied[static_cast<std::size_t>(link.target)];
            if (target >= 0 &&
                copy.addLink(*copy.constructAt(source), *copy.constructAt(target)) == nullptr)
                return false;
        }
    }
    if (copy.settings.blindfoldBlock != 0) {
        const int blindfolded = copy.settings.blindfoldConstruct;
        const int moved = blindfolded >= 0 && blindfolded < document.constructCount()
                              ? copied[static_cast<std::size_t>(blindfolded)]
                              : -1;
        if (moved < 0)
            setBlindfoldBlock(copy.settings, 0);
        else
            copy.settings.blindfoldConstruct = static_cast<std::int16_t>(moved);
    }
    return true;
}

// The loading of the indicator named NAME in the construct labelled LABEL of COPY (numbered)
// from RESULTS' full-sample row, or kIndicatorNotFound.
double copiedLoading(const Document& copy, const ResultSet& results, std::string_view label,
                     std::string_view name)
{
    const ResultTable& loadings = results.table(TableId::Loadings);
    for (const Construct& c : copy.constructs()) {
        if (c.label.view() != label)
            continue;
        for (const Indicator& indicator : c.indicators) {
            const IndicatorName* entry = copy.nameOf(indicator);
            const auto column = static_cast<std::size_t>(indicator.sequence);
            if (entry != nullptr && entry->name.view() == name && loadings.deckRows() > 0 &&
                column < loadings.columns())
                return loadings.deckRow(0)[column];
        }
    }
    return kIndicatorNotFound;
}

}  // namespace

namespace {

// The in-memory run of ExecuteInMemory: its status and messages; its progress goes to HOST as
// the run goes.
StageOutcome executeInMemory(Document& document, Host& host, PipelineContext& context)
{
    constexpr std::string_view kCaption = "Kestrova Error";
    StageOutcome outcome;
    Document copy(document.host());
    if (!copyWithoutGhosts(document, copy)) {
        outcome.fail(kOutOfMemory, kCaption,
                     "The model could not be copied for the run - out of memory.");
        return outcome;
    }
    if (copy.constructCount() == 0 || copy.totalAttachedIndicators() == 0) {
        outcome.fail(kInMemoryNoDeck, kCaption,
                     "The model has no construct with indicators to run.");
        return outcome;
    }

    // The deck: the standard deck's name with "_new" added to its base name.
    const RunFiles files = runFilesOfDeck(
        withBaseSuffix(runFilesOf(document, RunKind::Standard, context).deck, "_new"),
        RunKind::Standard, context.options.appendRawFileNames);
    const std::string& deckPath = files.deck;
    const std::string& listing = files.listing;
    const std::string newListing = fileBeside(deckPath, kInMemoryListingFile);
    RunLocks locks;
    if (!locks.take(files, outcome)) {
        outcome.status = kInMemoryDeckFailed;
        return outcome;
    }
    // The copy's run keeps its own state: the document's run state is left as it is.
    RunState run;
    noteInputs(copy, run.inputs, Stage::Generate, files, context);
    const interruption::Activity activity("the run of <" + deckPath + ">");
    auto partialDeck = std::make_unique<interruption::PartialFile>(deckPath);
    ErrorText errors;
    int status = prepareDeckGeneration(copy, copy.settings, run, errors, context.project);
    if (status == kOk)
        status = generateDeck(copy, copy.settings, run, deckPath, errors, {}, context.project);
    if (status != kOk) {
        const std::string& reason = errors.str();
        outcome.fail(kInMemoryDeckFailed, kCaption,
                     "The deck file <" + deckPath + "> could not be generated." +
                         (reason.empty() ? "" : "\r\n" + reason));
        return outcome;
    }
    partialDeck.reset();
    noteInputs(copy, run.inputs, Stage::Run, files, context);
    PartialFiles partial;
    partial.add(listing);
    partial.add(newListing);
    if (refuseReplacement(run.inputs, listing, outcome, kCaption) ||
        refuseReplacement(run.inputs, newListing, outcome, kCaption)) {
        outcome.status = kInMemoryEngineFailed;
        return outcome;
    }

    const DeckCheck check = checkDeck(deckPath);
    const std::optional<WorkspaceSizes> workspace =
        runWorkspace(check, RunKind::Standard, copy, kInMemoryWorkspace, context.options, outcome);
    if (!workspace) {
        outcome.status = kInMemoryEngineFailed;
        return outcome;
    }
    RunProgress progress(run, host);
    engine::EngineRequest request =
        engineRequest(deckPath, *workspace, check.status == kOk && check.compact, progress);
    request.banner = engine::EntryBanner::Second;
    const engine::EngineResult ran = engine::runEngine(request, &context.engine);
    ResultSet results;
    // Only the loadings are taken over: the listing's warnings of values too wide go unshown.
    ErrorText unshown;
    // The deck holds one module run.
    if (ran.outcome != engine::EntryOutcome::Done || ran.decks.size() != 1 ||
        extractResults(copy, run, results, RunKind::Standard, listing, 1, unshown) != kOk) {
        outcome.fail(kInMemoryEngineFailed, kCaption,
                     "The run of the deck file <" + deckPath + "> failed. Check the listing <" +
                         listing + "> for details.");
        return outcome;
    }

    if (writeNewListing(copy, run.inputs, results, 1, newListing, NewListingKind::SecondPath) !=
        kOk) {
        outcome.fail(kInMemoryEngineFailed, kCaption,
                     "The new listing <" + newListing +
                         "> could not be written in full; the disk may be full. No estimates "
                         "were stored.");
        return outcome;
    }
    for (Construct& c : document.constructs()) {
        for (Indicator& indicator : c.indicators) {
            const IndicatorName* entry = document.nameOf(indicator);
            indicator.values[kIndicatorLoading] =
                entry == nullptr ? kIndicatorNotFound
                                 : copiedLoading(copy, results, c.label.view(), entry->name.view());
        }
    }
    document.valuesWritten();
    return outcome;
}

}  // namespace

int ExecuteInMemory(Document& document, Host& host, PipelineContext& context)
{
    return showOutcome(host, executeInMemory(document, host, context));
}

}  // namespace kestrova
