// Listing reader: reads the estimates that the engine printed into its listing back into a
// result set and into the value slots of the path model. Listing rows and columns are tied
// to the model by position only: the non-ghost constructs in list order, their attached
// indicators in list order; names printed in the listing are never compared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "results/result_set.h"

namespace kestrova {

class Document;
class ErrorText;
class FileStream;
struct RunState;

// Kinds of run whose listing is read.
enum class RunKind : int { Standard = 0, Jackknife = 1, Bootstrap = 2 };

// Status codes of extraction besides kOk, kFailed and kOutOfMemory.
inline constexpr int kDimensionHadError = 4002;  // "0   +++ Error" right after the header
inline constexpr int kDimensionNotFound = 4003;  // no header for the requested dimension

// A resampling listing whose full-sample results cannot be read whole.
inline constexpr int kListingUnreadable = 4004;

// Deck status of a deck that ran clean, and of one that ended in error.
inline constexpr std::int32_t kDeckGood = 5;
inline constexpr std::int32_t kDeckFailed = 6;

// The present bits a reading found, one flag byte per class of value: the construct values
// (first six used), the path coefficients and the indicator values.
struct DeckFlags {
    std::array<std::uint8_t, 8> construct{};
    std::uint8_t link = 0;
    std::array<std::uint8_t, 6> indicator{};
};

// A value the listing printed as asterisks because it did not fit its field: its table
// and column.
struct OverflowedValue {
    TableId table;
    std::size_t column;
};

// Where one deck's results stand in a listing. SUBSAMPLE (0: none) and DIMENSION (0: none)
// are asked for; the reading counts the subsample and dimension header lines it passed.
struct ListingPosition {
    int subsample = 0;
    int dimension = 0;
    int subsamplesSeen = 0;
    int dimensionsSeen = 0;
};

// The listing the engine writes for the deck at DECK_PATH: the path less its extension,
// plus ".lst".
std::string listingPathFor(std::string_view deckPath);

// Reads the results of DIMENSION from the listing at LISTING_PATH into RESULTS and, for a
// standard run of KIND, into DOCUMENT's value slots; a resampling KIND reads every deck that
// RUN's deck status array marks good (dimension 1) into the deck rows, RUN's expected decks
// giving the subsample count, and leaves the display bits clear. A value the listing
// printed as asterisks is not shown, and a warning appended to WARNINGS says which. The
// tables stay filled until the next extraction or RESULTS.releaseTables(). Returns 0,
// kFailed, kOutOfMemory, kDimensionHadError or kDimensionNotFound.
int extractResults(Document& document, const RunState& run, ResultSet& results, RunKind kind,
                   std::string_view listingPath, int dimension, ErrorText& warnings);
// As above, reading the open LISTING from its current position.
int extractResults(Document& document, const RunState& run, ResultSet& results, RunKind kind,
                   FileStream& listing, int dimension, ErrorText& warnings);

// Reads one deck's results from LISTING into deck row ROW of RESULTS, positioning first on
// POSITION's subsample and dimension; FLAGS (may be null) receives the present bits.
// DOCUMENT must be renumbered and RESULTS created for it. Fields are read by the columns
// the engine prints them in; a value printed as asterisks is stored as 0 and named in
// OVERFLOWED (may be null). Returns 0, kFailed, kDimensionHadError or kDimensionNotFound;
// values of a section are stored only when the whole section was read.
int readDeckResults(FileStream& listing, const Document& document, ResultSet& results,
                    std::size_t row, ListingPosition& position, DeckFlags* flags,
                    std::vector<OverflowedValue>* overflowed = nullptr);

// Reads every deck of a resampling LISTING whose entry in DECK_STATUS is good into the deck
// rows of RESULTS: the full sample into row 0, each good subsample deck into the next row,
// counting the bad ones in RESULTS.skipped. A good subsample deck whose results cannot all
// be read is left out (listed in RESULTS.unreadableDecks, its row taken by the next deck and
// the good subsample count lowered). Returns kOk, kListingUnreadable when the full sample
// cannot be read whole, or kFailed when the listing cannot be read again.
int readAllDecks(FileStream& listing, const Document& document,
                 const std::vector<std::int32_t>& deckStatus, ResultSet& results);

}  // namespace kestrova
