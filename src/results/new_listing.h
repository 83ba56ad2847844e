// The new listing format: the path coefficients, the inner model and the outer model of
// every deck row of an extraction in compact, column-aligned tables for other programs and
// for comparing runs.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrova {

class Document;
class ResultSet;
class RunInputs;

// The file the extraction writes when NEW_LST_OUTPUT is on, beside the listing it read.
inline constexpr std::string_view kNewListingFile = "newlst.txt";

// The two files in this format differ only in the dash line under the outer model's heading.
enum class NewListingKind {
    Extraction,  // "newlst.txt"
    SecondPath,  // "new_fmt.lst" of the in-memory extraction
};

// Writes the first BLOCKS deck rows of RESULTS (created for DOCUMENT's model) in the new
// listing format to PATH. Returns 0, or kFailed when the file cannot be written in full or
// is one of the files the run reads (INPUTS).
int writeNewListing(const Document& document, const RunInputs& inputs, const ResultSet& results,
                    std::size_t blocks, std::string_view path,
                    NewListingKind kind = NewListingKind::Extraction);

// What an extraction calls after it succeeded: when DOCUMENT's NEW_LST_OUTPUT option is on,
// writes every deck row RESULTS holds to "newlst.txt" in the directory of the listing at
// LISTING_PATH (the directory of the deck that ran). A file that cannot be written is
// skipped; the extraction's result does not change.
void writeNewListingFile(const Document& document, const RunInputs& inputs,
                         const ResultSet& results, std::string_view listingPath);

}  // namespace kestrova
