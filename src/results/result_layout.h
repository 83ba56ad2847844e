// The model as the results see it: the constructs that took part in the run (ghosts left
// out) with their indicators, and the paths between them, each tied to its columns in the
// result tables.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kestrova {

class Document;

struct ResultLayout {
    struct Block {
        std::string label;                         // the construct's label as in the model
        std::size_t column;                        // construct column of the result tables
        bool formative;                            // inward (formative) indicators
        std::vector<std::size_t> indicatorColumns;  // indicator columns of the result tables
        std::vector<std::string> indicatorNames;    // names from the name table
        int x = 0, y = 0;                          // the construct's place on the diagram
    };
    struct Path {
        std::size_t from;    // block index of the source
        std::size_t to;      // block index of the target
        std::size_t column;  // link column of the result tables
    };
    std::vector<Block> blocks;  // non-ghost constructs in model order
    std::vector<Path> paths;    // links whose ends are both blocks, in link column order

    // Indicators of all blocks; the data of a run hold one column per indicator in this
    // order (the deck's column order).
    std::size_t indicatorCount() const;
    // Block indices of the predictors of block TO, in path order.
    std::vector<std::size_t> predictorsOf(std::size_t to) const;
};

// The layout of DOCUMENT's model.
ResultLayout resultLayoutOf(const Document& document);

}  // namespace kestrova
