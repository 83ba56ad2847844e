// Entry and monitor: the engine's entries GOPLS and GOPLS2, the common-area defaults, the
// monitor PLSM that reads command cards and runs modules, the message routine ERROR and
// the progress routines.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/engine.h"
#include "engine/modules.h"

namespace kestrova::engine {


// Results of GOPLS and GOPLS2.
inline constexpr std::int32_t kEntryDone = 0;
// The deck or the listing could not be opened; nothing was run or written.
inline constexpr std::int32_t kEntryFilesNotOpened = -1;
// The listing or the cross loadings could not be written in full (a full disk); the run
// went to its end, but its results are incomplete.
inline constexpr std::int32_t kEntryWriteFailed = -2;
// The listing would be the deck itself (a deck whose extension is ".lst"); nothing was run
// or written.
inline constexpr std::int32_t kEntryListingIsDeck = -3;
// The caller cancelled the run; the incomplete listing was removed.
inline constexpr std::int32_t kEntryCancelled = -4;
// Memory ran out during the run; the files are closed, the listing may be incomplete.
inline constexpr std::int32_t kEntryOutOfMemory = -31999;

// Runs the deck PATH (PATH_LENGTH characters, the last EXTENSION_LENGTH of them after its
// last period) and writes the listing beside it: base name + ".lst". REAL_WORDS,
// INTEGER_WORDS and CHARACTER_WORDS size the three workspace areas; CARD_STYLE 1 selects the
// parameter-card layout of the deck writer, 0 the single-card layout. Progress goes to
// WINDOW (may be null) as message MESSAGE_ID. Returns after the deck's end card with all
// files closed.
std::int32_t GOPLS(ProgressSink* window, std::int32_t pathLength, std::int32_t messageId,
                   std::int32_t realWords, std::int32_t integerWords,
                   std::int32_t characterWords, std::int32_t cardStyle,
                   std::int32_t extensionLength, const char* path,
                   const EngineSetup& setup = {});
// As GOPLS, and records each module run in STATUS: element 1 the runs expected (n),
// element 2 the position of the last filled element (initially 2), then 5 (success) or
// 6 (failure) per run. Nothing is stored past the end of STATUS.
std::int32_t GOPLS2(ProgressSink* window, std::int32_t pathLength, std::int32_t messageId,
                    std::int32_t realWords, std::int32_t integerWords,
                    std::int32_t characterWords, std::int32_t cardStyle,
                    std::span<std::int32_t> status, std::int32_t extensionLength,
                    const char* path, const EngineSetup& setup = {});

// Sets the common area of E to its defaults.
void INITCM(Engine& e);
// The monitor: reads command cards from the card input unit and acts on them until an end
// word. CALL holds the workspace areas and the card style; a STATUS whose element 1 is
// non-zero receives the outcome of every module run.
void PLSM(Engine& e, const ModuleCall& call, std::span<std::int32_t> status);
// Where the monitor stands between two cards: what it does before it reads the next one,
// whether it is skipping unknown words, the workspace size asked for and the areas' first
// free positions. With the common area it decides everything the rest of a deck does.
enum class MonitorStep { SetUp, Cycle, Read };
struct MonitorState {
    MonitorStep step = MonitorStep::SetUp;
    bool scanning = false;
    std::int32_t requested = 0;
    std::int32_t realPosition = 1;
    std::int32_t integerPosition = 1;
    std::int32_t characterPosition = 1;

    friend bool operator==(const MonitorState&, const MonitorState&) = default;
};

// Why runMonitor returned.
enum class MonitorStop {
    EndWord,    // an end word (or the end of the deck inside a comment block)
    DeckEnd,    // no card was left where the monitor reads a command
    PartEnd,    // the part of the deck asked for has been run (see MonitorLimit)
    Cancelled,  // E.cancelled answered true after a module run, or the deck's source stopped
};

// How far runMonitor goes.
enum class MonitorLimit {
    None,       // to the end of the deck
    NextPart,   // to a command read after a module run where the next card opens a comment
                // block ("COMM"): where the next subsample deck of a resampling deck begins
    LinesLeft,  // to a command read with no line left in the card input
};

// The monitor's loop: acts on command cards from the card input unit of E, starting from
// STATE (updated as it goes) with the workspace areas of CALL, until LIMIT or an end word.
// A STATUS whose element 1 is non-zero receives the outcome of every module run. Writes no
// end summary.
MonitorStop runMonitor(Engine& e, MonitorState& state, const ModuleCall& call,
                       std::span<std::int32_t> status, MonitorLimit limit);
// The error summary that ends a monitor run.
void endSummary(Engine& e);

// Writes the message of the pending error number to the listing, counts it and clears it.
void ERROR(Engine& e);

// Progress routines, one message each.
// (0,1): the entry has set its defaults and is about to write the banner.
void RUN1(Engine& e);
// (0,2): a PLSX run has read its parameter card and block sizes.
void RUN2(Engine& e);
// (CYCLE,3): an iteration cycle starts.
void RUN3(Engine& e, std::int32_t cycle);
// (0,4): the main iteration of a dimension has ended.
void RUN4(Engine& e);
// (1,5): a module run succeeded.
void OK(Engine& e);
// (2,6): a module run failed.
void ERR(Engine& e);
// (1,5) and 5 appended to STATUS.
void OK2(Engine& e, std::span<std::int32_t> status);
// (2,6) and 6 appended to STATUS.
void ERR2(Engine& e, std::span<std::int32_t> status);
// Stores SECOND at the next element of STATUS (when it has one) and sends (FIRST, SECOND).
void REPORTDECKSTATUS(Engine& e, std::span<std::int32_t> status, std::int32_t first,
                      std::int32_t second);

}  // namespace kestrova::engine
