// Helpers of the PLSX tests: a deck run through the engine entry with a fixed clock, its
// listing as lines, and readers of the listing's result sections.
#pragma once

#include <charconv>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine_test_support.h"

namespace kestrova::engine::testing {

// The outcome of one deck run: the listing lines and the progress messages.
struct DeckRun {
    std::int32_t result = 0;
    std::vector<std::string> lines;
    std::vector<std::pair<std::int32_t, std::int32_t>> messages;
    std::vector<std::string> listing() const { return lines; }
};

// Runs DECK_TEXT as a deck file of its own through GOPLS with CARD_STYLE and SETUP (whose
// clock is fixed here).
inline DeckRun runDeck(const std::string& deckText, std::int32_t cardStyle = 1,
                       EngineSetup setup = {}, std::int32_t realWords = 600000)
{
    ScratchDir dir;
    const std::string deck = dir.file("run.pls");
    writeText(deck, deckText);
    RecordingSink sink;
    setup.clock = fixedTime;
    DeckRun run;
    run.result = GOPLS(&sink, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage,
                       realWords, 200000, 40000, cardStyle, 3, deck.data(), setup);
    run.lines = splitLines(readText(dir.file("run.lst")));
    run.messages = sink.messages;
    return run;
}

// The number in columns FIRST.. (0-based) of LINE, WIDTH wide.
inline double numberAt(const std::string& line, std::size_t first, std::size_t width)
{
    std::string_view field = std::string_view(line).substr(first, width);
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    EXPECT_TRUE(ec == std::errc() && ptr == field.data() + field.size()) << line;
    return value;
}

inline std::string trimmed(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// Index of the first line at or after FROM that begins with PREFIX, or lines.size().
inline std::size_t findLine(const std::vector<std::string>& lines, std::string_view prefix,
                            std::size_t from = 0)
{
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].starts_with(prefix))
            return i;
    return lines.size();
}

// The rows of the section that begins with TITLE: the lines between its header rule and
// its next rule, found from line FROM on.
inline std::vector<std::string> sectionRows(const std::vector<std::string>& lines,
                                            std::string_view title, std::size_t from = 0)
{
    std::vector<std::string> rows;
    std::size_t i = findLine(lines, title, from);
    i = findLine(lines, " ---", i);
    for (++i; i < lines.size() && !lines[i].starts_with(" ---") && !lines[i].starts_with(" ==="); ++i)
        rows.push_back(lines[i]);
    return rows;
}

}  // namespace kestrova::engine::testing
