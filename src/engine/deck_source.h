// A deck whose text is made while the engine reads it, instead of being read from a file: a
// resampling deck generated one subsample deck at a time, so that it never has to be held
// whole on disk or in memory.
#pragma once

#include <string>

namespace kestrova::engine {

// The engine asks for the next piece whenever it has read every line of the pieces before,
// always on the thread that entered it.
class DeckSource {
public:
    virtual ~DeckSource() = default;
    // Puts the next piece of the deck's text in TEXT, replacing what it held: whole lines,
    // each with its line end. False when there is none left: the deck has ended, or the
    // source stopped before its end (see stopped).
    virtual bool next(std::string& text) = 0;
    // True when the source stopped before the end of the deck (the run was cancelled, or
    // making the text failed): the engine then ends the run as a cancelled one.
    virtual bool stopped() const = 0;
};

}  // namespace kestrova::engine
