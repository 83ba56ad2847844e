// The files linked with a document. All but the log file travel in the graph file.
#pragma once

#include <cstddef>

#include "model/bounded_text.h"

namespace kestrova {

// Longest path of a linked file.
inline constexpr std::size_t kMaxPath = 2048;

struct LinkedFiles {
    BoundedText<kMaxPath> rawData;
    BoundedText<kMaxPath> deck;
    BoundedText<kMaxPath> jackknifeDeck;
    BoundedText<kMaxPath> bootstrapDeck;
    BoundedText<kMaxPath> results;
    BoundedText<kMaxPath> log;

    friend bool operator==(const LinkedFiles&, const LinkedFiles&) = default;
};

}  // namespace kestrova
