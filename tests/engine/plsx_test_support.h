// Helpers of the PLSX tests: a deck run through the engine entry with a fixed clock, its
// listing as lines, and readers of the listing's result sections.
#pragma once

#include <charconv>
#include <iomanip>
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

// Runs DECK_TEXT as a deck file of its own through GOPLS with CARD_STYLE, SETUP (whose
// clock is fixed here) and the three workspace sizes.
inline DeckRun runDeck(const std::string& deckText, std::int32_t cardStyle = 1,
                       EngineSetup setup = {}, std::int32_t realWords = 600000,
                       std::int32_t characterWords = 40000, std::int32_t integerWords = 200000)
{
    ScratchDir dir;
    const std::string deck = dir.file("run.pls");
    writeText(deck, deckText);
    RecordingSink sink;
    setup.clock = fixedTime;
    DeckRun run;
    run.result = GOPLS(&sink, static_cast<std::int32_t>(deck.size()), kEngineProgressMessage,
                       realWords, integerWords, characterWords, cardStyle, 3, deck.data(),
                       setup);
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

namespace kestrova::engine::testing {

// The cards of one PLSX run in the deck writer's layout.
struct DeckSpec {
    std::string title = "Small test model";
    // Card style 1: the block count, case count and missing flag cards and the C card
    // fields (DIM OUT WGH NIT DEC MET JAC JOD); card style 0 puts them on one card.
    std::int32_t cardStyle = 1;
    std::int32_t blocks = -1;  // -1: the number of MV counts
    std::int32_t cases = -1;   // -1: the number of data rows
    std::int32_t missingFlag = 0;
    std::vector<std::int32_t> parameters = {1, 2255, 1, 100, 5, 1, 0, 0};
    std::vector<std::int32_t> mvCounts = {2, 2};
    std::vector<std::int32_t> modes = {0, 0};
    std::vector<std::int32_t> deflation = {1, 1};
    std::vector<std::string> mvNames = {"a1", "a2", "b1", "b2"};
    std::vector<std::string> lvNames = {"A", "B"};
    // Row j: the predictors of LV j.
    std::vector<std::vector<int>> design = {{0, 0}, {1, 0}};
    std::vector<std::vector<double>> data = {
        {1, 2, 2, 1}, {2, 1, 3, 3}, {3, 4, 3, 4}, {4, 3, 5, 4},
        {5, 6, 4, 6}, {6, 5, 7, 5}, {2, 3, 1, 2}, {4, 4, 5, 6},
    };
    // Replaces the data format card when not empty (e.g. "OLD ").
    std::string dataFormat;
};

inline std::string integerCards(const std::vector<std::int32_t>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (std::ostringstream() << std::setw(4) << values[i]).str();
        if (i % 18 == 17 || i + 1 == values.size())
            text += "\n";
    }
    return text;
}

// The deck text of SPEC: one PLSX run and the end card.
inline std::string deckText(const DeckSpec& spec)
{
    std::ostringstream d;
    const auto blocks = spec.blocks >= 0 ? spec.blocks : static_cast<std::int32_t>(spec.mvCounts.size());
    const auto cases = spec.cases >= 0 ? spec.cases : static_cast<std::int32_t>(spec.data.size());
    d << "NCOL    77\nNROW    55\nPLSX\n" << spec.title << "\n";
    if (spec.cardStyle == 1) {
        d << std::setw(8) << blocks << "\n" << std::setw(8) << cases << "\n" << spec.missingFlag << "\n";
    } else {
        d << std::setw(4) << blocks << std::setw(4) << (spec.missingFlag ? -cases : cases);
    }
    for (std::int32_t p : spec.parameters)
        d << std::setw(4) << p;
    d << "\n" << integerCards(spec.mvCounts) << integerCards(spec.modes)
      << integerCards(spec.deflation);
    for (std::size_t i = 0; i < spec.mvNames.size(); ++i) {
        d << std::left << std::setw(8) << spec.mvNames[i] << std::right;
        if (i % 9 == 8 || i + 1 == spec.mvNames.size())
            d << "\n";
    }
    d << " 0 0    (2A4," << spec.design.size() << "F2.0)\n";
    for (std::size_t j = 0; j < spec.design.size(); ++j) {
        d << std::left << std::setw(8) << spec.lvNames[j] << std::right;
        for (int v : spec.design[j])
            d << std::setw(2) << v;
        d << "\n";
    }
    if (!spec.dataFormat.empty())
        d << spec.dataFormat << "\n";
    else
        d << " 0 0    (2A4," << spec.mvNames.size() << "F10.4)\n";
    if (spec.dataFormat.empty()) {
        for (std::size_t c = 0; c < spec.data.size(); ++c) {
            d << "c" << std::left << std::setw(7) << c + 1 << std::right;
            for (double v : spec.data[c])
                d << std::fixed << std::setprecision(4) << std::setw(10) << v;
            d << "\n";
        }
    }
    d << "STOP\n";
    return d.str();
}

// Digits of the date, time and timing lines, which differ from run to run.
inline std::vector<std::string> maskClock(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        for (const std::string_view prefix : {"    YEAR-MONTH-DAY:", "     HOUR:MIN:SECS:",
                                              "0CPU-Time =", " Total ="}) {
            if (!line.starts_with(prefix))
                continue;
            for (std::size_t i = prefix.size(); i < line.size(); ++i)
                if (line[i] >= '0' && line[i] <= '9')
                    line[i] = '#';
        }
    }
    return lines;
}

inline bool hasLine(const std::vector<std::string>& lines, std::string_view line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

}  // namespace kestrova::engine::testing
