// The messages a stage collects while it works (deck generation, reading a raw data file or
// a listing), handed to it by its caller, who shows them once: at most 500 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/bounded_text.h"

namespace kestrova {

class ErrorText {
public:
    static constexpr std::size_t kCapacity = 500;

    // Appends as much of MESSAGE as fits; true when all of it fitted.
    bool append(std::string_view message) { return text_.append(message); }
    // Replaces the text by the first 500 characters of MESSAGE.
    void assign(std::string_view message) { text_.assign(message); }
    void clear() { text_.clear(); }
    const std::string& str() const { return text_.str(); }
    bool empty() const { return text_.empty(); }

private:
    BoundedText<kCapacity> text_;
};

}  // namespace kestrova
