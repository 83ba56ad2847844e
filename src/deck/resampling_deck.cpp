#include "deck/resampling_deck.h"

#include <algorithm>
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

// Makes room for the records of every raw case plus the missing values record. A store
// beyond kMaxStoredBytes is refused with a message naming DECK_KIND; when memory cannot be
// had, OUT_OF_MEMORY replaces the error text.
bool reserveStore(Document& document, RunState& state, std::string_view deckKind,
                  std::string_view outOfMemory)
{
    const std::int64_t lines = std::int64_t{document.rawShape().cases} + 1;
    const std::int64_t lineBytes = std::max<std::int64_t>(state.dataLineLength, 1);
    if (lines * lineBytes > kMaxStoredBytes) {
        document.errorText.append("The raw data file has too many cases for a " +
                                  std::string(deckKind) + " deck: at most " +
                                  decimal(kMaxStoredBytes / lineBytes - 1) + " cases of " +
                                  decimal(lineBytes) + " characters a record can be kept.\r\n");
        return false;
    }
    try {
        state.caseLines.reserve(static_cast<std::size_t>(lines));
    } catch (const std::bad_alloc&) {
        document.errorText.assign(outOfMemory);
        return false;
    }
    return true;
}

// Opens the deck file holding the full-sample deck for the subsample decks; nothing, with
// the reason in the error text, when it cannot be opened.
std::unique_ptr<FileStream> openForSubsamples(Document& document, std::string_view deckPath)
{
    std::unique_ptr<FileStream> deck = FileStream::open(deckPath, OpenMode::ReadWrite).stream;
    if (!deck)
        document.errorText.append("Could not open deck file <" + std::string(deckPath) +
                                  ">.\r\n");
    return deck;
}

// False, with the reason in the error text, when the file system of DECK_PATH has clearly too
// little free space for DECKS decks of RECORDS case records of LINE_LENGTH characters each.
// The estimate leaves out the header cards, so it never asks for more than the decks need.
bool enoughFreeSpace(Document& document, std::string_view deckPath, std::string_view kind,
                     std::int64_t decks, std::int64_t records, std::int32_t lineLength)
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
    document.errorText.append(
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

// False, with the message in the error text, when a count of the run is out of its range.
bool countsInRange(Document& document, const RunSettings& settings, bool bootstrap)
{
    const std::string problem = resamplingCountProblem(settings, bootstrap);
    if (problem.empty())
        return true;
    document.errorText.append(problem);
    return false;
}

int jackknife(Document& document, RunSettings& asked, RunState& run, std::string_view deckPath,
              const DeckProgress& progress, const Project* project)
{
    if (!countsInRange(document, asked, false))
        return kFailed;
    const StoredRecords stored(run);
    RunSettings s = resamplingSettings(asked, false);
    if (!reserveStore(document, run, "Jackknife",
                      "Ran out of memory before generating Jackknife deck.\r\n"))
        return kFailed;
    const int full = generateFullSampleDeck(document, s, run, deckPath, progress, project);
    if (full != kOk)
        return full;

    if (asked.jackknifeNumber < 1)
        asked.jackknifeNumber = kDefaultJackknifeNumber;
    const int n = run.casesWritten;
    const int m = asked.jackknifeNumber;
    if (m >= n) {
        // No subsample can be formed, so the run could give no statistics.
        run.jackknifeGroups = 0;
        document.errorText.append("The jackknife number requested (" + decimal(m) +
                                  ") is larger than the number of cases.");
        return run.cancel ? kGenerationCancelled : kFailed;
    }
    if (!enoughFreeSpace(document, deckPath, "jackknife", n / m, n - m, run.dataLineLength))
        return kFailed;
    s.appendToPlsDeck = 1;
    run.jackknifeGroups = n / m;
    const std::vector<std::string>& lines = run.caseLines;
    const bool missingRecord = s.useNullValues != 0;
    std::unique_ptr<FileStream> deck = openForSubsamples(document, deckPath);
    if (!deck)
        return kFailed;
    std::string chunk;
    chunk.reserve(kWriteChunk);
    int result = kOk;
    for (int g = 1; g <= run.jackknifeGroups && !run.cancel && result == kOk; ++g) {
        run.subsample = g;
        const std::string progressText = "Jackknife subsample " + decimal(g) + ": Case: %d";
        const int firstLeftOut = (g - 1) * m + 1;
        const int lastLeftOut = g * m;
        result = writeSubsampleDeck(
            document, s, run, *deck, deckPath, n - m, [&](FileStream& out, int& records) {
                RecordWriter writer(out, chunk);
                if (missingRecord && !writer.add(lines[0]))
                    return kDataWriteError;
                for (int k = 1; k <= n; ++k) {
                    if (k >= firstLeftOut && k <= lastLeftOut)
                        continue;
                    if (!writer.add(lines[static_cast<std::size_t>(k)]))
                        return kDataWriteError;
                    ++records;
                    if (progress && k % 10 == 0)
                        progress(k, progressText);
                }
                return writer.flush() ? kOk : kDataWriteError;
            });
    }
    result = finishDeckFile(run, std::move(deck), result);
    if (result != kOk)
        return result;
    return run.cancel ? kGenerationCancelled : kOk;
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

// False, with the message in the error text, when the supplied draws SUPPLIED were not read
// for samples of PER_SAMPLE cases out of CASES.
bool suppliedDrawsFit(Document& document, const std::optional<RunState::BootstrapDraws>& supplied,
                      std::int32_t cases, std::int32_t perSample)
{
    if (!supplied || (supplied->cases == cases && supplied->perSample == perSample &&
                      supplied->suppliedCases.size() ==
                          static_cast<std::size_t>(supplied->samples) *
                              static_cast<std::size_t>(std::max(perSample, 0))))
        return true;
    document.errorText.append("The bootstrap draws were read for samples of " +
                              decimal(supplied->perSample) + " of " + decimal(supplied->cases) +
                              " cases, but the run draws " + decimal(perSample) + " of " +
                              decimal(cases) + ".\r\n");
    return false;
}

int bootstrap(Document& document, RunSettings& asked, RunState& run, std::string_view deckPath,
              const DeckProgress& progress, const Project* project)
{
    // Draws supplied for this generation serve it alone, whatever its outcome.
    const std::optional<RunState::BootstrapDraws> supplied =
        std::exchange(run.suppliedDraws, std::nullopt);
    run.bootstrapDraws.reset();
    if (!countsInRange(document, asked, true))
        return kFailed;
    const StoredRecords stored(run);
    RunSettings s = resamplingSettings(asked, true);
    const std::int32_t rawCases = document.rawShape().cases;
    if (!suppliedDrawsFit(document, supplied, rawCases,
                          s.bootstrapCases != 0 ? s.bootstrapCases : rawCases))
        return kFailed;
    const int samples = supplied ? supplied->samples : bootstrapSampleCount(s);
    if (!reserveStore(document, run, "Bootstrap",
                      "Ran out of memory before generating Bootstrap deck " +
                          std::string(deckPath) + "\r\n"))
        return kFailed;
    // Bootstrap decks select no cases, so every raw case is in the full-sample deck.
    if (!enoughFreeSpace(document, deckPath, "bootstrap", samples + 1,
                         s.bootstrapCases != 0 ? s.bootstrapCases : document.rawShape().cases,
                         run.dataLineLength))
        return kFailed;
    const int full = generateFullSampleDeck(document, s, run, deckPath, progress, project);
    if (full != kOk)
        return full;

    // Draws pick raw cases: with a user-supplied data file no records were written.
    const bool userSupplied = (document.kelvoOptions & kUserSuppliedDatFile) != 0;
    const int n = userSupplied ? document.rawShape().cases : run.casesWritten;
    const int perSample = s.bootstrapCases != 0 ? s.bootstrapCases : n;
    if (!suppliedDrawsFit(document, supplied, n, perSample))
        return kFailed;
    std::vector<std::int32_t> counts;
    try {
        counts.resize(static_cast<std::size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    s.appendToPlsDeck = 1;
    CaseSampler sampler(s.randomFunction);
    sampler.reseed();
    const std::uint32_t rememberedSeed = s.randomSeed;
    auto seed = static_cast<std::int32_t>(s.randomSeed);
    if (supplied)
        run.bootstrapDraws = supplied;
    else
        run.bootstrapDraws = RunState::BootstrapDraws{s.randomFunction, seed, n, perSample, samples, {}};

    std::unique_ptr<FileStream> deck = openForSubsamples(document, deckPath);
    if (!deck)
        return kFailed;
    std::string chunk;
    chunk.reserve(kWriteChunk);
    int result = kOk;
    for (int i = 1; i <= samples && !run.cancel && result == kOk; ++i) {
        if (supplied) {
            countSuppliedSample(*run.bootstrapDraws, i, counts);
        } else {
            std::fill(counts.begin(), counts.end(), 0);
            for (int d = 0; d < perSample; ++d)
                ++counts[static_cast<std::size_t>(sampler.draw(seed, n))];
        }
        run.subsample = i;
        const std::string progressText = "Bootstrap subsample " + decimal(i) + ": Case: %d";
        result = writeSubsampleDeck(
            document, s, run, *deck, deckPath, perSample, [&](FileStream& out, int& records) {
                return writeBootstrapSample(document, run.caseLines, s.useNullValues != 0, out,
                                            chunk, counts, perSample, progressText, progress,
                                            records);
            });
    }
    result = finishDeckFile(run, std::move(deck), result);
    // Supplied draws leave the seed where it was: the generator drew nothing.
    asked.randomSeed = s.freezeRandomSeed != 0 || supplied ? rememberedSeed
                                                           : static_cast<std::uint32_t>(seed);
    if (result != kOk)
        return result;
    return run.cancel ? kGenerationCancelled : kOk;
}

}  // namespace

int generateJackknife(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, const DeckProgress& progress,
                      const Project* project)
{
    try {
        return jackknife(document, settings, run, deckPath, progress, project);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

int generateBootstrap(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, const DeckProgress& progress,
                      const Project* project)
{
    try {
        return bootstrap(document, settings, run, deckPath, progress, project);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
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
