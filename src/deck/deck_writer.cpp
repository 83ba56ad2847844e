/*
 * Writes a model and the selected cases of its raw data as a deck: comment cards, header cards,
 * data records and a closing STOP. prepareDeckGeneration checks the model and resets the run's
 * state; writeDeck then reads the raw data twice, first to find a field format that holds every
 * value, then to write the records. The append position, field width and decimals it leaves in
 * RunState are what writeSubsample builds on, so a subsample deck has to follow a full one. The
 * case count stands near the top but is known only after the records, hence a placeholder that is
 * overwritten in place. Other entry points use the same column mapping, case selection and
 * rounding to preview warnings or to hand over the data as numbers.
 */
#include "deck/deck_writer.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "deck/deck_fields.h"
#include "deck/file_naming.h"
#include "deck/raw_data.h"
#include "model/document.h"
#include "model/error_text.h"
#include "model/run_settings.h"
#include "support/file_identity.h"
#include "support/file_stream.h"
#include "support/run_state.h"

namespace kestrova {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kCardsPerLine = 18;     // D, E and F fields per card
constexpr int kNamesPerCard = 9;      // G card names per card
constexpr int kDescriptionWidth = 69;
constexpr std::size_t kWriteChunk = 1 << 20;  // data go to the file in writes of this size
// Has to stay 8 characters long, the width the count is padded to, because the count overwrites it
// without moving the text behind it.
constexpr std::string_view kCaseCountPlaceholder = "10101010";
// Widest data field a deck is written with (the largest Output Value Field Width).
constexpr int kWidestDataField = 100;

// One deck being written: the model, the settings it is written with and the run's state.
struct Job {
    // The members are references, so a Job must not outlive the objects it is made from; the entry
    // points build one for a single call.
    Document& document;
    const RunSettings& settings;
    RunState& run;
    ErrorText& errors;  // receives the messages
};

// Where a deck column gets its values: a zero-based index into the values of a raw case, and the
// number that stands for a missing value there.
struct Column {
    int rawColumn;
    double missingValue;
};

// A block of the deck: a construct that is not a ghost.
struct Block {
    // Points at the document's own construct, so the construct list must not change while blocks
    // are in use.
    const Construct* construct;
    int index;  // its index in the construct list
};

std::vector<Block> deckBlocks(const Document& document)
{
    std::vector<Block> blocks;
    int index = 0;
    for (const Construct& c : document.constructs()) {
        if (!c.ghost)
            blocks.push_back({&c, index});
        // Ghosts are counted although they get no block. A list of construct, ghost, construct
        // gives blocks with index 0 and 2 at positions 0 and 1. Link targets and the blindfold
        // construct refer to the index, while the cards use the position.
        ++index;
    }
    return blocks;
}

void addLine(std::string& out, std::string_view text)
{
    out += text;
    out += kLineEnd;
}

std::string nameText(const Document& document, const Indicator& indicator)
{
    // An indicator without a name gives an empty text, so that error messages can still be put
    // together for it.
    const IndicatorName* name = document.nameOf(indicator);
    return name != nullptr ? name->name.str() : std::string();
}

void addCommentCards(std::string& out, const Document& document, std::int32_t subsample)
{
    addLine(out, "COMM");
    addLine(out, "PLS Deck generated for " + document.ownerLine.str());
    // Only a positive number is announced; with 0 neither the blank line nor the subsample line
    // appears.
    if (subsample > 0) {
        addLine(out, "");
        addLine(out, "Subsample: " + decimal(subsample));
    }
    std::string description = document.description.str();
    // A line break inside the description would otherwise start a new line in the middle of the
    // comment cards. Each CR and LF becomes one space, so the length stays the same.
    std::replace(description.begin(), description.end(), '\r', ' ');
    std::replace(description.begin(), description.end(), '\n', ' ');
    // A description of 150 characters gives lines of 69, 69 and 12; an empty one gives none.
    for (std::size_t at = 0; at < description.size(); at += kDescriptionWidth)
        addLine(out, std::string_view(description).substr(at, kDescriptionWidth));
    addLine(out, "CEND");
}

// The C card: dimensions, the four output digits, inner weighting, iterations, accuracy,
// metric, the signed 1-based blindfold block and the omission distance.
std::string controlCard(const RunSettings& s, const std::vector<Block>& blocks)
{
    int blindfold = 0;
    int distance = 0;
    // Both numbers stay 0 when no blindfolding is asked for, and also when the chosen construct
    // has no block because it is a ghost or is not in the list.
    if (s.blindfoldBlock != 0) {
        const auto it = std::find_if(blocks.begin(), blocks.end(), [&s](const Block& b) {
            return b.index == s.blindfoldConstruct;
        });
        if (it != blocks.end()) {
            // The setting supplies the sign and the position supplies the number: -1 with the
            // construct in the second block gives -2. The position among the blocks is used, not
            // the construct's index, which also counts ghosts.
            blindfold = s.blindfoldBlock * static_cast<int>(it - blocks.begin() + 1);
            distance = s.blindfoldDistance;
        }
    }
    // The four output settings follow one another without padding, so the later fields keep their
    // columns only while each of the four is a single digit.
    return padLeft(decimal(s.dimensions), 4) + decimal(s.blindfoldOutput) +
           decimal(s.outputCycle) + decimal(s.outputModelSpec) + decimal(s.outputResults) +
           padLeft(decimal(s.innerWeighting), 4) + padLeft(decimal(s.maxIterations), 4) +
           padLeft(decimal(s.accuracy), 4) + padLeft(decimal(s.metric), 4) +
           padLeft(decimal(blindfold), 4) + padLeft(decimal(distance), 4) + padLeft("(C)", 32);
}

// One field per block, 18 to a card, each card ended by its letter.
template <typename Field>
void addBlockCards(std::string& out, const std::vector<Block>& blocks, char letter, Field field)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        out += padLeft(decimal(field(*blocks[i].construct)), 4);
        // The last block closes its card too, so 20 blocks give cards of 18 and 2, and exactly 18
        // give a single card with no empty one after it. Without blocks no card is written.
        if ((i + 1) % kCardsPerLine == 0 || i + 1 == blocks.size()) {
            out += "  (";
            out += letter;
            out += ')';
            out += kLineEnd;
        }
    }
}

void addNameCards(std::string& out, const Document& document, const std::vector<Block>& blocks)
{
    // Names run on across constructs, 9 names of 8 columns filling 72 columns before the card
    // letter. Their order, block by block and indicator by indicator, has to stay that of
    // columnMap, or names and data columns would no longer match.
    int onCard = 0;
    for (const Block& block : blocks) {
        for (const Indicator& indicator : block.construct->indicators) {
            out += deckName(nameText(document, indicator));
            if (++onCard == kNamesPerCard) {
                addLine(out, " (G)");
                onCard = 0;
            }
        }
    }
    // A card that is not full ends without its letter: 10 indicators give one card closed by "(G)"
    // and one line that holds a single name.
    if (onCard > 0)
        out += kLineEnd;
}

void addPathMatrix(std::string& out, const std::vector<Block>& blocks, char linkFlag)
{
    // The format describes the rows below it: 8 columns of label, then 2 columns for each block, a
    // space and a flag.
    addLine(out, " 0 0    (2A4," + decimal(static_cast<long long>(blocks.size())) + "F2.0)" +
                     padLeft("(H)", 57));
    for (const Block& row : blocks) {
        out += deckName(row.construct->label.view());
        for (const Block& column : blocks) {
            // Rows are the targets of links and columns their sources. A link stores the index in
            // the construct list, so it is compared with the row's index and not with its
            // position. With constructs 0 and 2 around a ghost, a link from 0 to 2 sets the flag
            // in the second row, first column.
            const bool linked = std::any_of(
                column.construct->links.begin(), column.construct->links.end(),
                [&row](const ConstructLink& link) { return link.target == row.index; });
            out += ' ';
            out += linked ? linkFlag : '0';
        }
        out += kLineEnd;
    }
}

// The width of the data fields of the decks being generated.
int dataFieldWidth(const Job& job)
{
    // Zero means that no scan of the raw data has set a width, as when the user supplies the data
    // file; the width from the settings then applies.
    const std::int32_t widened = job.run.dataFieldWidth;
    return widened > 0 ? widened : job.settings.outputFieldWidth;
}

// The decimals of the data fields of the decks being generated.
int dataDecimals(const Job& job)
{
    // The run's value is 0 until the data have been scanned, so the maximum falls back to the
    // setting and never goes below it.
    return std::max<int>(job.run.dataDecimals, job.settings.decimalPrecision);
}

bool dataInSeparateFile(const Job& job)
{
    // Data supplied by the user count as a separate file as well: writeDeck writes no records for
    // them, but the header still has to say that they are elsewhere.
    return job.settings.separateData != 0 ||
           (job.document.kelvoOptions & kUserSuppliedDatFile) != 0;
}

// Cards 1 to 20. CARD11 receives the offset of the case count card in the text.
std::string headerCards(const Job& job, const std::vector<Block>& blocks, int columns,
                        std::size_t& card11)
{
    const Document& document = job.document;
    const RunSettings& s = job.settings;
    std::string out;
    addCommentCards(out, document, job.run.subsample);
    addLine(out, "NCOL    " + decimal(s.ncol));
    addLine(out, "NROW    " + decimal(s.nrow));
    addLine(out, "PLSX" + padLeft("(A)", 60));
    addLine(out, padRight(document.title.view(), 72) + " (B)");
    addLine(out, padLeft(decimal(static_cast<long long>(blocks.size())), 8));
    // Taken just before the placeholder is added. The offset counts from the start of this deck's
    // text, so whoever overwrites the card in a file adds the position at which the deck begins.
    card11 = out.size();
    addLine(out, kCaseCountPlaceholder);
    addLine(out, s.useNullValues != 0 ? "1" : "0");
    addLine(out, controlCard(s, blocks));
    addBlockCards(out, blocks, 'D', [](const Construct& c) { return c.indicatorCount(); });
    addBlockCards(out, blocks, 'E',
                  [](const Construct& c) { return c.indicatorsInward ? 1 : 0; });
    addBlockCards(out, blocks, 'F',
                  [&s](const Construct& c) { return c.deflation(s.deflation); });
    addNameCards(out, document, blocks);
    addPathMatrix(out, blocks, s.pathMatrixFlag);
    // The first number of this card differs with the place of the data: 4 for a separate file, 0
    // for records that follow in the deck.
    const char unit = dataInSeparateFile(job) ? '4' : '0';
    out += ' ';
    out += unit;
    // For 12 columns of width 8 with 3 decimals the card reads "(2A4,12F8.3)". Width and decimals
    // must be the ones the records are written with, so they come from the same two functions that
    // writeData calls.
    addLine(out, " 0    (2A4," + decimal(columns) + "F" + decimal(dataFieldWidth(job)) + "." +
                     decimal(dataDecimals(job)) + ")" + padLeft("(I)", 55));
    return out;
}

// The raw column and missing value of every deck column; nothing when an indicator's name
// is not a variable of the raw data file.
std::optional<std::vector<Column>> columnMap(Document& document, const RunSettings& settings,
                                             const std::vector<Block>& blocks, ErrorText& errors)
{
    std::vector<Column> columns;
    for (const Block& block : blocks) {
        for (const Indicator& indicator : block.construct->indicators) {
            const IndicatorName* name = document.nameOf(indicator);
            // The range test matters beyond the message: later code uses the raw column as an
            // index into a case's values without checking it again.
            if (name == nullptr || !name->found || name->rawColumn < 0 ||
                name->rawColumn >= document.rawShape().variables) {
                errors.append("Indicator: <" + deckName(nameText(document, indicator)) +
                              "> used by construct <" +
                              deckName(block.construct->label.view()) +
                              "> not in raw data file.\r\n");
                // Stops at the first indicator that fails; prepareDeckGeneration is the place that
                // lists all those not found.
                return std::nullopt;
            }
            // Columns are added block by block in indicator order, the order of the name cards.
            columns.push_back({name->rawColumn, name->useGlobalMissingValue
                                                    ? settings.nullValue
                                                    : name->missingValue});
        }
    }
    return columns;
}

// The position after which a deck is appended to the file STREAM: where its last "STOP"
// (in either case, followed only by white space) begins, or 0 for an empty file. Nothing
// after an error, whose message is then in ERRORS.
std::optional<std::int64_t> appendPosition(FileStream& stream, std::string_view deckPath,
                                           ErrorText& errors)
{
    const std::string accessError =
        "An error occured trying to access deck file.\r\nPlease check the file and Try "
        "again.\r\n";
    if (stream.seek(0, SeekOrigin::End) != sio::kOk) {
        errors.append(accessError);
        return std::nullopt;
    }
    std::int64_t position = stream.tell();
    if (position < 0) {
        errors.append(accessError);
        return std::nullopt;
    }
    // An empty file has no earlier deck to look for, so the new one begins at its start.
    if (position == 0)
        return 0;
    // The file is read backward from its end, so the letters of "STOP" turn up in reverse.
    constexpr std::string_view kReversedStop = "POTS";
    std::size_t matched = 0;
    std::string chunk;
    // Starting at the end of the file makes the first step back fall below the chunk, which
    // triggers the first read.
    std::int64_t chunkStart = position;
    while (position > 0) {
        --position;
        if (position < chunkStart) {
            // Each chunk ends at the current position and holds up to 4096 bytes. In a file of
            // 10000 bytes the chunks start at 5904, 1808 and 0. The count of matched letters lives
            // outside the chunk, so a "STOP" split between two chunks is still found.
            chunkStart = std::max<std::int64_t>(0, position - 4095);
            chunk.resize(static_cast<std::size_t>(position + 1 - chunkStart));
            if (stream.seek(chunkStart, SeekOrigin::Start) != sio::kOk ||
                stream.readBlock(chunk.data(), chunk.size()) != chunk.size()) {
                errors.append(accessError);
                return std::nullopt;
            }
        }
        const char c = chunk[static_cast<std::size_t>(position - chunkStart)];
        // White space is skipped only behind the word; once the "P" has matched, a blank between
        // the letters ends the search.
        if (matched == 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
                             c == '\f'))
            continue;
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != kReversedStop[matched])
            break;
        // The position is that of the "S", so the next deck overwrites the old "STOP" and the file
        // ends with only one.
        if (++matched == kReversedStop.size())
            return position;
    }
    // Reached when other text follows the last "STOP", and also when the file holds nothing but
    // white space or ends before the word is complete.
    errors.append(
        "Append failed because specified deck file is not empty or a valid deck file <" +
        std::string(deckPath) + ">.\r\n");
    return std::nullopt;
}

// A raw case number tells which case, counted from 1, could not be read; the records count covers
// the cases written before it.
struct DataResult {
    int status;  // kOk, kDataWriteError or a raw case number
    int records;
};


// The flag is set for an unknown operator but never cleared here, so callers start it as false.
// Equality is exact, without a tolerance.
bool selects(char op, double value, double wanted, bool& badOperator)
{
    switch (op) {
    case '<':
        return value < wanted;
    case '=':
        return value == wanted;
    case '>':
        return value > wanted;
    default:
        badOperator = true;
        return false;
    }
}

// The raw column case selection compares, or nothing when it selects by missing count or
// not at all; -1 when the selection variable is not in the raw data file.
std::optional<int> selectionColumn(const Document& document, const RunSettings& settings)
{
    const std::int16_t type = settings.acceptanceType;
    const IndicatorName* name = nullptr;
    // The named variable is tested first; any other type of zero or more is itself the index of a
    // name, and the remaining negative types use no column.
    if (type == kAcceptByNamedVariable)
        name = document.nameAt(document.findName(document.acceptanceVariable.view()));
    else if (type >= 0)
        name = document.nameAt(type);
    else
        return std::nullopt;
    // Minus 1 differs from nothing: nothing lets caseSelected go on without a variable, while -1
    // makes it reject every case.
    if (name == nullptr || !name->found || name->rawColumn < 0 ||
        name->rawColumn >= document.rawShape().variables)
        return -1;
    return name->rawColumn;
}

// True when the case VALUES is one of the run's cases under the case selection; BAD_OPERATOR
// is set when the selection's operator is not one of "<", "=" and ">".
bool caseSelected(const RunSettings& s, const std::vector<Column>& columns,
                  std::optional<int> selectBy, const std::vector<double>& values,
                  bool& badOperator)
{
    const bool byMissingCount = s.acceptanceType == kAcceptByMissingCount;
    // Without a selection each case passes before the operator is looked at, so an unknown
    // operator does no harm then.
    if (!byMissingCount && !selectBy.has_value())
        return true;
    double compared = 0.0;
    if (byMissingCount) {
        // Only the deck's own columns are counted, not all variables of the raw file. With "<" and
        // 3, cases with at most two missing indicator values are kept. When missing values are not
        // in use the count stays 0 for every case.
        if (s.useNullValues != 0)
            for (const Column& column : columns)
                if (values[static_cast<std::size_t>(column.rawColumn)] == column.missingValue)
                    compared += 1.0;
    } else if (*selectBy < 0) {
        return false;
    } else {
        compared = values[static_cast<std::size_t>(*selectBy)];
    }
    return selects(s.acceptanceOperator, compared, s.acceptanceValue, badOperator);
}

// Writes the records of the raw data file's selected cases to OUT. KEEP, when given,
// receives a copy of each record with its CR LF: index 0 the missing values record (empty
// without one), index k the k-th case record.
DataResult writeData(const Job& job, FileStream& raw, FileStream& out,
                     const std::vector<Column>& columns, const DeckProgress& progress,
                     std::vector<std::string>* keep)
{
    const RunSettings& s = job.settings;
    const int width = dataFieldWidth(job);
    const int decimals = dataDecimals(job);
    const bool useNull = s.useNullValues != 0;
    // Looked up once, since the column is the same for each case.
    const std::optional<int> selectBy = selectionColumn(job.document, s);

    std::string buffer;
    // The buffer is flushed only after the record that takes it over the limit, so some room
    // beyond the limit is reserved.
    buffer.reserve(kWriteChunk + 4096);
    bool writeFailed = false;
    auto flushBuffer = [&]() {
        // A short write only sets the flag, which ends the loop before the next case. The buffer
        // is emptied either way.
        if (!buffer.empty() && out.writeBlock(buffer.data(), buffer.size()) != buffer.size())
            writeFailed = true;
        buffer.clear();
    };

    if (useNull) {
        // The label fills the same 8 columns as the case labels below, so the codes line up with
        // the values they belong to.
        buffer += "MISSING ";
        for (const Column& column : columns)
            appendDataField(buffer, column.missingValue, width, decimals);
        buffer += kLineEnd;
    }
    if (keep != nullptr) {
        keep->clear();
        // Added even when it is empty, so that index k stays the k-th case whether or not there is
        // a missing values record.
        keep->push_back(buffer);
    }

    FileByteSource source(raw);
    RawValueReader reader(source, job.document.rawShape().variables);
    // The names stand before the values, so they have to be passed over before the first case is
    // read.
    reader.skipNames();
    std::vector<double> values;
    const int cases = job.document.rawShape().cases;
    int records = 0;
    for (int rawCase = 1; rawCase <= cases && !writeFailed; ++rawCase) {
        if (!reader.readCase(values)) {
            // The records finished so far still reach the file before the number of the unreadable
            // case is returned.
            flushBuffer();
            return {rawCase, records};
        }
        bool badOperator = false;
        const bool selected = caseSelected(s, columns, selectBy, values, badOperator);
        if (badOperator) {
            flushBuffer();
            return {kDataWriteError, records};
        }
        if (!selected)
            continue;
        // Labels count the selected cases, not the raw ones: if raw cases 2 and 5 are the first
        // selected, they become c1 and c2.
        ++records;
        const std::size_t recordStart = buffer.size();
        buffer += 'c';
        buffer += decimal(records);
        // The label is filled up to 8 columns, so record 12 becomes "c12" and five spaces. From
        // eight digits on it would be wider, and no space is added.
        if (buffer.size() - recordStart < 8)
            buffer.append(recordStart + 8 - buffer.size(), ' ');
        for (const Column& column : columns)
            appendDataField(buffer, values[static_cast<std::size_t>(column.rawColumn)], width,
                            decimals);
        buffer += kLineEnd;
        // The copy has to be made before a flush, which empties the buffer and makes the record's
        // start meaningless.
        if (keep != nullptr)
            keep->emplace_back(buffer, recordStart);
        if (buffer.size() >= kWriteChunk)
            flushBuffer();
        // Progress comes at every tenth selected case and, so that the end is not missed, at each
        // selected case among the last 100 raw ones.
        if (progress && (records % 10 == 0 || rawCase > cases - 100))
            progress(records, "Writing PLS Deck - Case: %d");
    }
    flushBuffer();
    return {writeFailed ? kDataWriteError : kOk, records};
}

// True, with the reason in ERRORS, when OUTPUT is one of INPUTS.
bool replacesInput(std::string_view output, const RunInputs& inputs, ErrorText& errors)
{
    // An empty answer means that OUTPUT matches none of the inputs.
    const std::string_view input = inputs.replacedBy(output);
    if (input.empty())
        return false;
    errors.append(replacedInputMessage(output, input) + "\r\n");
    return true;
}

// How the values of one deck column spread over the cases of a run: how many are present
// (not the missing value code), and whether two of them differ.
struct Spread {
    int present = 0;
    double first = 0.0;
    bool varies = false;

    void add(double value)
    {
        // Comparing with the first value alone is enough: if any two values differ, at least one
        // of them differs from the first.
        if (present++ == 0)
            first = value;
        else if (value != first)
            varies = true;
    }
};

// The data fields of a generation's decks, what of the data they cannot hold exactly, and
// how each deck column's values spread.
struct DataFormat {
    int width = 0;
    int decimals = 0;
    std::string rounded;  // the first value rounded to kMostDataDecimals and their count
    // Over the selected cases; empty when no case is selected, the selection's operator is
    // not one, or a case is not all numbers (which the writing of the data reports).
    std::vector<Spread> spreads;
};

// The constructs of BLOCKS with the names of their indicators that are variables of the
// raw data file, and the raw column and missing value of each, in deck order.
struct IndicatorColumn {
    const Construct* construct;
    std::string name;
    Column column;
};

std::vector<IndicatorColumn> indicatorColumns(const Document& document, const RunSettings& settings,
                                              const std::vector<Block>& blocks)
{
    // Leaves out indicators that columnMap would fail on. After columnMap has succeeded nothing is
    // left out, and both lists have the same length and order; writeDeck relies on this when it
    // pairs them with the spreads by position.
    std::vector<IndicatorColumn> columns;
    for (const Block& block : blocks)
        for (const Indicator& indicator : block.construct->indicators) {
            const IndicatorName* name = document.nameOf(indicator);
            if (name == nullptr || !name->found || name->rawColumn < 0 ||
                name->rawColumn >= document.rawShape().variables)
                continue;
            columns.push_back({block.construct, name->name.str(),
                               {name->rawColumn, name->useGlobalMissingValue ? settings.nullValue
                                                                             : name->missingValue}});
        }
    return columns;
}

// One line for each indicator of COLUMNS whose SPREADS show no variation: the same value in
// every case, or none. The constructs none of whose indicators varies get a line each in
// REFUSED.
std::string spreadWarnings(const std::vector<IndicatorColumn>& columns,
                           const std::vector<Spread>& spreads, std::string& refused)
{
    std::string warnings;
    // One list holds each construct once in deck order, the other those with at least one varying
    // indicator, possibly more than once.
    std::vector<const Construct*> usable, seen;
    // Empty spreads mean that nothing is known about the data; the loop then does not run, and
    // neither warnings nor refusals arise.
    for (std::size_t i = 0; i < columns.size() && i < spreads.size(); ++i) {
        const IndicatorColumn& column = columns[i];
        const Spread& spread = spreads[i];
        if (std::find(seen.begin(), seen.end(), column.construct) == seen.end())
            seen.push_back(column.construct);
        if (spread.varies) {
            usable.push_back(column.construct);
            continue;
        }
        warnings += "Indicator <" + column.name + "> of construct <" +
                    column.construct->label.str() + "> ";
        warnings += spread.present == 0
                        ? std::string("has no value in any case (every one is missing)")
                        : "has the same value in every case";
        warnings += "; it carries nothing to estimate.\r\n";
    }
    // One varying indicator saves a construct: with values 5, 5, 5 in one indicator and 1, 2, 1 in
    // another there is a warning for the first but no refusal.
    for (const Construct* construct : seen)
        if (std::find(usable.begin(), usable.end(), construct) == usable.end())
            refused += "Construct <" + construct->label.str() +
                       "> has no usable indicator: each has the same value in every case or "
                       "none.\r\n";
    return warnings;
}

// The name of the variable in raw column RAW_COLUMN, empty when no name has that column.
std::string variableName(const Document& document, int rawColumn)
{
    // Entries not found in the raw data file are passed over, so an old column number in them
    // cannot supply a wrong name.
    for (int n = 0; n < document.nameCount(); ++n)
        if (document.nameAt(n)->found && document.nameAt(n)->rawColumn == rawColumn)
            return document.nameAt(n)->name.str();
    return {};
}

// "Case N of the raw data file holds", or for case 0 "The missing value record holds".
std::string holderText(int rawCase)
{
    return rawCase > 0 ? "Case " + decimal(rawCase) + " of the raw data file holds"
                       : "The missing value record holds";
}

// VALUE in the shortest decimal that reads back as VALUE.
std::string shortest(double value)
{
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ec == std::errc() ? written.ptr : buffer);
}

int fieldLength(double value, int decimals)
{
    std::string field;
    // Width 0 gives the bare length of the number, without padding.
    appendDataField(field, value, 0, decimals);
    return static_cast<int>(field.size());
}

// The narrowest data fields that hold every value the deck will write from the raw data
// file RAW (read from its start, left at its end) and the missing values: at least
// OUTPUT_FIELD_WIDTH wide, with DECIMAL_PRECISION decimals or as many as a value holds
// (up to kMostDataDecimals), so that the engine reads each value as the raw data file
// gives it. A value that needs more than kWidestDataField columns, and a value the deck
// would write as its variable's missing value code, are refused with a message naming its
// case and variable; a value holding more than kMostDataDecimals decimals is rounded to
// them and told of. A case that is not all numbers is left for writeData to report.
std::optional<DataFormat> neededDataFormat(Document& document, const RunSettings& s,
                                           FileStream& raw, const std::vector<Column>& columns,
                                           ErrorText& errors)
{
    // The value with the longest field so far: for a value held exactly the length of its
    // field less its decimals (and point), which the decimals of the deck are added to.
    struct Widest {
        int length = 0;
        int rawCase = 0;
        int rawColumn = 0;
    };
    // Grows while the data are read. Since a later value can raise it, the width is worked out
    // only after the last case.
    int decimals = s.decimalPrecision;
    // Kept apart because they are measured differently: an exact value without its decimals, a
    // rounded one as the full field with all 24.
    Widest exact, rounded;
    int roundedCount = 0;
    std::string firstRounded;
    const bool useNull = s.useNullValues != 0;
    std::vector<bool> codeRounded;
    const auto visit = [&](double value, int rawCase, int rawColumn, double code, bool codeInexact) {
        // The quick test spares most values the conversion to text. It may report more decimals
        // than the value holds, but the same number is taken off again when the head is measured.
        const int held = holdsAtMost(value, decimals) ? decimals : decimalsHeld(value);
        if (held <= kMostDataDecimals) {
            decimals = std::max(decimals, held);
            // The head is the sign and the whole part. For -12.345 with 3 decimals the field has 7
            // characters, less 4 for the point and decimals, which leaves 3. If another value
            // later raises the decimals to 5, this one needs 3 + 6 = 9 columns.
            const int head = fieldLength(value, held) - (held > 0 ? held + 1 : 0);
            if (head > exact.length)
                exact = {head, rawCase, rawColumn};
        } else {
            // One value that cannot be held exactly sends all fields of the deck to the full
            // number of decimals.
            decimals = kMostDataDecimals;
            const int length = fieldLength(value, kMostDataDecimals);
            if (length > rounded.length)
                rounded = {length, rawCase, rawColumn};
            // Only the first rounded value is described; the others are counted.
            if (roundedCount++ == 0) {
                std::string field;
                appendDataField(field, value, 0, kMostDataDecimals);
                firstRounded = holderText(rawCase) + " a value of variable <" +
                               variableName(document, rawColumn) + ">, " + shortest(value) +
                               ", that a deck cannot hold exactly: it is written with " +
                               decimal(kMostDataDecimals) + " decimals as " + field + ".";
            }
        }
        // Two different numbers can share a field only if one of them is rounded, so the costly
        // comparison is made only then. With a missing value code of 0, a value of 1e-30 would be
        // written as zeros and read as missing, so it is refused. A value equal to the code is
        // simply missing, and raw case 0 is the code itself.
        if (rawCase == 0 || !useNull || value == code ||
            (held <= kMostDataDecimals && !codeInexact) ||
            fieldValue(value, kMostDataDecimals) != fieldValue(code, kMostDataDecimals))
            return true;
        errors.append(holderText(rawCase) + " a value of variable <" +
                      variableName(document, rawColumn) + ">, " + shortest(value) +
                      ", that a deck writes as its missing value code " +
                      shortest(code) + "; choose another missing value "
                      "(NULL_VALUE) or change the value.\r\n");
        return false;
    };
    // The codes are written in fields of the same width, so they are measured too. They come first
    // so that the flags are ready for the cases, in the order of the columns. The result can be
    // ignored, as raw case 0 is never refused.
    if (useNull)
        for (const Column& column : columns) {
            codeRounded.push_back(decimalsHeld(column.missingValue) > kMostDataDecimals);
            visit(column.missingValue, 0, column.rawColumn, column.missingValue, false);
        }
    DataFormat format;
    format.spreads.resize(columns.size());
    bool spreadsKnown = true;
    int selectedCases = 0;
    const std::optional<int> selectBy = selectionColumn(document, s);
    FileByteSource source(raw);
    RawValueReader reader(source, document.rawShape().variables);
    reader.skipNames();
    std::vector<double> values;
    for (int rawCase = 1; rawCase <= document.rawShape().cases; ++rawCase) {
        // The scan ends quietly here. The spreads would cover only part of the data, so they are
        // dropped below.
        if (!reader.readCase(values)) {
            spreadsKnown = false;
            break;
        }
        bool badOperator = false;
        const bool selected = caseSelected(s, columns, selectBy, values, badOperator);
        spreadsKnown = spreadsKnown && !badOperator;
        selectedCases += selected ? 1 : 0;
        // Cases that are not selected are measured as well, so the width and decimals do not
        // depend on the selection, and a clash with the missing value code is refused even in such
        // a case.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            const double value = values[static_cast<std::size_t>(column.rawColumn)];
            if (!visit(value, rawCase, column.rawColumn, column.missingValue,
                       useNull && codeRounded[c]))
                return std::nullopt;
            // The spreads, unlike the format, take only selected cases and leave out missing
            // values.
            if (selected && !(useNull && value == column.missingValue))
                format.spreads[c].add(value);
        }
    }
    if (!spreadsKnown || selectedCases == 0)
        format.spreads.clear();
    format.decimals = decimals;
    // With a longest head of 3 and 2 decimals this is 3 + 3 = 6; without decimals the point goes
    // too and it stays 3.
    const int exactWidth = exact.length + (decimals > 0 ? decimals + 1 : 0);
    format.width = std::max({static_cast<int>(s.outputFieldWidth), exactWidth, rounded.length});
    if (format.width > kWidestDataField) {
        // The message names the value that asks for more columns, with a tie going to the exact
        // one.
        const Widest& widest = exactWidth >= rounded.length ? exact : rounded;
        errors.append(holderText(widest.rawCase) + " a value of variable <" +
                      variableName(document, widest.rawColumn) +
                      "> that needs a data field of " + decimal(format.width) +
                      " columns; at most " + decimal(kWidestDataField) +
                      " can be written.\r\n");
        return std::nullopt;
    }
    if (roundedCount > 1)
        firstRounded += " " + decimal(roundedCount) + " values are rounded so.";
    format.rounded = firstRounded;
    return format;
}

// KEEP, when given, receives a copy of every data record (see writeData). TARGET, when
// given, receives the deck instead of the file DECK_PATH and stays open.
int writeDeck(const Job& job, std::string_view deckPath, const DeckProgress& progress,
              const Project* project, std::vector<std::string>* keep,
              FileStream* target = nullptr)
{
    Document& document = job.document;
    const RunSettings& settings = job.settings;
    RunState& run = job.run;
    ErrorText& errors = job.errors;
    document.renumber();
    run.compactCards = false;
    if (deckPath.empty())
        return kFailed;
    std::unique_ptr<FileStream> raw = openRawData(document, project);
    if (!raw) {
        errors.append("Could not open raw data file <" + document.files.rawData.str() + ">.\r\n");
        return kFailed;
    }
    const bool userSupplied = (document.kelvoOptions & kUserSuppliedDatFile) != 0;
    const bool separateData = !userSupplied && settings.separateData != 0;
    // A copy, so the paths added for this deck do not stay in the run's list.
    RunInputs inputs = run.inputs;
    inputs.add(raw->fullPath());
    inputs.add(document.graphPath.view());
    // A data file supplied by the user is something to read, so the deck must not be written over
    // it.
    if (userSupplied)
        inputs.add(separateDataPath(deckPath));
    // Tested before the deck is opened, so that a refused path is left as it was.
    if (replacesInput(deckPath, inputs, errors))
        return kFailed;
    // From here the deck counts as an input too, which keeps the separate data file from taking
    // the deck's own path.
    inputs.add(deckPath);
    if (separateData && replacesInput(separateDataPath(deckPath), inputs, errors))
        return kFailed;

    const bool append = settings.appendToPlsDeck != 0;
    FileStream::Opened opened{nullptr, sio::kOk};
    if (target == nullptr)
        opened = FileStream::open(deckPath, append ? OpenMode::ReadWrite : OpenMode::Write);
    if (target == nullptr && !opened.stream) {
        errors.append("Could not open deck file <" + std::string(deckPath) + ">.\r\n");
        return kFailed;
    }
    FileStream& deck = target != nullptr ? *target : *opened.stream;
    std::int64_t start = 0;
    if (append) {
        // A position left by an earlier deck of the run is used directly; only the first deck has
        // to search the file for its last "STOP".
        if (run.appendPosition) {
            start = *run.appendPosition;
            if (deck.seek(start, SeekOrigin::Start) != sio::kOk || deck.tell() != start) {
                errors.append("Internal program error appending data to deck file <" +
                              std::string(deckPath) + ">.\r\n");
                return kFailed;
            }
        } else {
            const std::optional<std::int64_t> found = appendPosition(deck, deckPath, errors);
            if (!found)
                return kFailed;
            start = *found;
        }
        // The search leaves the stream wherever its last chunk ended, so it has to be moved back
        // before writing.
        if (deck.seek(start, SeekOrigin::Start) != sio::kOk) {
            errors.append("An error occured trying to access deck file.\r\nPlease "
                          "check the file and Try again.\r\n");
            return kFailed;
        }
    }

    const std::vector<Block> blocks = deckBlocks(document);
    const std::optional<std::vector<Column>> columns =
        columnMap(document, settings, blocks, errors);
    if (!columns)
        return kFailed;
    // Rebuilt for each deck, in the order of the deck's columns.
    run.columnMap.clear();
    for (const Column& column : *columns)
        run.columnMap.push_back(column.rawColumn);

    // Cleared before the scan, so that a deck without one, as with data supplied by the user, uses
    // the settings and not the format of an earlier deck.
    run.dataFieldWidth = 0;
    run.dataDecimals = 0;
    run.dataWarnings.clear();
    if (!userSupplied) {
        std::optional<DataFormat> format =
            neededDataFormat(document, settings, *raw, *columns, errors);
        if (!format)
            return kFailed;
        // The scan has read the file to its end, and writeData reads it again from the start.
        if (raw->seek(0, SeekOrigin::Start) != sio::kOk) {
            errors.append("Could not open raw data file <" +
                          document.files.rawData.str() + ">.\r\n");
            return kFailed;
        }
        std::string refused;
        run.dataWarnings = spreadWarnings(indicatorColumns(document, settings, blocks),
                                          format->spreads, refused);
        // A single indicator without variation only warns, but a construct with none that varies
        // stops the deck before its header is written.
        if (!refused.empty()) {
            errors.append(refused);
            return kFailed;
        }
        if (!format->rounded.empty())
            run.dataWarnings += format->rounded + "\r\n";
        run.dataFieldWidth = format->width;
        run.dataDecimals = format->decimals;
        // A record has 8 columns of label, the fields, and CR LF: 12 fields of width 8 make 96 +
        // 10 = 106.
        run.dataLineLength =
            format->width * static_cast<std::int32_t>(columns->size()) + 10;
    }

    std::size_t card11 = 0;
    // Built only now, because the last header card states the width and decimals found by the
    // scan.
    const std::string header =
        headerCards(job, blocks, static_cast<int>(columns->size()), card11);
    if (deck.writeBlock(header.data(), header.size()) != header.size())
        return kDeckWriteError;

    DataResult data{kOk, 0};
    if (!userSupplied) {
        std::unique_ptr<FileStream> separate;
        if (separateData) {
            const std::string dataPath = separateDataPath(deckPath);
            separate = FileStream::open(dataPath, append ? OpenMode::Append : OpenMode::Write)
                           .stream;
            if (!separate) {
                errors.append(
                    "Could not open separate data deck file with WRITE access: \r\n" +
                    dataPath + "\r\n");
                return kFailed;
            }
        }
        data = writeData(job, *raw, separate ? *separate : deck, *columns, progress, keep);
        // The file is closed in any case, but a failure to close does not replace an earlier
        // error.
        if (separate && separate->close() != sio::kOk && data.status == kOk)
            data.status = kDataWriteError;
    }
    // Set before the status is looked at, so the run also knows the count after a failure.
    run.casesWritten = data.records;
    if (data.status != kOk) {
        errors.append("A file read/write error occured while generating at case " +
                      decimal(data.status) + ".\r\n");
        return data.status;
    }

    // Noted before "STOP" is written, so that the next deck of the run begins there and overwrites
    // it.
    run.appendPosition = deck.tell();
    // The missing values record counts as a case: 100 selected cases with missing values in use
    // give 101. For data supplied by the user the number of raw cases is taken as it is.
    const long long caseCount = userSupplied ? document.rawShape().cases
                                             : data.records + (settings.useNullValues ? 1 : 0);
    const std::string count = padLeft(decimal(caseCount), 8);
    // The order matters: "STOP" has to go out while the stream is still at the end of the deck,
    // and only then does it go back to the count. A deck in a given target stays open and is left
    // just behind the count, so a later writer has to move to the append position.
    if (deck.writeLine("STOP") != sio::kOk ||
        deck.seek(start + static_cast<std::int64_t>(card11), SeekOrigin::Start) != sio::kOk ||
        deck.writeBlock(count.data(), count.size()) != count.size() ||
        (target == nullptr && deck.close() != sio::kOk))
        return kDataWriteError;
    // Tested last, so the deck is already complete in the file, but the caller learns that it
    // cannot be analyzed.
    if ((userSupplied ? document.rawShape().cases : data.records) == 0) {
        errors.append("No cases selected using case selection or raw data file was "
                      "empty. No analysis can be performed.\r\n");
        return kFailed;
    }
    return kOk;
}

int writeSubsample(const Job& job, FileStream& deck, std::string_view deckPath, int expected,
                   const SubsampleRecords& writeRecords)
{
    Document& document = job.document;
    const RunSettings& settings = job.settings;
    RunState& run = job.run;
    ErrorText& errors = job.errors;
    document.renumber();
    run.compactCards = false;
    const std::vector<Block> blocks = deckBlocks(document);
    const std::optional<std::vector<Column>> columns =
        columnMap(document, settings, blocks, errors);
    if (!columns)
        return kFailed;
    run.columnMap.clear();
    for (const Column& column : *columns)
        run.columnMap.push_back(column.rawColumn);
    // The position comes from an earlier deck of the same run; without one there is no place to
    // begin.
    if (!run.appendPosition) {
        errors.append("Internal program error appending data to deck file <" +
                      std::string(deckPath) + ">.\r\n");
        return kFailed;
    }
    const std::int64_t start = *run.appendPosition;
    // The stream is moved only when it is not already there, which saves a seek when one subsample
    // follows another.
    if (deck.tell() != start && deck.seek(start, SeekOrigin::Start) != sio::kOk) {
        errors.append("An error occured trying to access deck file.\r\nPlease "
                      "check the file and Try again.\r\n");
        return kFailed;
    }

    // The case count goes on the header at once; only a different number of records
    // written makes it come back to correct the count.
    const bool userSupplied = (document.kelvoOptions & kUserSuppliedDatFile) != 0;
    const int missingRecord = settings.useNullValues != 0 ? 1 : 0;
    std::size_t card11 = 0;
    std::string header = headerCards(job, blocks, static_cast<int>(columns->size()), card11);
    const auto countCard = [](long long count) { return padLeft(decimal(count), 8); };
    // The count has the length of the placeholder, so the text keeps its size and the offset stays
    // valid for a later correction.
    header.replace(card11, kCaseCountPlaceholder.size(),
                   countCard(userSupplied ? document.rawShape().cases : expected + missingRecord));
    if (deck.writeBlock(header.data(), header.size()) != header.size())
        return kDeckWriteError;

    int records = 0;
    int status = kOk;
    if (!userSupplied) {
        std::unique_ptr<FileStream> separate;
        if (settings.separateData != 0) {
            const std::string dataPath = separateDataPath(deckPath);
            // Opened for appending whatever the settings say, since the records of the earlier
            // decks must stay in front of these.
            separate = FileStream::open(dataPath, OpenMode::Append).stream;
            if (!separate) {
                errors.append(
                    "Could not open separate data deck file with WRITE access: \r\n" +
                    dataPath + "\r\n");
                return kFailed;
            }
        }
        // The caller's function writes the records and reports through its second argument how
        // many there were.
        status = writeRecords(separate ? *separate : deck, records);
        if (separate && separate->close() != sio::kOk && status == kOk)
            status = kDataWriteError;
    }
    run.casesWritten = records;
    if (status != kOk) {
        errors.append("A file read/write error occured while generating at case " +
                      decimal(status) + ".\r\n");
        return status;
    }
    // Remembered before any correction, because correcting the count moves the stream back into
    // the header.
    const std::int64_t end = deck.tell();
    if (!userSupplied && records != expected) {
        const std::string count = countCard(records + missingRecord);
        if (deck.seek(start + static_cast<std::int64_t>(card11), SeekOrigin::Start) != sio::kOk ||
            deck.writeBlock(count.data(), count.size()) != count.size() ||
            deck.seek(end, SeekOrigin::Start) != sio::kOk)
            return kDataWriteError;
    }
    // No "STOP" is written here, and the deck stays open for the next subsample.
    run.appendPosition = end;
    if ((userSupplied ? document.rawShape().cases : records) == 0) {
        errors.append("No cases selected using case selection or raw data file was "
                      "empty. No analysis can be performed.\r\n");
        return kFailed;
    }
    return kOk;
}

}  // namespace

int prepareDeckGeneration(Document& document, const RunSettings& settings, RunState& state,
                          ErrorText& errors, const Project* project)
{
    const int header = readRawHeader(document, errors, project);
    if (header != kOk)
        return header;
    // Clears what an earlier run left: an old append position would make writeDeck skip its search
    // for the last "STOP".
    state.appendPosition.reset();
    state.dataFieldWidth = 0;
    state.dataDecimals = 0;
    state.dataWarnings.clear();
    state.totalIndicators = 0;
    state.totalLinks = document.totalLinks();
    const std::vector<Block> blocks = deckBlocks(document);
    for (const Block& block : blocks)
        state.totalIndicators += block.construct->indicatorCount();
    // Provisional, from the width in the settings; writeDeck replaces it once the scan has found
    // the real width.
    state.dataLineLength = settings.outputFieldWidth * state.totalIndicators + 10;
    state.blocksWritten = static_cast<std::int32_t>(blocks.size());

    // Returns at once, as the checks below would only repeat this for each construct.
    if (state.totalIndicators == 0) {
        errors.append("There are no assigned indicators. The minimum case size is 1.");
        return kFailed;
    }
    const std::string format = dataFormatProblem(settings);
    // From here on failures are collected and not returned, so the user sees all of them after one
    // attempt. An empty text means that the settings are fine.
    bool failed = !format.empty();
    errors.append(format);
    for (const Block& block : blocks) {
        if (block.construct->indicatorCount() == 0) {
            errors.append("Construct <" + deckName(block.construct->label.view()) +
                          "> has no assigned Indicators.\r\n");
            failed = true;
        }
    }
    for (const Block& block : blocks) {
        for (const Indicator& indicator : block.construct->indicators) {
            const IndicatorName* name = document.nameOf(indicator);
            if (name == nullptr || !name->found) {
                errors.append("Indicator: <" + deckName(nameText(document, indicator)) +
                              "> used by construct <" +
                              deckName(block.construct->label.view()) +
                              "> not in raw data file.\r\n");
                failed = true;
            }
        }
    }
    return failed ? kFailed : kOk;
}

int generateDeck(Document& document, const RunSettings& settings, RunState& run,
                 std::string_view deckPath, ErrorText& errors, const DeckProgress& progress,
                 const Project* project)
{
    try {
        // Passes no place for record copies. Running out of memory at any point of the writing
        // becomes a status here, so that exception does not reach the caller.
        return writeDeck({document, settings, run, errors}, deckPath, progress, project, nullptr);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

int generateFullSampleDeck(Document& document, const RunSettings& settings, RunState& run,
                           std::string_view deckPath, ErrorText& errors,
                           const DeckProgress& progress, const Project* project,
                           FileStream* memoryDeck)
{
    try {
        // The records are also kept in the run's case lines, index 0 being the missing values
        // record. With a memory deck the text goes there, and the path serves for the checks, the
        // messages and the name of the separate data file.
        return writeDeck({document, settings, run, errors}, deckPath, progress, project,
                         &run.caseLines, memoryDeck);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

std::int64_t deckHeaderBytes(Document& document, const RunSettings& settings, RunState& run)
{
    document.renumber();
    const std::vector<Block> blocks = deckBlocks(document);
    int columns = 0;
    for (const Block& block : blocks)
        columns += block.construct->indicatorCount();
    std::size_t card11 = 0;
    ErrorText none;  // the header cards report nothing
    // Builds the whole header just to measure it. The placeholder is as long as the real count, so
    // the size holds for any number of cases, but it does depend on the width, decimals and
    // subsample number now in the run state.
    return static_cast<std::int64_t>(
        headerCards({document, settings, run, none}, blocks, columns, card11).size());
}

int writeSubsampleDeck(Document& document, const RunSettings& settings, RunState& run,
                       FileStream& deck, std::string_view deckPath, ErrorText& errors,
                       int records, const SubsampleRecords& writeRecords)
{
    try {
        return writeSubsample({document, settings, run, errors}, deck, deckPath, records,
                              writeRecords);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

std::string indicatorSpreadWarnings(Document& document, const RunSettings& settings,
                                    const Project* project)
{
    // Uses the lenient list, so indicators that are not in the raw data file are left out and the
    // others are still examined.
    const std::vector<IndicatorColumn> indicators =
        indicatorColumns(document, settings, deckBlocks(document));
    std::unique_ptr<FileStream> raw = openRawData(document, project);
    if (indicators.empty() || !raw)
        return {};
    std::vector<Column> columns;
    for (const IndicatorColumn& indicator : indicators)
        columns.push_back(indicator.column);
    const bool useNull = settings.useNullValues != 0;
    const std::optional<int> selectBy = selectionColumn(document, settings);
    std::vector<Spread> spreads(columns.size());
    FileByteSource source(*raw);
    RawValueReader reader(source, document.rawShape().variables);
    reader.skipNames();
    std::vector<double> values;
    int selectedCases = 0;
    for (int rawCase = 1; rawCase <= document.rawShape().cases; ++rawCase) {
        bool badOperator = false;
        // Spreads over part of the data could mislead, so an unreadable case or an unknown
        // operator ends the check with no warnings at all.
        if (!reader.readCase(values))
            return {};
        const bool selected = caseSelected(settings, columns, selectBy, values, badOperator);
        if (badOperator)
            return {};
        if (!selected)
            continue;
        ++selectedCases;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double value = values[static_cast<std::size_t>(columns[c].rawColumn)];
            if (!(useNull && value == columns[c].missingValue))
                spreads[c].add(value);
        }
    }
    // Without a selected case each indicator would be reported as having no value, which would
    // hide the real cause.
    if (selectedCases == 0)
        return {};
    std::string refused;
    std::string warnings = spreadWarnings(indicators, spreads, refused);
    // Constructs that writeDeck would refuse are only told of here; the function returns text and
    // no status.
    return warnings + refused;
}

int readRunData(Document& document, const RunSettings& settings, const Project* project,
                std::vector<std::vector<double>>& cases, ErrorText& errors)
{
    // After a failure further down, the rows read up to that point remain in CASES, so the caller
    // has to look at the status first.
    cases.clear();
    const std::optional<std::vector<Column>> columns =
        columnMap(document, settings, deckBlocks(document), errors);
    if (!columns)
        return kFailed;
    std::unique_ptr<FileStream> raw = openRawData(document, project);
    if (!raw) {
        errors.append("Could not open raw data file <" + document.files.rawData.str() + ">.\r\n");
        return kFailed;
    }
    const RunSettings& s = settings;
    // The same scan as for a deck, so the numbers are refused and rounded by the same rules.
    const std::optional<DataFormat> format = neededDataFormat(document, s, *raw, *columns, errors);
    if (!format)
        return kFailed;
    if (raw->seek(0, SeekOrigin::Start) != sio::kOk) {
        errors.append("Could not open raw data file <" + document.files.rawData.str() + ">.\r\n");
        return kFailed;
    }
    const std::optional<int> selectBy = selectionColumn(document, s);
    FileByteSource source(*raw);
    RawValueReader reader(source, document.rawShape().variables);
    reader.skipNames();
    std::vector<double> values;
    for (int rawCase = 1; rawCase <= document.rawShape().cases; ++rawCase) {
        // The number of the unreadable case serves as the status, as it does in writeData.
        if (!reader.readCase(values))
            return rawCase;
        bool badOperator = false;
        const bool selected = caseSelected(s, *columns, selectBy, values, badOperator);
        if (badOperator)
            return kDataWriteError;
        if (!selected)
            continue;
        std::vector<double> row;
        for (const Column& column : *columns) {
            // The value as the deck's data field gives it to the engine.
            const double read =
                fieldValue(values[static_cast<std::size_t>(column.rawColumn)], format->decimals);
            // The code goes through the same rounding as the value, so a code with more decimals
            // than the field carries is still recognized.
            const bool missing = s.useNullValues != 0 &&
                                 fieldValue(column.missingValue, format->decimals) == read;
            row.push_back(missing ? std::numeric_limits<double>::quiet_NaN() : read);
        }
        cases.push_back(std::move(row));
    }
    // Also returned when no case was selected; CASES is then empty.
    return kOk;
}

}  // namespace kestrova
