// Running the engine on a jackknife or bootstrap deck that is generated as the engine reads
// it (StreamedResampling), so that the deck file is never written: the engine pulls one
// subsample deck at a time on the caller's thread while its workers estimate the decks read
// before.
#pragma once

#include <string>

#include "deck/deck_check.h"
#include "deck/resampling_deck.h"
#include "engine/engine_entry.h"

namespace kestrova {

// The engine's view of a streamed generation.
class GenerationSource : public engine::DeckSource {
public:
    explicit GenerationSource(StreamedResampling& generation) : generation_(generation) {}
    bool next(std::string& text) override { return generation_.next(text); }
    bool stopped() const override { return generation_.status() != kOk; }

private:
    StreamedResampling& generation_;
};

// The check checkDeck makes of a deck file, made of the deck GENERATION is about to hand out:
// its full-sample deck and the end card every generation ends with. Before the first piece
// is read.
DeckCheck checkStreamedDeck(const StreamedResampling& generation);

// Runs the engine with REQUEST and SETUP on the deck GENERATION makes while the engine reads
// it; REQUEST's deck path names the listing only. Returns the engine's result. A generation
// that stops (cancelled, or failed: see GENERATION.status()) ends the engine's run as a
// cancelled one, which removes the listing.
engine::EngineResult runEngineOnStream(StreamedResampling& generation,
                                       engine::EngineRequest request,
                                       const engine::EngineSetup* setup = nullptr);

}  // namespace kestrova
