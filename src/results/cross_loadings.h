// The cross-loadings file: the correlation of every indicator with every construct, as the
// engine hands it over after each dimension of a run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kestrova {

class Document;
class RunInputs;

// The file the cross loadings go to, beside the deck being run.
inline constexpr std::string_view kCrossLoadingFile = "crosslds.txt";

// Rows of the engine's cross-loading table: the value of indicator r on construct k is
// element r + kCrossLoadingRows * k, so neither count can exceed it.
inline constexpr std::size_t kCrossLoadingRows = 100;

// Writes the cross loadings of one engine run. The pipeline makes one for each engine run it
// starts and hands write() to the engine as its cross-loading callback: the first call
// creates the file (replacing the one of an earlier run), later calls of the same run append
// to it. Nothing is written unless the document's OUTPUT_CROSSLOADINGS option is on.
class CrossLoadingFile {
public:
    // The writer for a run of the deck at DECK_PATH for DOCUMENT's model, refusing to replace
    // one of INPUTS; DOCUMENT and INPUTS must outlive it. The file is "crosslds.txt" in the
    // deck's directory.
    CrossLoadingFile(const Document& document, const RunInputs& inputs, std::string_view deckPath);

    // Writes the header and the ROWS by COLUMNS matrix held in TABLE (column stride
    // kCrossLoadingRows). The header names the deck's constructs (ghosts are not in the deck)
    // and each row the deck's indicator of that position. False when the file was not
    // written in full (a full disk), or not at all because it is the deck or another input
    // of the run; a file that cannot be opened is skipped.
    bool write(std::span<const double> table, std::size_t rows, std::size_t columns);

    const std::string& path() const { return path_; }

private:
    const Document& document_;
    const RunInputs& inputs_;
    std::string path_;
    std::string deckPath_;
    bool started_ = false;
};

}  // namespace kestrova
