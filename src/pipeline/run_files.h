// The names of the files of one run, formed once per command from the names the document
// links (deck/file_naming) and handed to each stage, so that Generate, Run and Extract all
// work on the same files.
#pragma once

#include <string>
#include <string_view>

#include "results/listing_reader.h"
#include "results/result_file_names.h"

namespace kestrova {

class Document;

struct RunFiles {
    // The deck the run generates and the engine reads.
    std::string deck;
    // The engine's listing: the deck's name with the extension ".lst".
    std::string listing;
    // The data file of a deck whose data are written apart from it (or supplied by the user).
    std::string separateData;
    // The cross loadings the engine writes beside the deck ("crosslds.txt").
    std::string crossLoadings;
    // The supplied values read beside the listing ("parameters.sub").
    std::string suppliedValues;
    // The new listing beside the listing ("newlst.txt").
    std::string newListing;
    // A jackknife or bootstrap run's report beside the listing and its raw result files;
    // empty for a standard run.
    std::string report;
    RawFileNames raw;
};

// The files of a run of KIND on the deck DECK: named after it or put beside it. With
// APPEND_RAW_FILENAMES the raw result files are named after the report.
RunFiles runFilesOfDeck(std::string deck, RunKind kind, bool appendRawFileNames);

// The files of a run of KIND of DOCUMENT, its deck named as nameForKind names it
// (WORKING_DIRECTORY standing in for the graph file's directory).
RunFiles runFilesFor(const Document& document, RunKind kind, std::string_view workingDirectory,
                     bool appendRawFileNames);

}  // namespace kestrova
