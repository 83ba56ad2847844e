// The engine's entry for C++ callers: run one deck file with a set-up (modules, clock, the
// receivers of cross loadings, error counts and estimates, threads, cancellation) and hear
// how it went. This is the only engine header the shell, the applications and the
// pipeline's headers include; the engine's own conventions (1-based arrays, bare result
// codes, the GOPLS and GOPLS2 entries) stay inside the engine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/deck_source.h"
#include "engine/estimates.h"

namespace kestrova::engine {

class Engine;
struct ModuleCall;

// The message number of the engine's progress messages in the application.
inline constexpr std::int32_t kEngineProgressMessage = 1024;

// Receives the engine's progress messages, synchronously, inside the engine's call. The
// pairs (FIRST, SECOND) are those of the progress routines: RUN1 (0,1), RUN2 (0,2),
// RUN3 (cycle,3), RUN4 (0,4), OK/OK2 (1,5), ERR/ERR2 (2,6).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void engineProgress(std::int32_t messageId, std::int32_t first, std::int32_t second) = 0;
};

// The sizes, in words, of the three workspace areas of a run.
struct WorkspaceSizes {
    std::int32_t realWords = 0;
    std::int32_t integerWords = 0;
    std::int32_t characterWords = 0;
};

// How the deck's parameter cards are laid out.
enum class CardStyle {
    SingleCard = 0,      // block and case counts on one card (compact decks)
    ParameterCards = 1,  // the deck writer's parameter-card layout
};

// Which entry's banner heads the listing: GOPLS's or GOPLS2's.
enum class EntryBanner { Main, Second };

// How an entry ended.
enum class EntryOutcome {
    Done,            // the deck was read to its end card; see the deck outcomes
    FilesNotOpened,  // the deck or its listing could not be opened; nothing was run
    ListingIsDeck,   // the listing would be the deck itself; nothing was run or written
    WriteFailed,     // the run went to its end, but the listing or the cross loadings could
                     // not be written in full (a full disk)
    OutOfMemory,     // memory ran out; the files are closed, the listing may be incomplete
    Cancelled,       // the caller cancelled the run; the incomplete listing was removed
};

// How one module run of the deck (one deck of a resampling run) ended.
enum class DeckOutcome { Clean, Failed };

// The date and time of day as the engine reads them for the banner and the timing lines.
struct TimeOfDay {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The local date and time of day of the system clock.
TimeOfDay systemTimeOfDay();

// One dimension's cross-loadings as the PLS module hands them to the application: TABLE
// holds at row a, column c (100 rows, column-major) the correlation of MV a with LV c of
// the dimension; SCORES (NCASES by NBLOCS) and DATA (NCASES by NMVTOT) as the dimension
// used them.
struct CrossLoadings {
    std::span<const double> table;
    std::span<const double> scores;
    std::span<const double> data;
    std::int32_t ncases = 0;
    std::int32_t nmvtot = 0;
    std::int32_t nblocs = 0;
};
// A cross-loading writer returns false when its file could not be written in full.
using CrossLoadingWriter = std::function<bool(const CrossLoadings&)>;

// Receives, after each module run's outcome was reported, the number of errors the run
// reported (ERROR lines and singular predictor correlations).
using ModuleErrorsReport = std::function<void(std::int32_t errors)>;

// A module entry. The modules of an entry are a table so that a caller (a test, or a new
// module) can put its own in the place of a command group.
using Module = std::function<void(Engine& e, const ModuleCall& call)>;
using ModuleTable = std::array<Module, 8>;

// The modules of command-word groups 1 to 8: PLSX, PLSC, PLS3, PLSGEN, PLSCAL, CONVRT,
// TESTMC, MANUAL.
ModuleTable standardModules();

// What an entry runs with besides its arguments: the module of each command group and the
// clock, the application's cross-loading writer, the receivers of each module run's error
// count and of its estimates, the number of threads and the question whether the user cancelled. The defaults
// are the engine's own modules, the system clock, no receivers and one thread.
struct EngineSetup {
    ModuleTable modules = standardModules();
    // With more than one thread the clock and the modules are called from several threads.
    std::function<TimeOfDay()> clock = systemTimeOfDay;
    CrossLoadingWriter crossLoadingWriter;
    ModuleErrorsReport moduleErrors;
    EstimatesReceiver estimates;
    // Threads for the module runs of a deck with several (a resampling deck): 1 runs them
    // one after another, 0 uses every core. The listing, the progress messages and the
    // receivers above get the same, in the same order, whatever the number.
    int threads = 1;
    // Asked after every module run, on the caller's thread; when it answers true the run
    // stops, every thread within one module run, and its listing is removed.
    std::function<bool()> cancelled;
};

struct EngineRequest {
    std::string deckPath;  // the listing is this less its extension, plus ".lst"
    // When set, the deck's text comes from this source instead of the file DECK_PATH, which
    // then only names the listing (and the ".DAT" file); nothing is read from or written to
    // DECK_PATH itself. It must outlive the call.
    DeckSource* deckSource = nullptr;
    WorkspaceSizes workspace;
    CardStyle cardStyle = CardStyle::ParameterCards;
    ProgressSink* progress = nullptr;  // may be null
    std::int32_t messageId = kEngineProgressMessage;
    EntryBanner banner = EntryBanner::Main;
};

struct EngineResult {
    EntryOutcome outcome = EntryOutcome::FilesNotOpened;
    std::vector<DeckOutcome> decks;  // one per module run, in deck order

    // Number of module runs that ended clean.
    int cleanDecks() const;
};

// Runs the deck of REQUEST and writes its listing; progress goes to REQUEST.progress as it
// happens. SETUP (modules, clock, cross-loading writer) defaults to the engine's own.
EngineResult runEngine(const EngineRequest& request, const EngineSetup* setup = nullptr);

}  // namespace kestrova::engine
