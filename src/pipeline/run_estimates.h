// The estimates of the last engine run at full precision, as the engine handed them over,
// deck by deck: every dimension of the full-sample deck, and of each subsample deck of a
// resampling run its one dimension without its scores. They are the source of the results
// export, its bootstrap statistics and its report; the listing stays the source of the
// legacy outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine_entry.h"
#include "results/listing_reader.h"

namespace kestrova {

class Document;
class ResultSet;

class RunEstimates {
public:
    // Forgets every deck; the estimates to come are those of a run of KIND.
    void clear(RunKind kind = RunKind::Standard);
    // The kind of run the estimates belong to.
    RunKind kind() const { return kind_; }
    // Keeps the estimates of the next deck of the run.
    void add(const engine::ModuleEstimates& estimates);

    // Decks handed over so far.
    std::size_t decks() const { return decks_.size(); }
    // The estimates of deck DECK (0 the full sample); DECK must be below decks().
    const engine::ModuleEstimates& deck(std::size_t deck) const { return decks_[deck]; }

private:
    RunKind kind_ = RunKind::Standard;
    std::vector<engine::ModuleEstimates> decks_;
};

// Fills RESULTS for DOCUMENT's model (renumbered as the run's decks were written) with the
// weights, loadings, path coefficients and R-squared of ESTIMATES: deck row 0 the full
// sample's dimension DIMENSION (1-based), then one row per subsample deck whose entry of
// DECK_STATUS is good (5), in deck order. Returns kOk, or kFailed when the estimates do not
// fit the model or the full sample has no such dimension, or kOutOfMemory.
int fillResultSet(const Document& document, const RunEstimates& estimates,
                  const std::vector<std::int32_t>& deckStatus, int dimension, ResultSet& results);

}  // namespace kestrova
