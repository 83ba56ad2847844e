// The state of one run of the analysis pipeline: what deck generation counted and wrote, the
// outcome of each deck the engine ran, and the files the stage in progress reads. Whoever
// drives the pipeline for a document owns one (the pipeline's run context); deck generation
// and the result writers are handed it. The document never holds it, so two runs never see
// each other's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/file_identity.h"

namespace kestrova {

struct RunState {
    bool cancel = false;                 // set by the processing dialog
    std::int32_t subsample = 0;          // current subsample number, 0 for the full sample
    std::optional<std::int64_t> appendPosition;  // where the next deck of a generation starts
    bool compactCards = false;           // the deck holds block and case counts on one card
    std::int32_t casesWritten = 0;
    std::int32_t blocksWritten = 0;
    std::int32_t totalLinks = 0;
    std::int32_t totalIndicators = 0;    // attached indicators
    std::int32_t dataLineLength = 0;     // OUTPUT_FIELD_WIDTH times indicators, plus 10
    // Width of the data fields of this generation's decks: OUTPUT_FIELD_WIDTH, or more when
    // a raw value needs more columns (0 before the full-sample deck is written).
    std::int32_t dataFieldWidth = 0;
    // Decimals of those data fields: DECIMAL_PRECISION, or more when a raw value holds more
    // (0 before the full-sample deck is written).
    std::int32_t dataDecimals = 0;
    // What the full-sample deck's generation warns of, one line each (CR LF): indicators
    // whose values do not vary, the first raw value the data fields could not hold exactly
    // (naming its case and variable) and how many were rounded; empty when nothing was.
    std::string dataWarnings;
    std::vector<std::int32_t> columnMap;  // raw column of each deck column
    std::vector<std::string> caseLines;   // stored records: 0 the missing values, k case k
    // Whether the last jackknife or bootstrap generation wrote its deck file; false when its
    // decks went straight to the engine (KEEP_RESAMPLING_DECK).
    bool deckKept = true;
    // Subsample decks of the last jackknife generation (0 when none could be formed).
    std::int32_t jackknifeGroups = 0;
    std::int32_t decksExpected = 0;       // subsample decks of the run (0 for a standard run)
    std::vector<std::int32_t> deckStatus;  // per deck: 5 ran clean, 6 ended in error
    std::int32_t decksReported = 0;       // decks the engine reported on so far
    std::int32_t goodDecks = 0;
    // The deck outcomes of the last engine run, kept after the status array is released so
    // that a separate Extract can read a resampling listing; KEPT_DECK_KIND is the deck kind
    // (file naming) of that run, -1 before any.
    std::vector<std::int32_t> keptDeckStatus;
    int keptDeckKind = -1;
    // The errors the engine reported in the full-sample deck of the last engine run although
    // it ran to its end (its estimates were kept but may be wrong); 0 for a clean run.
    std::int32_t fullSampleEngineErrors = 0;
    // The files the stage in progress reads; every writer refuses to replace one of them.
    RunInputs inputs;
    // How the last bootstrap generation drew its samples, so that they can be drawn again.
    struct BootstrapDraws {
        std::int32_t randomFunction = 0;  // RANDOM_FUNCTION
        std::int32_t firstSeed = 0;       // the seed the first draw started from
        std::int32_t cases = 0;           // cases drawn from
        std::int32_t perSample = 0;       // cases per sample
        std::int32_t samples = 0;
        // The 1-based case numbers of every sample, sample after sample, when the samples
        // came from a draws file (BOOTSTRAP_DRAWS_FILE); empty when the generator drew them.
        std::vector<std::int32_t> suppliedCases;
    };
    std::optional<BootstrapDraws> bootstrapDraws;
    // The samples the next bootstrap generation takes instead of drawing its own (read from
    // a draws file); the generation moves them into bootstrapDraws.
    std::optional<BootstrapDraws> suppliedDraws;
};

}  // namespace kestrova
