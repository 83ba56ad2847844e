// Jackknife and bootstrap decks: one deck file holding the full-sample deck followed by one
// appended deck per subsample, each with the full header cards, the file ending with one
// "STOP". The subsample decks are copied from the records kept in memory while the
// full-sample deck is written; the raw data file is read once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "deck/deck_writer.h"
#include "model/document.h"
#include "model/error_text.h"
#include "model/settings_profile.h"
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
// document is not changed. Sets RUN's jackknife group count, 0 with a message in ERRORS when
// the jackknife number is not smaller than the number of cases. RUN's cancel flag is checked
// before every subsample deck. Returns kOk, kGenerationCancelled, kOutOfMemory, kFailed
// (reason appended to ERRORS) or the result of the deck that failed (see generateDeck).
int generateJackknife(Document& document, RunSettings& settings, RunState& run,
                      std::string_view deckPath, ErrorText& errors,
                      const DeckProgress& progress = {}, const Project* project = nullptr);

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
                      std::string_view deckPath, ErrorText& errors,
                      const DeckProgress& progress = {}, const Project* project = nullptr);

enum class ResamplingKind { Jackknife, Bootstrap };

// The largest resampling deck that KeepDeck::Auto writes, in bytes.
inline constexpr std::int64_t kLargestAutoKeptDeck = std::int64_t{1} << 30;

// The bytes of the deck file a generation of KIND with SETTINGS writes, estimated before it
// begins (after prepareDeckGeneration): the header cards and records of the full-sample deck
// and of every subsample deck, with every raw case taken as selected and the data fields as
// wide as OUTPUT_FIELD_WIDTH makes them.
std::int64_t estimatedResamplingDeckBytes(Document& document, const RunSettings& settings,
                                          RunState& run, ResamplingKind kind);

// Whether a generation of KIND with SETTINGS writes its deck DECK_PATH under KEEP: always
// for Yes, never for No; for Auto when the estimated size is below kLargestAutoKeptDeck and
// below half the free space of the deck's directory. A deck whose data go to a separate
// ".DAT" file is always written.
bool keepsResamplingDeck(Document& document, const RunSettings& settings, RunState& run,
                         ResamplingKind kind, std::string_view deckPath, KeepDeck keep);

// A jackknife or bootstrap generation whose decks are made one at a time, as the engine
// reads them, instead of being written to the deck file: nothing is written to the deck
// (nor checked against the free space there), and only one subsample deck is held in memory
// at a time. The text handed out, piece after piece, is byte for byte the deck file
// generateJackknife or generateBootstrap would write with the same settings and run state,
// and the progress reports, the messages (see errors()) and the run state are theirs.
// Data that go to a separate ".DAT" file cannot be streamed: the caller writes such decks.
class StreamedResampling {
public:
    // Begins the generation of KIND for the deck DECK_PATH with SETTINGS, after
    // prepareDeckGeneration succeeded: checks the counts and makes the full-sample deck, so
    // that every failure of the full sample is known before the engine starts. status()
    // then says how it went. Never null.
    static std::unique_ptr<StreamedResampling> start(Document& document,
                                                     const RunSettings& settings, RunState& run,
                                                     ResamplingKind kind,
                                                     std::string_view deckPath,
                                                     const DeckProgress& progress = {},
                                                     const Project* project = nullptr);
    ~StreamedResampling();
    StreamedResampling(const StreamedResampling&) = delete;
    StreamedResampling& operator=(const StreamedResampling&) = delete;

    // Puts the next piece of the deck in TEXT: first the full-sample deck, then one subsample
    // deck per call (generated then; RUN's cancel flag is checked before each), then the
    // closing "STOP" card. False after that, and when the generation stopped: status() then
    // says why. Memory running out stops the generation with kOutOfMemory.
    bool next(std::string& text);
    // Generates the decks not yet handed out without keeping them, so that a run that ended
    // early still gives every progress report and the generation's outcome. True when the
    // generation ended well.
    bool drain();
    // kOk while the generation goes well and after its end; else its result as
    // generateJackknife and generateBootstrap give it (kGenerationCancelled once cancelled).
    int status() const;
    // True once the generation ended or stopped.
    bool ended() const;
    // The full-sample deck (without the "STOP" card the deck file ends with) until next()
    // hands it out; empty after a failed start.
    std::string_view fullSampleDeck() const;
    // The settings the generation moves on (see generateJackknife and generateBootstrap);
    // the random seed has moved on once the generation ended.
    const RunSettings& settings() const;
    // The messages of the generation so far, as generateJackknife and generateBootstrap
    // append them to their ERRORS.
    const ErrorText& errors() const;

private:
    StreamedResampling();
    struct State;
    std::unique_ptr<State> state_;
};

// Draws the samples of a bootstrap generation again, one after another (the supplied
// samples when DRAWS holds them): SAMPLE receives how often each case (index 1..DRAWS.cases;
// index 0 unused) was drawn for that sample.
void replayBootstrapDraws(const RunState::BootstrapDraws& draws,
                          const std::function<void(const std::vector<std::int32_t>&)>& sample);

}  // namespace kestrova
