#include "results/listing_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>
#include <vector>

#include "model/document.h"
#include "model/elements.h"
#include "model/error_text.h"
#include "support/file_stream.h"
#include "support/internal_error.h"
#include "support/path_names.h"
#include "support/run_state.h"

namespace kestrova {
namespace {

// Longest line the reader keeps; the rest of a longer line is skipped.
constexpr std::size_t kMaxLine = 2048;

constexpr std::string_view kSubsampleLine = " Subsample: ";
constexpr std::string_view kDimensionHeader = "0Dimension No.";
constexpr std::string_view kCountedDimensionHeader = "0Dimension No. ";
constexpr std::string_view kErrorLine = "0   +++ Error";
constexpr std::string_view kPathTitle = "0B  .. Path coefficients";
constexpr std::string_view kInnerTitle = "0Inner Model";
constexpr std::string_view kOuterTitle = "0Outer Model";
constexpr std::string_view kModuleStatus = "0        ==KSTW";

constexpr std::size_t kRowLabelWidth = 9;  // carriage control and the 8-character name
constexpr std::size_t kValuesPerRow = 6;

bool startsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The listing's lines, read one after another. Once a section search meets the end of the
// file, the next dimension header or the end of the module run, every later section search
// of the same deck fails, so that one deck's missing section is never taken from the next
// dimension or the next deck.
class ListingLines {
public:
    explicit ListingLines(FileStream& stream) : stream_(stream) {}

    // Reads the next line into LINE without its line end; false at the end of the file.
    bool next(std::string& line)
    {
        const int status = stream_.readLine(line, kMaxLine);
        if (status == sio::kEndOfFileLine && line.empty())
            return false;
        if (status != sio::kOk && status != sio::kEndOfFileLine && status != sio::kLineTooLong)
            return false;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return true;
    }

    // Skips COUNT lines; false when the file ends first.
    bool skip(int count)
    {
        std::string line;
        for (int i = 0; i < count; ++i)
            if (!next(line))
                return false;
        return true;
    }

    // Reads up to and including the line that begins with TITLE; false when the deck's
    // results end first.
    bool findSection(std::string_view title)
    {
        std::string line;
        while (!sectionsEnded_ && next(line)) {
            if (startsWith(line, title))
                return true;
            if (startsWith(line, kDimensionHeader) || startsWith(line, kModuleStatus))
                sectionsEnded_ = true;
        }
        sectionsEnded_ = true;
        return false;
    }

private:
    FileStream& stream_;
    bool sectionsEnded_ = false;
};

// Reads one number of the listing's fixed-point form: an optional minus sign, digits, and
// an optional point with digits (the number may begin with the point). False for anything
// else, so that an overflowed field ("****") or garbage never becomes a value.
bool parseNumber(std::string_view text, double& value)
{
    std::size_t digits = 0, points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else if (!(c == '-' && i == 0))
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return ec == std::errc() && ptr == end;
}

// How one fixed-width field of a listing row read.
enum class Field { Read, Overflowed, Unreadable };

// Reads the field of LINE at columns [START, START + WIDTH): blanks around a fixed-point
// number, or a field of asterisks (a value too wide for it). A field that lies beyond the
// end of the line, is blank or holds anything else is unreadable.
Field readField(std::string_view line, std::size_t start, std::size_t width, double& value)
{
    if (start >= line.size())
        return Field::Unreadable;
    std::string_view text = line.substr(start, width);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.find_first_not_of('*') == std::string_view::npos)
        return Field::Overflowed;
    return parseNumber(text, value) ? Field::Read : Field::Unreadable;
}

// Reads OUT.size() values from LINE, field k at columns FIRST + (k > 0 ? FIRST_WIDTH +
// (k - 1) * WIDTH : 0) of FIRST_WIDTH or WIDTH columns, the layout the engine prints its rows
// in. An overflowed field becomes a quiet NaN and its index goes into OVERFLOWED. False when
// a field is unreadable.
bool readRow(std::string_view line, std::size_t first, std::size_t firstWidth,
             std::size_t width, std::span<double> out, std::vector<std::size_t>& overflowed)
{
    std::size_t start = first;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const std::size_t w = k == 0 ? firstWidth : width;
        switch (readField(line, start, w, out[k])) {
        case Field::Read:
            break;
        case Field::Overflowed:
            out[k] = std::numeric_limits<double>::quiet_NaN();
            overflowed.push_back(k);
            break;
        case Field::Unreadable:
            return false;
        }
        start += w;
    }
    return true;
}

// "0Dimension No." followed by DIMENSION right-aligned in three columns (three asterisks
// when it does not fit), as the engine writes its dimension headers.
std::string dimensionHeader(int dimension)
{
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, dimension);
    std::string_view number(digits, static_cast<std::size_t>(end - digits));
    std::string header(kDimensionHeader);
    if (ec != std::errc() || number.size() > 3)
        return header + "***";
    header.append(3 - number.size(), ' ');
    header += number;
    return header;
}

// True when LINE is the echo of the comment line of subsample SUBSAMPLE.
bool isSubsampleLine(std::string_view line, int subsample)
{
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, subsample);
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    const std::string_view rest = line.substr(kSubsampleLine.size());
    return ec == std::errc() && startsWith(rest, number) &&
           (rest.size() == number.size() || !isDigit(rest[number.size()]));
}

// A link of the model with its table column and the listing positions of its ends (-1 when
// an end is a ghost construct or no construct at all).
struct LinkPlace {
    std::size_t column;
    int source;
    int target;
};

// The non-ghost constructs in model order, which are the listing's blocks, with the
// columns of their values in the result tables.
struct ListingLayout {
    struct Block {
        const Construct* construct;
        std::size_t column;           // construct column: its index in the model
        std::size_t firstIndicator;   // indicator column of its first attached indicator
    };
    std::vector<Block> blocks;
    std::vector<LinkPlace> links;
    std::size_t indicators = 0;
};

ListingLayout layoutOf(const Document& document)
{
    ListingLayout layout;
    std::vector<int> listingIndex;
    std::size_t column = 0;
    for (const Construct& c : document.constructs()) {
        listingIndex.push_back(c.ghost ? -1 : static_cast<int>(layout.blocks.size()));
        if (!c.ghost)
            layout.blocks.push_back({&c, column, layout.indicators});
        layout.indicators += c.indicators.count();
        ++column;
    }
    auto listingPlace = [&](std::int64_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < listingIndex.size()
                   ? listingIndex[static_cast<std::size_t>(index)]
                   : -1;
    };
    std::size_t linkColumn = 0, source = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links)
            layout.links.push_back({linkColumn++, listingPlace(static_cast<std::int64_t>(source)),
                                    listingPlace(link.target)});
        ++source;
    }
    return layout;
}

// Columns of the printed rows: a path-matrix row holds its label and two blanks, then one
// F10.3 field per column; an inner- or outer-model row its label, then F12.4 and 5F10.4.
constexpr std::size_t kPathFirstColumn = 11;
constexpr std::size_t kPathFieldWidth = 10;
constexpr std::size_t kModelFirstWidth = 12;
constexpr std::size_t kModelFieldWidth = 10;

// The number of columns of a block of the matrix printer, from its rule line: a blank, then
// ten "=" per column and ten more. Zero for any other line.
std::size_t printedColumns(std::string_view rule)
{
    if (rule.size() < 21 || rule[0] != ' ' ||
        rule.substr(1).find_first_not_of('=') != std::string_view::npos || (rule.size() - 1) % 10 != 0)
        return 0;
    return (rule.size() - 1) / 10 - 1;
}

// Reads the path-coefficient matrix, printed in column blocks as wide as the listing's line
// width allows, and stores each link's coefficient (row: its target, column: its source)
// into ROW. A coefficient printed as asterisks goes into OVERFLOWED and stays 0.
int readPathCoefficients(ListingLines& lines, const ListingLayout& layout, std::span<double> row,
                         std::vector<OverflowedValue>& overflowed)
{
    const std::size_t count = layout.blocks.size();
    std::vector<double> matrix(count * count);
    std::vector<bool> unavailable(count * count);
    std::string line;
    std::vector<std::size_t> fields;
    for (std::size_t first = 0; first < count;) {
        if (!lines.findSection(kPathTitle) || !lines.next(line))
            return kFailed;
        const std::size_t width = printedColumns(line);
        if (width == 0 || width > count - first || !lines.skip(2))
            return kFailed;
        for (std::size_t r = 0; r < count; ++r) {
            const auto numbers = std::span<double>(matrix).subspan(r * count + first, width);
            fields.clear();
            if (!lines.next(line) ||
                !readRow(line, kPathFirstColumn, kPathFieldWidth, kPathFieldWidth, numbers, fields))
                return kFailed;
            for (std::size_t k : fields)
                unavailable[r * count + first + k] = true;
        }
        first += width;
    }
    for (const LinkPlace& link : layout.links) {
        if (link.source < 0 || link.target < 0)
            continue;
        const std::size_t at =
            static_cast<std::size_t>(link.target) * count + static_cast<std::size_t>(link.source);
        if (unavailable[at]) {
            row[link.column] = 0.0;
            overflowed.push_back({TableId::PathCoefficients, link.column});
        } else {
            row[link.column] = matrix[at];
        }
    }
    return kOk;
}

// Reads the rows of COLUMNS.size() objects with six values each into VALUES, noting the
// overflowed ones (stored as 0) in OVERFLOWED with the tables of TABLE_OF; false when a row
// cannot be read.
bool readModelRow(ListingLines& lines, std::span<double> values, std::size_t column,
                  TableId (*tableOf)(std::size_t), std::vector<OverflowedValue>& overflowed)
{
    std::string line;
    std::vector<std::size_t> fields;
    if (!lines.next(line) ||
        !readRow(line, kRowLabelWidth, kModelFirstWidth, kModelFieldWidth, values, fields))
        return false;
    for (std::size_t v : fields) {
        values[v] = 0.0;
        overflowed.push_back({tableOf(v), column});
    }
    return true;
}

// Reads the inner model, one row of six construct values per block; stores them into deck
// row ROW of the construct tables only when every block was read.
bool readInnerModel(ListingLines& lines, const ListingLayout& layout, ResultSet& results,
                    std::size_t row, std::vector<OverflowedValue>& overflowed)
{
    if (!lines.findSection(kInnerTitle) || !lines.skip(3))
        return false;
    std::vector<double> values(layout.blocks.size() * kValuesPerRow);
    std::vector<OverflowedValue> found;
    for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
        const auto numbers = std::span<double>(values).subspan(b * kValuesPerRow, kValuesPerRow);
        if (!readModelRow(lines, numbers, layout.blocks[b].column, constructTable, found))
            return false;
    }
    for (std::size_t b = 0; b < layout.blocks.size(); ++b)
        for (std::size_t v = 0; v < kValuesPerRow; ++v)
            results.table(constructTable(v)).deckRow(row)[layout.blocks[b].column] =
                values[b * kValuesPerRow + v];
    overflowed.insert(overflowed.end(), found.begin(), found.end());
    return true;
}

// Reads the outer model, a name line and one row of six values per attached indicator for
// each block; stores them into deck row ROW of the indicator tables only when all were read.
bool readOuterModel(ListingLines& lines, const ListingLayout& layout, ResultSet& results,
                    std::size_t row, std::vector<OverflowedValue>& overflowed)
{
    if (!lines.findSection(kOuterTitle) || !lines.skip(2))
        return false;
    std::vector<double> values(layout.indicators * kValuesPerRow);
    std::vector<OverflowedValue> found;
    for (const ListingLayout::Block& block : layout.blocks) {
        if (!lines.skip(2))
            return false;
        const std::size_t count = block.construct->indicators.count();
        for (std::size_t k = block.firstIndicator; k < block.firstIndicator + count; ++k) {
            const auto numbers =
                std::span<double>(values).subspan(k * kValuesPerRow, kValuesPerRow);
            if (!readModelRow(lines, numbers, k, indicatorTable, found))
                return false;
        }
    }
    for (const ListingLayout::Block& block : layout.blocks) {
        const std::size_t count = block.construct->indicators.count();
        for (std::size_t k = block.firstIndicator; k < block.firstIndicator + count; ++k)
            for (std::size_t v = 0; v < kValuesPerRow; ++v)
                results.table(indicatorTable(v)).deckRow(row)[k] = values[k * kValuesPerRow + v];
    }
    overflowed.insert(overflowed.end(), found.begin(), found.end());
    return true;
}

// True when RESULTS has deck row ROW and the columns of DOCUMENT's model.
bool fitsModel(const ResultSet& results, const ListingLayout& layout, const Document& document,
               std::size_t row)
{
    return row < results.table(TableId::Weights).deckRows() &&
           results.table(TableId::Weights).columns() == layout.indicators &&
           results.table(TableId::PathCoefficients).columns() == layout.links.size() &&
           results.table(TableId::ConstructMeans).columns() ==
               static_cast<std::size_t>(document.constructCount());
}

// Copies deck row 0 with the present bits of FLAGS into the model's value slots. Ghost
// constructs, their indicators and the links that touch them were not in the deck: they
// get zero values without present bits.
void copyRowZero(Document& document, const ResultSet& results, const DeckFlags& flags,
                 const std::vector<OverflowedValue>& overflowed)
{
    auto available = [&overflowed](TableId id, std::size_t column) {
        return std::none_of(overflowed.begin(), overflowed.end(), [&](const OverflowedValue& o) {
            return o.table == id && o.column == column;
        });
    };
    constexpr auto kClearPresent = static_cast<std::uint8_t>(~kValuePresent);
    auto value = [&](TableId id, std::size_t column) {
        return results.table(id).deckRow(0)[column];
    };
    const ListingLayout layout = layoutOf(document);
    std::size_t column = 0, indicatorColumn = 0;
    for (Construct& c : document.constructs()) {
        c.valueFlags = c.ghost ? std::array<std::uint8_t, 8>{} : flags.construct;
        for (std::size_t v = 0; v < c.values.size(); ++v) {
            c.values[v] = value(constructTable(v), column);
            if (!available(constructTable(v), column))
                c.valueFlags[v] &= kClearPresent;
        }
        for (Indicator& indicator : c.indicators) {
            indicator.valueFlags = c.ghost ? std::array<std::uint8_t, 6>{} : flags.indicator;
            for (std::size_t v = 0; v < indicator.values.size(); ++v) {
                indicator.values[v] = value(indicatorTable(v), indicatorColumn);
                if (!available(indicatorTable(v), indicatorColumn))
                    indicator.valueFlags[v] &= kClearPresent;
            }
            ++indicatorColumn;
        }
        ++column;
    }
    std::size_t linkColumn = 0;
    for (Construct& c : document.constructs())
        for (ConstructLink& link : c.links) {
            const LinkPlace& place = layout.links[linkColumn];
            link.valueFlag = place.source >= 0 && place.target >= 0 ? flags.link : 0;
            if (!available(TableId::PathCoefficients, linkColumn))
                link.valueFlag &= kClearPresent;
            link.pathCoefficient = value(TableId::PathCoefficients, linkColumn);
            ++linkColumn;
        }
    document.valuesWritten();
}

// What OVERFLOWED names, for the user: the value and its construct, indicator or link.
std::string describe(const Document& document, const OverflowedValue& overflowed)
{
    static constexpr std::array<const char*, kObjectValues> kIndicatorValues{
        "weight", "loading", "location", "residual variance", "communality", "redundancy"};
    static constexpr std::array<const char*, kObjectValues> kConstructValues{
        "mean", "location", "R-squared", "average residual variance", "average communality",
        "average redundancy"};
    const auto table = static_cast<std::size_t>(overflowed.table);
    std::size_t column = 0, linkColumn = 0;
    for (const Construct& c : document.constructs()) {
        if (overflowed.table == TableId::PathCoefficients) {
            for (const ConstructLink& link : c.links) {
                const Construct* target = document.constructAt(link.target);
                if (linkColumn++ == overflowed.column)
                    return "path coefficient from <" + c.label.str() + "> to <" +
                           (target != nullptr ? target->label.str() : std::string()) + ">";
            }
        } else if (table >= static_cast<std::size_t>(TableId::ConstructMeans)) {
            if (column == overflowed.column)
                return std::string(kConstructValues[table - static_cast<std::size_t>(
                                                                TableId::ConstructMeans)]) +
                       " of construct <" + c.label.str() + ">";
            ++column;
        } else {
            for (const Indicator& indicator : c.indicators) {
                if (column++ != overflowed.column)
                    continue;
                const IndicatorName* name = document.nameOf(indicator);
                return std::string(kIndicatorValues[table - static_cast<std::size_t>(
                                                                TableId::Weights)]) +
                       " of indicator <" + (name != nullptr ? name->name.str() : std::string()) +
                       "> of construct <" + c.label.str() + ">";
            }
        }
    }
    return "a value";
}

// Good subsample decks in RUN's deck status array.
std::size_t goodSubsampleDecks(const RunState& run)
{
    const std::vector<std::int32_t>& status = run.deckStatus;
    const auto expected = static_cast<std::size_t>(std::max(run.decksExpected, 0));
    const std::size_t last = std::min(status.size(), expected + 1);
    std::size_t good = 0;
    for (std::size_t i = 1; i < last; ++i)
        good += status[i] == kDeckGood ? 1 : 0;
    return good;
}

bool modelIsEmpty(const Document& document)
{
    return document.constructCount() == 0 || document.totalAttachedIndicators() == 0;
}

}  // namespace

std::string listingPathFor(std::string_view deckPath)
{
    return replaceExtension(deckPath, ".lst");
}

int readDeckResults(FileStream& listing, const Document& document, ResultSet& results,
                    std::size_t row, ListingPosition& position, DeckFlags* flags,
                    std::vector<OverflowedValue>* overflowed)
{
    std::vector<OverflowedValue> unused;
    std::vector<OverflowedValue>& found = overflowed != nullptr ? *overflowed : unused;
    found.clear();
    constexpr auto kClearPresent = static_cast<std::uint8_t>(~kValuePresent);
    if (flags != nullptr) {
        for (std::uint8_t& f : flags->construct)
            f &= kClearPresent;
        for (std::uint8_t& f : flags->indicator)
            f &= kClearPresent;
        flags->link &= kClearPresent;
    }
    const ListingLayout layout = layoutOf(document);
    if (!fitsModel(results, layout, document, row))
        return kFailed;

    ListingLines lines(listing);
    std::string line;
    position.subsamplesSeen = 0;
    position.dimensionsSeen = 0;
    if (position.subsample != 0) {
        for (;;) {
            if (!lines.next(line))
                return kFailed;
            if (startsWith(line, kSubsampleLine)) {
                ++position.subsamplesSeen;
                if (isSubsampleLine(line, position.subsample))
                    break;
            }
        }
    }
    if (position.dimension != 0) {
        const std::string header = dimensionHeader(position.dimension);
        for (;;) {
            if (!lines.next(line) || startsWith(line, kModuleStatus))
                return kDimensionNotFound;
            if (startsWith(line, kCountedDimensionHeader))
                ++position.dimensionsSeen;
            if (startsWith(line, header))
                break;
        }
        if (lines.next(line) && startsWith(line, kErrorLine))
            return kDimensionHadError;
    }

    const int status = readPathCoefficients(
        lines, layout, results.table(TableId::PathCoefficients).deckRow(row), found);
    if (status != kOk)
        return status;
    const bool inner = readInnerModel(lines, layout, results, row, found);
    const bool outer = readOuterModel(lines, layout, results, row, found);
    if (flags != nullptr) {
        flags->link |= kValuePresent;
        for (std::size_t v = 0; inner && v < kValuesPerRow; ++v)
            flags->construct[v] |= kValuePresent;
        for (std::size_t v = 0; outer && v < kValuesPerRow; ++v)
            flags->indicator[v] |= kValuePresent;
    }
    return kOk;
}

int readAllDecks(FileStream& listing, const Document& document,
                 const std::vector<std::int32_t>& status, ResultSet& results)
{
    auto good = [&](std::size_t deck) {
        return deck < status.size() && status[deck] == kDeckGood;
    };
    results.skipped = 0;
    results.unreadableDecks.clear();
    std::vector<OverflowedValue> overflowed;
    for (std::size_t deck = 0; deck <= results.subsamples; ++deck) {
        // A bad full-sample deck leaves row 0 empty; the subsample rows keep their places.
        if (deck > 0 && !good(deck)) {
            ++results.skipped;
            continue;
        }
        if (!good(deck))
            continue;
        const std::size_t row = deck - static_cast<std::size_t>(results.skipped);
        if (row >= results.table(TableId::Weights).deckRows()) {
            KESTROVA_INTERNAL_ERROR(document.host(), "PLS - Internal Error (rs1)");
            return kOk;
        }
        ListingPosition position;
        position.subsample = static_cast<int>(deck);
        position.dimension = 1;
        DeckFlags flags;
        const int read = readDeckResults(listing, document, results, row, position, &flags,
                                         &overflowed);
        const bool whole = read == kOk && overflowed.empty() &&
                           (flags.construct[0] & kValuePresent) != 0 &&
                           (flags.indicator[0] & kValuePresent) != 0;
        if (whole)
            continue;
        // The statistics need every estimate of a deck: one the listing does not give
        // leaves the deck out, and the full sample cannot be left out.
        if (deck == 0)
            return kListingUnreadable;
        // The next deck takes this deck's row; the rows left over at the end are dropped.
        results.unreadableDecks.push_back(deck);
        ++results.skipped;
        // A failed search may have read past the next deck's subsample line.
        if (read != kOk && listing.seek(0, SeekOrigin::Start) != sio::kOk)
            return kFailed;
    }
    results.dropSubsampleRows(results.unreadableDecks.size());
    return kOk;
}

int extractResults(Document& document, const RunState& run, ResultSet& results, RunKind kind,
                   std::string_view listingPath, int dimension, ErrorText& warnings)
{
    if (modelIsEmpty(document))
        return kOk;
    FileStream::Opened opened = FileStream::open(listingPath, OpenMode::Read);
    if (opened.stream == nullptr)
        return kFailed;
    return extractResults(document, run, results, kind, *opened.stream, dimension, warnings);
}

int extractResults(Document& document, const RunState& run, ResultSet& results, RunKind kind,
                   FileStream& listing, int dimension, ErrorText& warnings)
{
    if (modelIsEmpty(document))
        return kOk;
    document.renumber();
    const bool standard = kind == RunKind::Standard;
    const std::size_t subsamples =
        standard ? 0 : static_cast<std::size_t>(std::max(run.decksExpected, 0));
    const std::size_t good = standard ? 0 : goodSubsampleDecks(run);
    const int created = results.create(static_cast<std::size_t>(document.constructCount()),
                                       static_cast<std::size_t>(document.totalAttachedIndicators()),
                                       static_cast<std::size_t>(document.totalLinks()), good,
                                       subsamples);
    if (created != kOk)
        return created;
    document.setDisplayBits(ValueClass::All, false);
    if (!standard)
        return readAllDecks(listing, document, run.deckStatus, results);
    DeckFlags flags;
    ListingPosition position;
    position.dimension = dimension;
    std::vector<OverflowedValue> overflowed;
    const int status = readDeckResults(listing, document, results, 0, position, &flags,
                                       &overflowed);
    if (status != kOk) {
        results.releaseTables();
        return status;
    }
    copyRowZero(document, results, flags, overflowed);
    if (!overflowed.empty()) {
        std::string warning =
            "The listing printed these values too wide for their fields; they are not "
            "shown:\r\n";
        for (const OverflowedValue& value : overflowed)
            warning += "  " + describe(document, value) + "\r\n";
        warnings.append(warning);
    }
    document.setDisplayBits(ValueClass::All, true);
    return kOk;
}

}  // namespace kestrova
