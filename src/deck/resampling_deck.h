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
#include "support/run_state.h"

namespace kestrova {

class Project;

// Result of a generation stopped by the run's cancel flag.
inline constexpr int kGenerationCancelled = -12;

// The most bytes of stored records a generation keeps in memory.
inline constexpr std::int64_t kMaxStoredBytes = std::int64_t{1} << 30;

// Writes the jackknife deck DECK_PATH of the run SETTINGS asks for, after
// prepareDeckGeneration succeeded: the full-sample deck, then one subsample deck per group
// of JACKKNIFE_NUMBER consecutive cases (a setting of 0 becomes 1 in SETTINGS), leaving that
// group out; the cases after the last full group stay in every subsample. The decks are
// written with the resampling settings (one dimension, the resampling output digits); the
// document is not changed. Sets RUN's jackknife group count, 0 with a message in the error
// text when the jackknife number is not smaller than the number of cases. RUN's cancel flag
// is checked before every subsample deck. Returns kOk, kGenerationCancelled, kOutOfMemory,
// kFailed (reason in the error text) or the result of the deck that failed (see
// generateDeck).
int generateJackknife(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, const DeckProgress& progress = {},
                      const Project* project = nullptr);

// Writes the bootstrap deck DECK_PATH after prepareDeckGeneration succeeded: the full-sample
// deck, then BOOTSTRAP_DECKS (0: 100) subsample decks of BOOTSTRAP_CASES (0: all) cases
// drawn with replacement by the RANDOM_FUNCTION generator, without case selection; RUN
// keeps how they were drawn. Unless FREEZE_RANDOM_SEED is set, SETTINGS' RANDOM_SEED keeps
// the generator's last value so that the next generation continues the sequence.
// When RUN holds supplied draws (RunState::suppliedDraws, read for these cases and this
// sample size) they are the samples instead, their number the number of subsample decks,
// and the seed stays where it was; the generation takes them out of suppliedDraws in every
// case.
// Cancellation, settings and results as for generateJackknife.
int generateBootstrap(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, const DeckProgress& progress = {},
                      const Project* project = nullptr);

// Draws the samples of a bootstrap generation again, one after another (the supplied
// samples when DRAWS holds them): SAMPLE receives how often each case (index 1..DRAWS.cases;
// index 0 unused) was drawn for that sample.
void replayBootstrapDraws(const RunState::BootstrapDraws& draws,
                          const std::function<void(const std::vector<std::int32_t>&)>& sample);

}  // namespace kestrova
