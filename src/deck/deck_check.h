// The check a deck passes before the engine runs it: after the comment block and the
// module card, the block count and the D cards must give at least one indicator.
#pragma once

#include <string_view>

namespace kestrova {

// Result of checkDeck besides kOk and the file stream's open codes.
inline constexpr int kDeckInvalid = 3002;

struct DeckCheck {
    int status;    // kOk, kDeckInvalid, or the code of a failed open
    bool compact;  // block count and case count stand on one card
};

// Checks the first model run of the deck DECK_PATH: a "CEND" line, then a "PLSX" line,
// the title card, the block count card (holding the case count too in the compact layout,
// else followed by the case count, missing flag and C cards), and D cards whose indicator
// counts add up to more than 0; and a deck that ends with an end card ("STOP", "FINI", "QUIT",
// "END" or "EXIT"), so that a deck whose generation was cut short is never run.
DeckCheck checkDeck(std::string_view deckPath);

}  // namespace kestrova
