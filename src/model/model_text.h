// The model text: a path model written as lines of text, one block or one set of inner
// paths per statement, in the style of the lavaan-like syntax of the R PLS packages:
//
//     Image =~ IMAG1 + IMAG2 + IMAG3       # reflective (outward) block
//     Value <~ PERV1 + PERV2               # formative (inward) block
//     Satisfaction ~ Image + Value         # inner paths into Satisfaction
//
// A statement ends at the end of its line unless the line ends with "+", or at a ";".
// "#" starts a comment. Construct labels are bare words or double-quoted text ("\"", "\\"
// and "\n" inside quotes); indicator names are bare words that begin with a letter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class Document;
struct ModelLayout;

// A fault in a text, at LINE and COLUMN (both counted from 1; column in bytes).
struct TextError {
    int line = 0;
    int column = 0;
    std::string message;

    friend bool operator==(const TextError&, const TextError&) = default;
};

// FILE:LINE:COLUMN: MESSAGE, one line per error, each ended by "\n".
std::string formatTextErrors(std::string_view file, const std::vector<TextError>& errors);

// Where a word stands in the model text.
struct TextPlace {
    int line = 0;
    int column = 0;
};

// One construct with its block of indicators.
struct BlockSpec {
    std::string label;
    bool inward = false;  // "<~": formative block
    std::vector<std::string> indicators;
    TextPlace place;                         // of the label in its first block statement
    std::vector<TextPlace> indicatorPlaces;  // one per indicator
};

// An inner path between two blocks, by index.
struct PathSpec {
    int from = 0;
    int to = 0;
};

// A path model as the text states it: blocks in the order of their first statement, paths
// in the order written.
struct ModelSpec {
    std::vector<BlockSpec> blocks;
    std::vector<PathSpec> paths;
};

// The most characters of an indicator name (a graph file keeps 32) and of a label.
inline constexpr std::size_t kMaxIndicatorName = 32;
inline constexpr std::size_t kMaxConstructLabel = 256;

struct ParsedModel {
    ModelSpec model;
    std::vector<TextError> errors;  // in text order; the model is usable only when empty
};

// Reads the model text TEXT. Every fault found is reported, each at its line and column:
// syntax, an empty block, an indicator in two blocks, a construct given as both kinds of
// block, a path to or from a construct no block defines, a path of a construct to itself,
// the same path twice, a path in both directions, names too long. A UTF-8 byte order mark
// at the start is passed over; columns count from after it.
ParsedModel parseModelText(std::string_view text);

// The name of NAMES nearest to NAME when it is close enough to be what was meant (a
// difference of case, or at most two edits on a longer name); nothing otherwise.
std::optional<std::string> nearestName(
    std::string_view name, const std::vector<std::string>& names);

// The model text of MODEL: the blocks in order, then one paths statement per target
// construct in block order, its sources in block order. Lines end with "\n".
std::string writeModelText(const ModelSpec& model);

// The model of DOCUMENT: its constructs, each with its attached indicators, and its links.
// What a model text cannot say (constructs without indicators, unattached indicators, text
// items, positions, settings) is left out; NOTES receives one line per kind left out.
ModelSpec modelOfDocument(const Document& document, std::vector<std::string>* notes = nullptr);

// Adds MODEL to DOCUMENT through the document's operations, each construct and indicator at
// the place LAYOUT gives it. kOk, or kFailed when a list is full.
int addModelToDocument(const ModelSpec& model, const ModelLayout& layout, Document& document);

}  // namespace kestrova
