// BoundedText: a text field with a fixed maximum length. Assigning a longer text keeps its
// first N characters, so a field never holds more than the files and decks can carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova {

template <std::size_t N>
class BoundedText {
public:
    static constexpr std::size_t capacity = N;

    BoundedText() = default;
    // Holds the first N characters of TEXT.
    BoundedText(std::string_view text) { assign(text); }
    // Replaces the text by the first N characters of TEXT.
    BoundedText& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    // Replaces the text by the first N characters of TEXT.
    void assign(std::string_view text) { text_.assign(text.substr(0, N)); }
    // Appends as much of TEXT as fits; true when all of it fitted.
    bool append(std::string_view text)
    {
        std::size_t room = N - text_.size();
        text_.append(text.substr(0, room));
        return text.size() <= room;
    }
    void clear() { text_.clear(); }

    const std::string& str() const { return text_; }
    std::string_view view() const { return text_; }
    operator std::string_view() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    friend bool operator==(const BoundedText& a, const BoundedText& b)
    {
        return a.text_ == b.text_;
    }
    friend bool operator==(const BoundedText& a, std::string_view b) { return a.text_ == b; }

private:
    std::string text_;
};

}  // namespace kestrova
