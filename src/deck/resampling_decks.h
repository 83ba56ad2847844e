// Jackknife and bootstrap decks: one deck file holding the full-sample deck followed by one
// complete deck per subsample, ending with one "STOP".
#pragma once

#include <string_view>

#include "deck/deck_writer.h"

namespace kestrova {

class Document;
class Project;

// Writes the jackknife deck DECK_PATH after prepareDeckGeneration succeeded: the full
// sample, then one deck per group of JACKKNIFE_NUMBER omitted cases; the number of groups
// goes to the document's run settings. Stops before the next subsample when the cancel flag
// is set. Returns kOk, -12 (cancelled), kOutOfMemory, kFailed (reason in the error text) or
// the failing deck's result (see generateDeck).
int generateJackknifeDeck(Document& document, std::string_view deckPath,
                          const DeckProgress& progress = {}, const Project* project = nullptr);

// Writes the bootstrap deck DECK_PATH after prepareDeckGeneration succeeded: the full
// sample, then BOOTSTRAP_DECKS (0: 100) decks of cases drawn with replacement. Results as
// generateJackknifeDeck.
int generateBootstrapDeck(Document& document, std::string_view deckPath,
                          const DeckProgress& progress = {}, const Project* project = nullptr);

}  // namespace kestrova
