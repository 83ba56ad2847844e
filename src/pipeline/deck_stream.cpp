/*
 * Checks a generated deck by its full-sample part, then lets the engine pull the deck piece by
 * piece.
 */
#include "pipeline/deck_stream.h"

#include <string>

namespace kestrova {

DeckCheck checkStreamedDeck(const StreamedResampling& generation)
{
    return checkDeckText(std::string(generation.fullSampleDeck()) + "STOP\r\n");
}

engine::EngineResult runEngineOnStream(StreamedResampling& generation,
                                       engine::EngineRequest request,
                                       const engine::EngineSetup* setup)
{
    GenerationSource source(generation);
    // REQUEST is this function's own copy, so the caller's never points to the local SOURCE.
    request.deckSource = &source;
    return engine::runEngine(request, setup);
}

}  // namespace kestrova
