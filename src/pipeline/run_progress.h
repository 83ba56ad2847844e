// Progress of a run as the user sees it: the engine's and the deck generator's reports
// become help-line texts, the decks the engine reported on are counted in the run state, and
// pending user-interface events are dispatched so that the processing dialog's
// Cancel stays live while the work goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "engine/engine_entry.h"

namespace kestrova {

class Host;
struct RunState;

// Longest help-line text; a longer text is cut.
inline constexpr std::size_t kHelpLineLength = 80;

// The help-line text of engine phase code PHASE with NUMBER (a cycle number or a result).
std::string engineProgressText(std::int32_t number, std::int32_t phase);

// The help-line text of a deck-generator report: FORMAT (one "%d", "%%" for a percent
// sign) applied to NUMBER, or the internal-error text when there is no format or the
// result is empty.
std::string deckProgressText(std::int32_t number, const char* format);

// Applies a printf-style FORMAT holding "%d" and "%%" to NUMBER; other "%" sequences are
// copied as they stand. Every "%d" receives NUMBER.
std::string formatWithNumber(std::string_view format, std::int32_t number);

// Receives the progress of the run RUN and shows it through HOST.
class RunProgress : public engine::ProgressSink {
public:
    RunProgress(RunState& run, Host& host);

    // An engine report: NUMBER with phase code PHASE. Phases 5 (clean) and 6 (error) are
    // recorded in the deck status array while it exists.
    void engineProgress(std::int32_t messageId, std::int32_t number, std::int32_t phase) override;
    // A deck-generator report: NUMBER under FORMAT (may be null).
    void deckProgress(std::int32_t number, const char* format);

private:
    void show(const std::string& text);

    RunState& run_;
    Host& host_;
};

// Records DECKS, the outcome of each module run an engine entry reported, in RUN: the number
// of decks reported and, while the deck status array exists, each deck's entry (5 clean, 6
// failed) up to the array's end.
void recordDeckOutcomes(RunState& run, const std::vector<engine::DeckOutcome>& decks);

}  // namespace kestrova
