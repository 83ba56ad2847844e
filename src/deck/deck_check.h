// The check a deck passes before the engine runs it: after the comment block and the
// module card, the block count and the D cards must give at least one indicator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Result of checkDeck besides kOk and the file stream's open codes.
inline constexpr int kDeckInvalid = 3002;

struct DeckCheck {
    int status = 0;        // kOk, kDeckInvalid, or the code of a failed open
    bool compact = false;  // block count and case count stand on one card
    // The sizes of the first model run, which decide the engine's workspace: its data rows
    // (the missing values row included), the indicators of each block (D cards), its
    // dimensions and its blindfolded block (0 when a card does not say).
    std::int32_t cases = 0;
    std::vector<std::int32_t> indicators;
    std::int32_t dimensions = 0;
    std::int32_t blindfold = 0;
};

// Checks the first model run of the deck DECK_PATH: a "CEND" line, then a "PLSX" line,
// the title card, the block count card (holding the case count too in the compact layout,
// else followed by the case count, missing flag and C cards), and D cards whose indicator
// counts add up to more than 0; and a deck that ends with an end card ("STOP", "FINI", "QUIT",
// "END" or "EXIT"), so that a deck whose generation was cut short is never run.
DeckCheck checkDeck(std::string_view deckPath);
// checkDeck of a deck held in memory: TEXT.
DeckCheck checkDeckText(std::string text);

}  // namespace kestrova
