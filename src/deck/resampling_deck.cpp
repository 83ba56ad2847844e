#include "deck/resampling_deck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "deck/deck_fields.h"
#include "deck/random_generator.h"
#include "model/document.h"
#include "model/run_settings.h"
#include "support/file_stream.h"
#include "support/internal_error.h"
#include "support/run_state.h"

namespace kestrova {

namespace {

constexpr int kDefaultJackknifeNumber = 1;

// The settings the decks of a resampling run are written with: those asked for, with one
// dimension, the resampling output digits, no appending and, for a bootstrap run, no case
// selection.
RunSettings resamplingSettings(const RunSettings& asked, bool bootstrap)
{
    RunSettings s = asked;
    s.dimensions = 1;
    s.blindfoldOutput = 2;
    s.outputCycle = 2;
    s.outputModelSpec = 5;
    s.outputResults = 4;
    s.appendToPlsDeck = 0;
    if (bootstrap)
        s.acceptanceType = kAcceptNone;
    return s;
}

// Makes room for the records of every raw case plus the missing values record. A store
// beyond kMaxStoredBytes is refused with a message in ERRORS naming DECK_KIND; when memory
// cannot be had, OUT_OF_MEMORY replaces ERRORS.
bool reserveStore(const Document& document, RunState& state, std::string_view deckKind,
                  std::string_view outOfMemory, ErrorText& errors)
{
    const std::int64_t lines = std::int64_t{document.rawShape().cases} + 1;
    const std::int64_t lineBytes = std::max<std::int64_t>(state.dataLineLength, 1);
    if (lines * lineBytes > kMaxStoredBytes) {
        errors.append("The raw data file has too many cases for a " +
                      std::string(deckKind) + " deck: at most " +
                      decimal(kMaxStoredBytes / lineBytes - 1) + " cases of " +
                      decimal(lineBytes) + " characters a record can be kept.\r\n");
        return false;
    }
    try {
        state.caseLines.reserve(static_cast<std::size_t>(lines));
    } catch (const std::bad_alloc&) {
        errors.assign(outOfMemory);
        return false;
    }
    return true;
}

// Opens the deck file holding the full-sample deck for the subsample decks; nothing, with
// the reason in ERRORS, when it cannot be opened.
std::unique_ptr<FileStream> openForSubsamples(std::string_view deckPath, ErrorText& errors)
{
    std::unique_ptr<FileStream> deck = FileStream::open(deckPath, OpenMode::ReadWrite).stream;
    if (!deck)
        errors.append("Could not open deck file <" + std::string(deckPath) + ">.\r\n");
    return deck;
}

// False, with the reason in ERRORS, when the file system of DECK_PATH has clearly too little
// free space for DECKS decks of RECORDS case records of LINE_LENGTH characters each. The
// estimate leaves out the header cards, so it never asks for more than the decks need.
bool enoughFreeSpace(std::string_view deckPath, std::string_view kind, std::int64_t decks,
                     std::int64_t records, std::int32_t lineLength, ErrorText& errors)
{
    std::error_code error;
    std::filesystem::path directory = std::filesystem::path(std::string(deckPath)).parent_path();
    if (directory.empty())
        directory = ".";
    const std::filesystem::space_info space = std::filesystem::space(directory, error);
    if (error)
        return true;
    // Counts as large as a deck allows would overflow any integer product.
    const long double needed = static_cast<long double>(std::max<std::int64_t>(decks, 0)) *
                               static_cast<long double>(std::max<std::int64_t>(records, 0)) *
                               static_cast<long double>(std::max(lineLength, 0));
    if (needed <= static_cast<long double>(space.available))
        return true;
    constexpr long double kKilobyte = 1024;
    const long double kilobytes = std::ceil(needed / kKilobyte);
    errors.append(
        "Not enough free disk space for the " + std::string(kind) + " deck <" +
        std::string(deckPath) + ">: its " + decimal(decks) + " decks need at least " +
        (kilobytes < 1e18L ? decimal(static_cast<long long>(kilobytes)) : std::string("10^18")) +
        " KB, and " + decimal(static_cast<long long>(space.available / 1024)) +
        " KB are free there.\r\n");
    return false;
}

// Ends DECK after its last subsample deck with "STOP" at the append position and closes it;
// after a failed deck (RESULT not kOk) the file is closed as it is. Returns RESULT, or
// kDataWriteError when ending the file failed.
int finishDeckFile(const RunState& run, std::unique_ptr<FileStream> deck, int result)
{
    if (result != kOk) {
        sio::close(std::move(deck));
        return result;
    }
    const std::int64_t end = *run.appendPosition;
    if ((deck->tell() != end && deck->seek(end, SeekOrigin::Start) != sio::kOk) ||
        deck->writeLine("STOP") != sio::kOk || sio::close(std::move(deck)) != sio::kOk)
        return kDataWriteError;
    return kOk;
}

constexpr std::size_t kWriteChunk = 1 << 20;  // records go to the file in writes of this size

// Collects the stored records of a subsample deck in BUFFER (kept from deck to deck so that
// its memory is reused) and hands them to the file in large writes.
class RecordWriter {
public:
    RecordWriter(FileStream& out, std::string& buffer) : out_(out), buffer_(buffer)
    {
        buffer_.clear();
    }

    // Adds LINE; false when a write failed.
    bool add(const std::string& line)
    {
        buffer_ += line;
        return buffer_.size() < kWriteChunk || flush();
    }
    // Writes what was collected; false when the write failed.
    bool flush()
    {
        const bool written = out_.writeBlock(buffer_.data(), buffer_.size()) == buffer_.size();
        buffer_.clear();
        return written;
    }

private:
    FileStream& out_;
    std::string& buffer_;
};

// False, with the message in ERRORS, when a count of the run is out of its range.
bool countsInRange(const RunSettings& settings, bool bootstrap, ErrorText& errors)
{
    const std::string problem = resamplingCountProblem(settings, bootstrap);
    if (problem.empty())
        return true;
    errors.append(problem);
    return false;
}

// Writes the records of one bootstrap sample: line 0 when missing values are in use, then
// each stored case line as many times as COUNTS holds for it, collected in CHUNK.
// Consistency faults are reported once per deck and writing goes on.
int writeBootstrapSample(const Document& document, const std::vector<std::string>& lines,
                         bool missingValues, FileStream& out, std::string& chunk,
                         const std::vector<std::int32_t>& counts, int perSample,
                         const std::string& progressText, const DeckProgress& progress,
                         int& records)
{
    const int n = static_cast<int>(counts.size()) - 1;
    bool missingReported = false;
    bool excessReported = false;
    RecordWriter writer(out, chunk);
    if (missingValues && !writer.add(lines[0]))
        return kDataWriteError;
    for (int c = 1; c <= n; ++c) {
        const auto line = static_cast<std::size_t>(c);
        for (std::int32_t t = 0; t < counts[line]; ++t) {
            if (line >= lines.size() || lines[line].empty()) {
                if (!missingReported)
                    KESTROVA_INTERNAL_ERROR(document.host(), "PLS - Internal Error (pg14)");
                missingReported = true;
                break;
            }
            if (!writer.add(lines[line]))
                return kDataWriteError;
            ++records;
            if (records > perSample && !excessReported) {
                KESTROVA_INTERNAL_ERROR(document.host(), "PLS - Internal Error (pg15)");
                excessReported = true;
            }
            if (progress && (records % 10 == 0 || records > n - 10))
                progress(records, progressText);
        }
    }
    if (!writer.flush())
        return kDataWriteError;
    if (records != perSample)
        KESTROVA_INTERNAL_ERROR(document.host(), "PLS - Internal Error (pg16)");
    return kOk;
}

// Sets COUNTS to how often each case was drawn for sample SAMPLE (1-based) of the supplied
// DRAWS.
void countSuppliedSample(const RunState::BootstrapDraws& draws, int sample,
                         std::vector<std::int32_t>& counts)
{
    std::fill(counts.begin(), counts.end(), 0);
    const auto first = draws.suppliedCases.begin() +
                       static_cast<std::ptrdiff_t>(sample - 1) * draws.perSample;
    for (auto c = first; c != first + draws.perSample; ++c)
        ++counts[static_cast<std::size_t>(*c)];
}

// False, with the message in ERRORS, when the supplied draws SUPPLIED were not read for
// samples of PER_SAMPLE cases out of CASES.
bool suppliedDrawsFit(const std::optional<RunState::BootstrapDraws>& supplied,
                      std::int32_t cases, std::int32_t perSample, ErrorText& errors)
{
    if (!supplied || (supplied->cases == cases && supplied->perSample == perSample &&
                      supplied->suppliedCases.size() ==
                          static_cast<std::size_t>(supplied->samples) *
                              static_cast<std::size_t>(std::max(perSample, 0))))
        return true;
    errors.append("The bootstrap draws were read for samples of " +
                  decimal(supplied->perSample) + " of " + decimal(supplied->cases) +
                  " cases, but the run draws " + decimal(perSample) + " of " +
                  decimal(cases) + ".\r\n");
    return false;
}

}  // namespace

// The generation's own types are named outside the anonymous namespace, so that the
// state of a streamed generation can hold them.
namespace resampling_generation {

// Forgets the stored records and the current subsample of RUN on every way out of a
// generation.
class StoredRecords {
public:
    explicit StoredRecords(RunState& run) : run_(run) {}
    ~StoredRecords()
    {
        std::vector<std::string>().swap(run_.caseLines);
        run_.subsample = 0;
    }
    StoredRecords(const StoredRecords&) = delete;
    StoredRecords& operator=(const StoredRecords&) = delete;

private:
    RunState& run_;
};

// One jackknife or bootstrap generation: the checks and the full-sample deck, then one
// subsample deck at a time, into the deck file or, for a streamed generation, into a stream
// in memory that is emptied after each deck. Its steps are those of generateJackknife and
// generateBootstrap, in their order, so that both give the same bytes and the same progress.
class Generation {
public:
    Generation(Document& document, RunSettings& asked, RunState& run, bool bootstrap,
               std::string_view deckPath, ErrorText& errors, const DeckProgress& progress,
               const Project* project, bool streamed)
        : document_(document), asked_(asked), run_(run), bootstrap_(bootstrap),
          deckPath_(deckPath), errors_(errors), progress_(progress), project_(project),
          streamed_(streamed), stored_(run)
    {
    }

    // The checks, the full-sample deck and what the subsample decks need. Returns kOk or the
    // generation's result.
    int begin()
    {
        if (bootstrap_) {
            // Draws supplied for this generation serve it alone, whatever its outcome.
            supplied_ = std::exchange(run_.suppliedDraws, std::nullopt);
            run_.bootstrapDraws.reset();
        }
        if (!countsInRange(asked_, bootstrap_, errors_))
            return kFailed;
        s_ = resamplingSettings(asked_, bootstrap_);
        if (bootstrap_) {
            const std::int32_t rawCases = document_.rawShape().cases;
            if (!suppliedDrawsFit(supplied_, rawCases,
                                  s_.bootstrapCases != 0 ? s_.bootstrapCases : rawCases, errors_))
                return kFailed;
            if (!reserveStore(document_, run_, "Bootstrap",
                              "Ran out of memory before generating Bootstrap deck " +
                                  deckPath_ + "\r\n",
                              errors_))
                return kFailed;
            // Bootstrap decks select no cases, so every raw case is in the full-sample deck.
            if (!streamed_ &&
                !enoughFreeSpace(deckPath_, "bootstrap", sampleCount() + 1,
                                 s_.bootstrapCases != 0 ? s_.bootstrapCases
                                                        : document_.rawShape().cases,
                                 run_.dataLineLength, errors_))
                return kFailed;
        } else if (!reserveStore(document_, run_, "Jackknife",
                                 "Ran out of memory before generating Jackknife deck.\r\n",
                                 errors_)) {
            return kFailed;
        }
        if (streamed_) {
            deck_ = FileStream::openMemoryBuffer().stream;
            if (!deck_)
                return kOutOfMemory;
        }
        const int full = generateFullSampleDeck(document_, s_, run_, deckPath_, errors_,
                                                progress_, project_, deck_.get());
        if (full != kOk)
            return full;
        return bootstrap_ ? beginBootstrap() : beginJackknife();
    }

    // The result of the last subsample deck (kOk before the first).
    int result() const { return result_; }
    // True while a subsample deck is to be written.
    bool more() const { return next_ <= count_ && !run_.cancel && result_ == kOk; }

    // Writes the next subsample deck.
    void step()
    {
        const int i = next_++;
        run_.subsample = i;
        result_ = bootstrap_ ? bootstrapDeck(i) : jackknifeDeck(i);
    }

    // Ends the deck file (a streamed generation ends with the "STOP" card of takeDeck) and
    // moves the random seed on. Returns the generation's result.
    int finish()
    {
        if (!streamed_)
            result_ = finishDeckFile(run_, std::move(deck_), result_);
        if (bootstrap_)
            // Supplied draws leave the seed where it was: the generator drew nothing.
            asked_.randomSeed = s_.freezeRandomSeed != 0 || supplied_
                                    ? rememberedSeed_
                                    : static_cast<std::uint32_t>(seed_);
        if (result_ != kOk)
            return result_;
        return run_.cancel ? kGenerationCancelled : kOk;
    }

    // The deck the stream in memory holds, which is emptied so that the next deck is written
    // at its start. After the full-sample deck the "STOP" card that ends it is left out: the
    // first subsample deck is written over it in the deck file.
    std::string takeDeck()
    {
        std::string text = deck_->takeText();
        text.resize(static_cast<std::size_t>(std::min<std::int64_t>(
            std::max<std::int64_t>(*run_.appendPosition, 0),
            static_cast<std::int64_t>(text.size()))));
        run_.appendPosition = 0;
        return text;
    }

private:
    int beginJackknife()
    {
        if (asked_.jackknifeNumber < 1)
            asked_.jackknifeNumber = kDefaultJackknifeNumber;
        n_ = run_.casesWritten;
        m_ = asked_.jackknifeNumber;
        if (m_ >= n_) {
            // No subsample can be formed, so the run could give no statistics.
            run_.jackknifeGroups = 0;
            errors_.append("The jackknife number requested (" + decimal(m_) +
                           ") is larger than the number of cases.");
            return run_.cancel ? kGenerationCancelled : kFailed;
        }
        if (!streamed_ && !enoughFreeSpace(deckPath_, "jackknife", n_ / m_, n_ - m_,
                                           run_.dataLineLength, errors_))
            return kFailed;
        s_.appendToPlsDeck = 1;
        run_.jackknifeGroups = n_ / m_;
        count_ = run_.jackknifeGroups;
        return openDeck();
    }

    int beginBootstrap()
    {
        // Draws pick raw cases: with a user-supplied data file no records were written.
        const bool userSupplied = (document_.kelvoOptions & kUserSuppliedDatFile) != 0;
        n_ = userSupplied ? document_.rawShape().cases : run_.casesWritten;
        perSample_ = s_.bootstrapCases != 0 ? s_.bootstrapCases : n_;
        try {
            counts_.resize(static_cast<std::size_t>(n_) + 1);
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        }
        s_.appendToPlsDeck = 1;
        if (!suppliedDrawsFit(supplied_, n_, perSample_, errors_))
            return kFailed;
        count_ = sampleCount();
        sampler_.emplace(s_.randomFunction);
        sampler_->reseed();
        rememberedSeed_ = s_.randomSeed;
        seed_ = static_cast<std::int32_t>(s_.randomSeed);
        if (supplied_)
            run_.bootstrapDraws = supplied_;
        else
            run_.bootstrapDraws =
                RunState::BootstrapDraws{s_.randomFunction, seed_, n_, perSample_, count_, {}};
        return openDeck();
    }

    int openDeck()
    {
        if (!streamed_) {
            deck_ = openForSubsamples(deckPath_, errors_);
            if (!deck_)
                return kFailed;
        }
        chunk_.reserve(kWriteChunk);
        return kOk;
    }

    int jackknifeDeck(int g)
    {
        const std::vector<std::string>& lines = run_.caseLines;
        const bool missingRecord = s_.useNullValues != 0;
        const std::string progressText = "Jackknife subsample " + decimal(g) + ": Case: %d";
        const int firstLeftOut = (g - 1) * m_ + 1;
        const int lastLeftOut = g * m_;
        const int n = n_;
        return writeSubsampleDeck(
            document_, s_, run_, *deck_, deckPath_, errors_, n - m_,
            [&](FileStream& out, int& records) {
                RecordWriter writer(out, chunk_);
                if (missingRecord && !writer.add(lines[0]))
                    return kDataWriteError;
                for (int k = 1; k <= n; ++k) {
                    if (k >= firstLeftOut && k <= lastLeftOut)
                        continue;
                    if (!writer.add(lines[static_cast<std::size_t>(k)]))
                        return kDataWriteError;
                    ++records;
                    if (progress_ && k % 10 == 0)
                        progress_(k, progressText);
                }
                return writer.flush() ? kOk : kDataWriteError;
            });
    }

    // The bootstrap samples of the generation: the supplied ones, or as many as asked for.
    int sampleCount() const { return supplied_ ? supplied_->samples : bootstrapSampleCount(s_); }

    // Counts the cases of bootstrap sample I into counts_: the supplied sample, or one drawn.
    void drawSample(int i)
    {
        if (supplied_) {
            countSuppliedSample(*run_.bootstrapDraws, i, counts_);
            return;
        }
        std::fill(counts_.begin(), counts_.end(), 0);
        for (int d = 0; d < perSample_; ++d)
            ++counts_[static_cast<std::size_t>(sampler_->draw(seed_, n_))];
    }

    int bootstrapDeck(int i)
    {
        drawSample(i);
        const std::string progressText = "Bootstrap subsample " + decimal(i) + ": Case: %d";
        return writeSubsampleDeck(
            document_, s_, run_, *deck_, deckPath_, errors_, perSample_,
            [&](FileStream& out, int& records) {
                return writeBootstrapSample(document_, run_.caseLines, s_.useNullValues != 0, out,
                                            chunk_, counts_, perSample_, progressText, progress_,
                                            records);
            });
    }

    Document& document_;
    RunSettings& asked_;
    RunState& run_;
    const bool bootstrap_;
    const std::string deckPath_;
    ErrorText& errors_;
    const DeckProgress progress_;
    const Project* project_;
    const bool streamed_;
    const StoredRecords stored_;
    RunSettings s_;
    std::unique_ptr<FileStream> deck_;
    std::string chunk_;
    int result_ = kOk;
    int next_ = 1;   // the next subsample deck
    int count_ = 0;  // subsample decks
    int n_ = 0;      // cases of the full sample
    int m_ = 0;      // cases a jackknife subsample leaves out
    int perSample_ = 0;
    std::vector<std::int32_t> counts_;
    std::optional<CaseSampler> sampler_;
    std::optional<RunState::BootstrapDraws> supplied_;
    std::uint32_t rememberedSeed_ = 0;
    std::int32_t seed_ = 0;
};

}  // namespace resampling_generation

namespace {

using resampling_generation::Generation;

int generate(Document& document, RunSettings& asked, RunState& run, bool bootstrap,
             std::string_view deckPath, ErrorText& errors, const DeckProgress& progress,
             const Project* project)
{
    Generation generation(document, asked, run, bootstrap, deckPath, errors, progress, project,
                          false);
    const int begun = generation.begin();
    if (begun != kOk)
        return begun;
    while (generation.more())
        generation.step();
    return generation.finish();
}

}  // namespace

int generateJackknife(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, ErrorText& errors, const DeckProgress& progress,
                      const Project* project)
{
    try {
        return generate(document, settings, run, false, deckPath, errors, progress, project);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

int generateBootstrap(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, ErrorText& errors, const DeckProgress& progress,
                      const Project* project)
{
    try {
        return generate(document, settings, run, true, deckPath, errors, progress, project);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

struct StreamedResampling::State {
    using Generation = resampling_generation::Generation;
    State(Document& document, const RunSettings& asked, RunState& run, bool bootstrap,
          std::string_view deckPath, const DeckProgress& progress, const Project* project)
        : settings(asked),
          generation(document, settings, run, bootstrap, deckPath, errors, progress, project,
                     true)
    {
    }
    RunSettings settings;
    ErrorText errors;  // before the generation, which appends to it
    Generation generation;
    int status = kOk;
    std::string fullSample;
    bool fullSampleTaken = false;
    bool ended = false;
};

StreamedResampling::StreamedResampling() = default;
StreamedResampling::~StreamedResampling() = default;

std::unique_ptr<StreamedResampling> StreamedResampling::start(
    Document& document, const RunSettings& settings, RunState& run, ResamplingKind kind,
    std::string_view deckPath, const DeckProgress& progress, const Project* project)
{
    std::unique_ptr<StreamedResampling> streamed(new StreamedResampling);
    try {
        streamed->state_ = std::make_unique<State>(document, settings, run,
                                                   kind == ResamplingKind::Bootstrap, deckPath,
                                                   progress, project);
        State& state = *streamed->state_;
        state.status = state.generation.begin();
        if (state.status == kOk)
            state.fullSample = state.generation.takeDeck();
        else
            state.ended = true;
    } catch (const std::bad_alloc&) {
        streamed->state_.reset();
    }
    return streamed;
}

int StreamedResampling::status() const
{
    return state_ ? state_->status : kOutOfMemory;
}

bool StreamedResampling::ended() const
{
    return !state_ || state_->ended;
}

const RunSettings& StreamedResampling::settings() const
{
    static const RunSettings kNone;
    return state_ ? state_->settings : kNone;
}

const ErrorText& StreamedResampling::errors() const
{
    static const ErrorText kNone;
    return state_ ? state_->errors : kNone;
}

std::string_view StreamedResampling::fullSampleDeck() const
{
    return state_ && !state_->fullSampleTaken ? std::string_view(state_->fullSample)
                                              : std::string_view();
}

bool StreamedResampling::next(std::string& text)
{
    if (!state_ || (state_->ended && state_->fullSampleTaken))
        return false;
    State& state = *state_;
    try {
        if (!state.fullSampleTaken) {
            state.fullSampleTaken = true;
            if (state.status != kOk)
                return false;
            text = std::move(state.fullSample);
            std::string().swap(state.fullSample);
            return true;
        }
        Generation& generation = state.generation;
        if (generation.more()) {
            generation.step();
            if (generation.result() == kOk) {
                text = generation.takeDeck();
                return true;
            }
        }
        state.status = generation.finish();
        state.ended = true;
        if (state.status != kOk)
            return false;
        text = "STOP\r\n";
        return true;
    } catch (const std::bad_alloc&) {
        state.status = kOutOfMemory;
        state.ended = true;
        return false;
    }
}

bool StreamedResampling::drain()
{
    std::string ignored;
    while (next(ignored))
        ignored.clear();
    return status() == kOk;
}

std::int64_t estimatedResamplingDeckBytes(Document& document, const RunSettings& settings,
                                          RunState& run, ResamplingKind kind)
{
    const bool bootstrap = kind == ResamplingKind::Bootstrap;
    const RunSettings s = resamplingSettings(settings, bootstrap);
    const long double header = static_cast<long double>(deckHeaderBytes(document, s, run));
    // A subsample deck's comment block adds an empty line and "Subsample: n".
    const long double subsampleHeader = header + 2 + 12 + 10;
    const long double line = std::max(run.dataLineLength, 0);
    const long double missing = s.useNullValues != 0 ? line : 0;
    const long double cases = std::max(document.rawShape().cases, 0);
    long double decks = 0;
    long double records = 0;
    if (bootstrap) {
        decks = run.suppliedDraws ? run.suppliedDraws->samples : bootstrapSampleCount(s);
        records = s.bootstrapCases != 0 ? s.bootstrapCases : cases;
    } else {
        const long double m = std::max(s.jackknifeNumber, 1);
        decks = std::floor(cases / m);
        records = std::max<long double>(cases - m, 0);
    }
    const long double bytes = header + missing + cases * line +
                              decks * (subsampleHeader + missing + records * line) + 6;
    constexpr long double kMost = static_cast<long double>(INT64_MAX / 2);
    return static_cast<std::int64_t>(std::min(bytes, kMost));
}

bool keepsResamplingDeck(Document& document, const RunSettings& settings, RunState& run,
                         ResamplingKind kind, std::string_view deckPath, KeepDeck keep)
{
    // The engine reads a separate data file itself, so such decks are always written.
    if (settings.separateData != 0 || (document.kelvoOptions & kUserSuppliedDatFile) != 0)
        return true;
    if (keep != KeepDeck::Auto)
        return keep == KeepDeck::Yes;
    const std::int64_t bytes = estimatedResamplingDeckBytes(document, settings, run, kind);
    if (bytes >= kLargestAutoKeptDeck)
        return false;
    std::error_code error;
    std::filesystem::path directory = std::filesystem::path(std::string(deckPath)).parent_path();
    if (directory.empty())
        directory = ".";
    const std::filesystem::space_info space = std::filesystem::space(directory, error);
    // Where the free space cannot be told, a deck below the size limit is written.
    return error || static_cast<long double>(bytes) <
                        static_cast<long double>(space.available) / 2;
}

void replayBootstrapDraws(const RunState::BootstrapDraws& draws,
                          const std::function<void(const std::vector<std::int32_t>&)>& sample)
{
    std::vector<std::int32_t> counts(static_cast<std::size_t>(std::max(draws.cases, 0)) + 1);
    if (!draws.suppliedCases.empty()) {
        if (draws.suppliedCases.size() != static_cast<std::size_t>(std::max(draws.samples, 0)) *
                                              static_cast<std::size_t>(std::max(draws.perSample, 0)))
            return;
        for (int i = 1; i <= draws.samples; ++i) {
            countSuppliedSample(draws, i, counts);
            sample(counts);
        }
        return;
    }
    CaseSampler sampler(draws.randomFunction);
    sampler.reseed();
    std::int32_t seed = draws.firstSeed;
    for (int i = 1; i <= draws.samples; ++i) {
        std::fill(counts.begin(), counts.end(), 0);
        for (int d = 0; d < draws.perSample; ++d)
            ++counts[static_cast<std::size_t>(sampler.draw(seed, draws.cases))];
        sample(counts);
    }
}

}  // namespace kestrova
