#include "pipeline/export_results.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "deck/deck_check.h"
#include "deck/deck_writer.h"
#include "deck/resampling_deck.h"
#include "engine/engine_entry.h"
#include "model/document.h"
#include "model/error_text.h"
#include "pipeline/deck_stream.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_files.h"
#include "pipeline/run_estimates.h"
#include "pipeline/run_progress.h"
#include "pipeline/stage_outcome.h"
#include "results/resampling_statistics.h"
#include "results/result_layout.h"
#include "results/result_set.h"
#include "results/results_export.h"
#include "results/results_report.h"
#include "support/file_stream.h"
#include "support/host.h"
#include "support/path_names.h"

namespace kestrova {
namespace {

constexpr std::string_view kCaption = "Kestrova Error";

// True when RESULTS were read for DOCUMENT's model as it is now.
bool fitsModel(const Document& document, const ResultSet& results)
{
    const ResultTable& weights = results.table(TableId::Weights);
    return weights.deckRows() > 0 &&
           weights.columns() == static_cast<std::size_t>(document.totalAttachedIndicators()) &&
           results.table(TableId::PathCoefficients).columns() ==
               static_cast<std::size_t>(document.totalLinks()) &&
           results.table(TableId::RSquared).columns() ==
               static_cast<std::size_t>(document.constructCount());
}

// The sign changes the resampling report made in the results it read from the listing,
// made in RESULTS: the full sample's signs corrected, then each sample's brought to them
// construct by construct, as the run's settings ask.
void changeSignsAsTheReportDid(const Document& document, ResultSet& results)
{
    const std::uint32_t flags = document.settings.resamplingFlags;
    if ((flags & kSignCorrection) != 0)
        fullSampleSignFlips(document, results);
    if ((flags & kPreprocessCst) != 0)
        constructSignChanges(document, results, {});
}

int estimateLeavingOneOut(Document& document, const RunSettings& asked, RunState& state,
                          Host& host, const PipelineContext& context, std::string_view deckPath,
                          int groupSize, ResultSet& jackknife)
{
    RunSettings settings = asked;
    settings.jackknifeNumber = groupSize;
    // The run is the export's own: what its generation would tell goes unshown.
    ErrorText unshown;
    if (prepareDeckGeneration(document, settings, state, unshown, context.project) != kOk)
        return kFailed;
    // The deck is made as the engine reads it and never written, unless its data go to a
    // separate file, which the engine reads itself.
    std::unique_ptr<StreamedResampling> streamed;
    DeckCheck check;
    if (keepsResamplingDeck(document, settings, state, ResamplingKind::Jackknife, deckPath,
                            KeepDeck::No)) {
        if (generateJackknife(document, settings, state, deckPath, unshown, {},
                              context.project) != kOk)
            return kFailed;
        check = checkDeck(deckPath);
    } else {
        // A deck an earlier export wrote does not belong to this listing.
        std::error_code ignored;
        std::filesystem::remove(std::string(deckPath), ignored);
        streamed = StreamedResampling::start(document, settings, state,
                                             ResamplingKind::Jackknife, deckPath, {},
                                             context.project);
        if (streamed->status() != kOk)
            return kFailed;
        check = checkStreamedDeck(*streamed);
    }
    if (check.status != kOk)
        return kFailed;
    state.decksExpected = std::max(state.jackknifeGroups, 0);
    state.deckStatus.assign(static_cast<std::size_t>(state.decksExpected) + 1, 0);
    state.decksReported = 0;
    state.compactCards = check.compact;
    // The deck holds every case as often as the bootstrap deck does: it may need more than
    // the configured workspace, as the run did.
    std::string shortage;
    const std::optional<WorkspaceSizes> workspace = workspaceFor(
        check, RunKind::Jackknife, settings,
        {context.options.memoryReal, context.options.memoryInteger,
         context.options.memoryCharacter},
        workspaceLimitBytes(context.options), shortage);
    if (!workspace)
        return kFailed;
    RunProgress progress(state, host);
    const std::string path(deckPath);
    engine::EngineRequest request;
    request.deckPath = path;
    request.workspace = {workspace->real, workspace->integer, workspace->character};
    request.cardStyle =
        check.compact ? engine::CardStyle::SingleCard : engine::CardStyle::ParameterCards;
    request.progress = &progress;
    RunEstimates estimates;
    engine::EngineSetup setup = context.engine;
    setup.estimates = [&estimates](const engine::ModuleEstimates& e) { estimates.add(e); };
    const engine::EngineResult result = streamed ? runEngineOnStream(*streamed, request, &setup)
                                                 : engine::runEngine(request, &setup);
    if (result.outcome != engine::EntryOutcome::Done)
        return kFailed;
    recordDeckOutcomes(state, result.decks);
    if (state.deckStatus.empty() || state.deckStatus[0] != kDeckGood)
        return kFailed;
    document.renumber();
    return fillResultSet(document, estimates, state.deckStatus, 1, jackknife);
}

// The HTMT matrices of the bootstrap samples of the last generation (good decks only) and of
// CASES with each group of GROUP_SIZE consecutive cases left out; none when the samples
// cannot be drawn again for these cases and results.
// The HTMT matrices of the samples SAMPLES (how often each case is taken, from case 0 on),
// appended to OUT in their order, computed on up to THREADS threads (0: one per core).
void addHtmtMatrices(const ResultLayout& layout, const std::vector<DataCase>& cases,
                     const std::vector<std::vector<std::int32_t>>& samples, int metric,
                     int threads, std::vector<std::vector<std::vector<double>>>& out)
{
    const std::size_t first = out.size();
    out.resize(first + samples.size());
    const std::size_t workers = std::min<std::size_t>(
        samples.size(), threads > 0 ? static_cast<std::size_t>(threads)
                                    : std::max(1u, std::thread::hardware_concurrency()));
    const auto work = [&](std::size_t worker) {
        for (std::size_t s = worker; s < samples.size(); s += workers)
            out[first + s] = weightedHtmtMatrix(layout, cases, samples[s], metric);
    };
    std::vector<std::thread> pool;
    try {
        for (std::size_t worker = 1; worker < workers; ++worker)
            pool.emplace_back(work, worker);
    } catch (const std::system_error&) {
        // A thread the system refuses leaves its samples to this one.
        for (std::size_t worker = pool.size() + 1; worker < workers; ++worker)
            work(worker);
    }
    if (workers > 0)
        work(0);
    for (std::thread& thread : pool)
        thread.join();
}

// Samples whose HTMT matrices are computed together, per thread.
constexpr std::size_t kHtmtBatchPerThread = 8;

HtmtResamples htmtResamples(const Document& document, const PipelineContext& context,
                            const ResultSet& results, const ResultLayout& layout,
                            const std::vector<DataCase>& cases, int groupSize)
{
    HtmtResamples htmt;
    const RunState& run = context.run;
    const auto& draws = run.bootstrapDraws;
    const std::vector<std::int32_t>& status = run.keptDeckStatus;
    if (!draws || draws->cases != static_cast<std::int32_t>(cases.size()) ||
        status.size() != static_cast<std::size_t>(draws->samples) + 1)
        return htmt;
    const int metric = document.settings.metric;
    const int threads = context.engine.threads;
    const std::size_t batch =
        kHtmtBatchPerThread *
        (threads > 0 ? static_cast<std::size_t>(threads)
                     : std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::vector<std::int32_t>> samples;
    std::size_t deck = 0;
    replayBootstrapDraws(*draws, [&](const std::vector<std::int32_t>& counts) {
        if (status[++deck] != kDeckGood)
            return;
        // COUNTS counts case c at index c, from 1 on.
        samples.emplace_back(counts.begin() + 1, counts.end());
        if (samples.size() == batch) {
            addHtmtMatrices(layout, cases, samples, metric, threads, htmt.samples);
            samples.clear();
        }
    });
    addHtmtMatrices(layout, cases, samples, metric, threads, htmt.samples);
    if (htmt.samples.size() + 1 != results.table(TableId::Weights).deckRows())
        return {};
    samples.clear();
    const std::size_t size = static_cast<std::size_t>(std::max(groupSize, 1));
    for (std::size_t first = 0; first + size <= cases.size(); first += size) {
        std::vector<std::int32_t>& left = samples.emplace_back(cases.size(), 1);
        std::fill(left.begin() + static_cast<std::ptrdiff_t>(first),
                  left.begin() + static_cast<std::ptrdiff_t>(first + size), 0);
    }
    addHtmtMatrices(layout, cases, samples, metric, threads, htmt.jackknife);
    return htmt;
}

// The blindfolding of dimension DIMENSION (1-based) of the full sample of ESTIMATES, when
// the run blindfolded a block of LAYOUT.
std::optional<BlindfoldResult> blindfoldOf(const RunEstimates& estimates,
                                           const ResultLayout& layout, int dimension)
{
    if (estimates.decks() == 0)
        return std::nullopt;
    const std::vector<engine::DimensionEstimates>& dimensions = estimates.deck(0).dimensions;
    if (dimension < 1 || static_cast<std::size_t>(dimension) > dimensions.size())
        return std::nullopt;
    const std::optional<engine::BlindfoldEstimates>& b =
        dimensions[static_cast<std::size_t>(dimension - 1)].blindfold;
    if (!b || b->block < 0 || static_cast<std::size_t>(b->block) >= layout.blocks.size())
        return std::nullopt;
    const auto block = static_cast<std::size_t>(b->block);
    const std::size_t indicators = layout.blocks[block].indicatorNames.size();
    if (b->mvQ2.size() != indicators || b->mvError.size() != indicators ||
        b->mvObserved.size() != indicators)
        return std::nullopt;
    return BlindfoldResult{block,     b->redundancy, b->omissionDistance, b->error,
                           b->observed, b->q2,       b->mvError,          b->mvObserved,
                           b->mvQ2};
}

}  // namespace

int leaveOutGroupSize(std::size_t cases)
{
    constexpr std::size_t kMinGroups = 20;
    const std::size_t groups = std::clamp<std::size_t>(kMaxLeaveOutRecords / std::max<std::size_t>(cases, 1),
                                                       kMinGroups, std::max<std::size_t>(cases, 1));
    return static_cast<int>((cases + groups - 1) / groups);
}

int EstimateLeavingOneOut(Document& document, const RunSettings& settings, Host& host,
                          const PipelineContext& context, std::string_view deckPath,
                          int groupSize, ResultSet& jackknife)
{
    // A run of its own: the state of the run whose results are exported stays as it is.
    RunState state = context.run;
    return estimateLeavingOneOut(document, settings, state, host, context, deckPath, groupSize,
                                 jackknife);
}

namespace {

// MakeResultsReport's making of REPORT into OUTCOME (its status and messages); the progress of
// the leave-one-out run goes to HOST as it goes.
void makeResultsReport(Document& document, Host& host, PipelineContext& context, double level,
                       ResultsReport& report, StageOutcome& outcome)
{
    // The estimates at full precision of the run whose listing was extracted, in the
    // dimension the extraction read.
    ResultSet results;
    if (context.extracted && document.revision() != context.extractedRevision) {
        outcome.fail(kExportNoResults, kCaption,
                     "The results are out of date: run the model again before exporting its "
                     "results.");
        return;
    }
    if (!context.extracted || !fitsModel(document, context.results) ||
        context.estimates.kind() != *context.extracted ||
        fillResultSet(document, context.estimates, context.run.keptDeckStatus,
                      std::max<int>(document.settings.dimensionShown, 1), results) != kOk) {
        outcome.fail(kExportNoResults, kCaption,
                     "There are no results to export: run the model (again) before exporting "
                     "its results.");
        return;
    }
    if (*context.extracted != RunKind::Standard)
        changeSignsAsTheReportDid(document, results);
    // A bootstrap deck holds every case of the raw data: its samples ignore case selection.
    const bool bootstrap = *context.extracted == RunKind::Bootstrap;
    RunSettings settings = document.settings;
    if (bootstrap)
        settings.acceptanceType = kAcceptNone;
    const std::vector<std::vector<double>>& cases = context.runData;
    if (cases.empty()) {
        outcome.fail(kExportNoData, kCaption,
                     "The raw data file <" + document.files.rawData.str() +
                         "> could not be read again, so the results were not exported.");
        return;
    }

    ResultSet jackknife;
    bool haveJackknife = false;
    if (bootstrap) {
        host.helpLine("Estimating the model with each case left out...");
        // The jackknife deck of the BCa acceleration: the bootstrap deck with "_jack1" added
        // to its base name.
        const std::string deckPath = withBaseSuffix(
            runFilesFor(document, RunKind::Bootstrap, context.options.workingDirectory,
                        context.options.appendRawFileNames)
                .deck,
            "_jack1");
        haveJackknife =
            EstimateLeavingOneOut(document, settings, host, context, deckPath,
                                  leaveOutGroupSize(cases.size()), jackknife) == kOk;
        if (!haveJackknife)
            outcome.warning("Kestrova Warning",
                            "The model could not be estimated with each case left out (deck <" +
                                deckPath + ">), so the BCa intervals are NA.");
    }

    const ResultLayout layout = resultLayoutOf(document);
    const HtmtResamples htmt =
        bootstrap ? htmtResamples(document, context, results, layout, cases,
                                  leaveOutGroupSize(cases.size()))
                  : HtmtResamples{};
    report = buildResultsReport(layout, results, cases, document.settings.metric, bootstrap,
                                haveJackknife ? &jackknife : nullptr, level, &htmt);
    report.blindfold = blindfoldOf(context.estimates, layout,
                                   std::max<int>(document.settings.dimensionShown, 1));
    report.deckWritten = *context.extracted == RunKind::Standard || context.run.deckKept;
}

}  // namespace

int MakeResultsReport(Document& document, Host& host, PipelineContext& context, double level,
                      ResultsReport& report)
{
    StageOutcome outcome;
    makeResultsReport(document, host, context, level, report, outcome);
    return showOutcome(host, std::move(outcome));
}

int ExportResults(Document& document, Host& host, PipelineContext& context,
                  std::string_view folder, double level)
{
    StageOutcome outcome;
    // The estimates of a run the engine flagged may be impossible: they are not exported.
    if (const std::int32_t errors = context.run.fullSampleEngineErrors; errors > 0) {
        outcome.fail(kExportEngineErrors, kCaption,
                     "The results were not exported: the engine reported " +
                         std::to_string(errors) + (errors == 1 ? " error" : " errors") +
                         " for the run, so its estimates may be wrong.");
        return showOutcome(host, std::move(outcome));
    }
    ResultsReport report;
    makeResultsReport(document, host, context, level, report, outcome);
    if (outcome.status != kOk)
        return showOutcome(host, std::move(outcome));
    std::vector<std::string> inputs{document.files.rawData.str(), document.graphPath.str()};
    std::vector<std::string> listings;
    for (RunKind kind : {RunKind::Standard, RunKind::Bootstrap, RunKind::Jackknife}) {
        RunFiles files = runFilesFor(document, kind, context.options.workingDirectory,
                                     context.options.appendRawFileNames);
        inputs.push_back(std::move(files.deck));
        listings.push_back(std::move(files.listing));
    }
    inputs.insert(inputs.end(), listings.begin(), listings.end());
    const ExportOutcome written = exportResults(report, folder, inputs);
    outcome.status = written.status;
    if (written.status == kExportWouldReplaceInput)
        outcome.error(kCaption, "The results were not exported: <" + written.path +
                                    "> would replace a file of the run.");
    else if (written.status != kOk)
        outcome.error(kCaption, "The results could not be written to <" + written.path + ">.");
    return showOutcome(host, std::move(outcome));
}

}  // namespace kestrova
