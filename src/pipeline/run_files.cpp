/*
 * Derives the names of a run's files from its deck name, either given directly or first obtained
 * from nameForKind for the run's kind.
 */
#include "pipeline/run_files.h"

#include <utility>

#include "deck/file_naming.h"
#include "results/cross_loadings.h"
#include "results/new_listing.h"
#include "results/supplied_values.h"

namespace kestrova {

RunFiles runFilesOfDeck(std::string deck, RunKind kind, bool appendRawFileNames)
{
    RunFiles files;
    files.listing = listingPathFor(deck);
    files.separateData = separateDataPath(deck);
    files.crossLoadings = fileBeside(deck, kCrossLoadingFile);
    // These two follow the listing, not the deck, so files.listing must be set by now.
    files.suppliedValues = fileBeside(files.listing, kSuppliedValuesFile);
    files.newListing = fileBeside(files.listing, kNewListingFile);
    // The raw names are built from the report name, so the report has to be named first.
    if (kind != RunKind::Standard) {
        files.report = resamplingReportPath(files.listing);
        files.raw = rawFileNames(files.report, appendRawFileNames);
    }
    // Moved only here, because the names above are still formed from deck.
    files.deck = std::move(deck);
    return files;
}

RunFiles runFilesFor(const Document& document, RunKind kind, std::string_view workingDirectory,
                     bool appendRawFileNames)
{
    int deckKind = kDeckFileKind;
    if (kind == RunKind::Jackknife)
        deckKind = kJackknifeDeckKind;
    else if (kind == RunKind::Bootstrap)
        deckKind = kBootstrapDeckKind;
    return runFilesOfDeck(nameForKind(document, deckKind, workingDirectory), kind,
                          appendRawFileNames);
}

}  // namespace kestrova
