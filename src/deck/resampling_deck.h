// Jackknife and bootstrap decks: one deck file holding the full-sample deck followed by one
// appended deck per subsample, each with the full header cards, the file ending with one
// "STOP". The subsample decks are copied from the records kept in memory while the
// full-sample deck is written; the raw data file is read once.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "deck/deck_writer.h"
#include "model/document.h"

namespace kestrova {

class Project;

// Result of a generation stopped by the document's cancel flag.
inline constexpr int kGenerationCancelled = -12;

// The most bytes of stored records a generation keeps in memory.
inline constexpr std::int64_t kMaxStoredBytes = std::int64_t{1} << 30;

// Writes the jackknife deck DECK_PATH after prepareDeckGeneration succeeded: the full-sample
// deck, then one subsample deck per group of JACKKNIFE_NUMBER consecutive cases (a setting
// of 0 becomes 1), leaving that group out; the cases after the last full group stay in every
// subsample. Sets the jackknife group count, 0 with a message in the error text when the
// jackknife number is not smaller than the number of cases. The cancel flag is checked
// before every subsample deck. The resampling settings are in force while the decks are
// written and the document's own settings are back afterwards, whatever the result.
// Returns kOk, kGenerationCancelled, kOutOfMemory, kFailed (reason in the error text) or
// the result of the deck that failed (see generateDeck).
int generateJackknife(Document& document, std::string_view deckPath,
                      const DeckProgress& progress = {}, const Project* project = nullptr);

// Writes the bootstrap deck DECK_PATH after prepareDeckGeneration succeeded: the full-sample
// deck, then BOOTSTRAP_DECKS (0: 100) subsample decks of BOOTSTRAP_CASES (0: all) cases
// drawn with replacement by the RANDOM_FUNCTION generator, without case selection. Unless
// FREEZE_RANDOM_SEED is set, RANDOM_SEED keeps the generator's last value so that the next
// generation continues the sequence. Cancellation, settings and results as for
// generateJackknife.
int generateBootstrap(Document& document, std::string_view deckPath,
                      const DeckProgress& progress = {}, const Project* project = nullptr);

// Draws the samples of a bootstrap generation again, one after another: SAMPLE receives how
// often each case (index 1..DRAWS.cases; index 0 unused) was drawn for that sample.
void replayBootstrapDraws(const PipelineState::BootstrapDraws& draws,
                          const std::function<void(const std::vector<std::int32_t>&)>& sample);

}  // namespace kestrova
