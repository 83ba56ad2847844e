// The engine's entry for C++ callers: run one deck file and hear how it went. This is the
// only engine header the shell and the applications include; the engine's own conventions
// (1-based arrays, bare result codes, the GOPLS and GOPLS2 entries) stay inside the engine
// and the pipeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/deck_source.h"

namespace kestrova::engine {

struct EngineSetup;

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
