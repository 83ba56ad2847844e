#include "deck/csv_data.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "deck/deck_fields.h"

namespace kestrova {

namespace {

// The longest number token the raw data reader takes in full.
constexpr std::size_t kMaxRawNumber = 99;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text, char delimiter)
{
    const auto blank = [delimiter](char c) { return c == ' ' || (c == '\t' && delimiter != '\t'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The delimiter the header line holds most of, outside quotes: tab, semicolon or comma,
// in that order when counts are equal; comma for a header of one column.
char detectDelimiter(std::string_view bytes)
{
    int tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    for (char c : bytes) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted && c == '\t')
            ++tabs;
        else if (!quoted && c == ';')
            ++semicolons;
        else if (!quoted && c == ',')
            ++commas;
    }
    if (tabs > 0 && tabs >= semicolons && tabs >= commas)
        return '\t';
    if (semicolons > 0 && semicolons >= commas)
        return ';';
    return ',';
}

class CsvParser {
public:
    CsvParser(std::string_view bytes, char delimiter) : bytes_(bytes), delimiter_(delimiter) {}

    // The next row into FIELDS; false at the end of the data. LINE is the row's first line.
    bool nextRow(std::vector<std::string>& fields, int& line, std::vector<TextError>& errors)
    {
        fields.clear();
        if (pos_ >= bytes_.size())
            return false;
        line = line_;
        std::string field;
        bool quotedField = false;
        std::size_t fieldStart = pos_;
        for (;;) {
            if (pos_ >= bytes_.size() || bytes_[pos_] == '\r' || bytes_[pos_] == '\n') {
                finishField(fields, field, quotedField, fieldStart);
                lineEnd();
                return true;
            }
            const char c = bytes_[pos_];
            if (c == delimiter_) {
                finishField(fields, field, quotedField, fieldStart);
                ++pos_;
                field.clear();
                quotedField = false;
                fieldStart = pos_;
            } else if (c == '"' &&
                trimmed(bytes_.substr(fieldStart, pos_ - fieldStart), delimiter_).empty() &&
                !quotedField) {
                quotedField = true;
                if (!readQuoted(field, errors, static_cast<int>(fields.size()) + 1)) {
                    fields.clear();
                    return true;
                }
                // Only blanks may follow the closing quote.
                while (pos_ < bytes_.size() && isBlank(bytes_[pos_]) && bytes_[pos_] != delimiter_)
                    ++pos_;
                if (pos_ < bytes_.size() && bytes_[pos_] != delimiter_ && bytes_[pos_] != '\r' &&
                    bytes_[pos_] != '\n') {
                    errors.push_back({line_, static_cast<int>(fields.size()) + 1,
                                      "text after the closing quote of a field"});
                    skipToLineEnd();
                    fields.clear();
                    return true;
                }
            } else {
                ++pos_;
            }
        }
    }

private:
    void finishField(std::vector<std::string>& fields, std::string& quotedText, bool quoted,
                     std::size_t start)
    {
        if (quoted)
            fields.push_back(quotedText);
        else
            fields.emplace_back(trimmed(bytes_.substr(start, pos_ - start), delimiter_));
    }

    // Reads a quoted field from its opening quote; false (after an error) when it is not
    // closed before the end of the data.
    bool readQuoted(std::string& field, std::vector<TextError>& errors, int column)
    {
        const int startLine = line_;
        ++pos_;
        while (pos_ < bytes_.size()) {
            const char c = bytes_[pos_];
            if (c == '"') {
                if (pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '"') {
                    field += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return true;
            }
            if (c == '\r' || c == '\n') {
                lineEnd();
                field += '\n';
                continue;
            }
            field += c;
            ++pos_;
        }
        errors.push_back({startLine, column, "a quoted field is not closed"});
        return false;
    }

    void skipToLineEnd()
    {
        while (pos_ < bytes_.size() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n')
            ++pos_;
        lineEnd();
    }

    void lineEnd()
    {
        if (pos_ >= bytes_.size())
            return;
        if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
            ++pos_;
        ++pos_;
        ++line_;
    }

    std::string_view bytes_;
    char delimiter_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

bool emptyRow(const std::vector<std::string>& fields)
{
    return fields.size() == 1 && fields[0].empty();
}

std::string quote(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

bool isMissing(std::string_view cell)
{
    return cell.empty() || cell == "NA";
}

// True when CELL is a number written with a decimal comma ("3,5", "-0,25").
bool hasDecimalComma(std::string_view cell)
{
    const std::size_t comma = cell.find(',');
    if (comma == std::string_view::npos || cell.find(',', comma + 1) != std::string_view::npos)
        return false;
    std::string dotted(cell);
    dotted[comma] = '.';
    double value = 0.0;
    const char* first = dotted.data() + (dotted.front() == '-' || dotted.front() == '+');
    const auto [end, error] = std::from_chars(first, dotted.data() + dotted.size(), value);
    return error == std::errc() && end == dotted.data() + dotted.size();
}

// The value of CELL: a decimal number with an optional sign and exponent.
std::optional<double> cellValue(std::string_view cell)
{
    std::string_view digits = cell;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+')
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(
        digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// VALUE in the raw data file's syntax: plain decimals, no exponent and no "+".
std::string rawNumber(double value)
{
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

}  // namespace

CsvRead parseCsv(std::string_view bytes)
{
    CsvRead read;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    read.table.delimiter = detectDelimiter(bytes);
    CsvParser parser(bytes, read.table.delimiter);
    std::vector<std::string> fields;
    int line = 0;
    bool haveHeader = false;
    while (parser.nextRow(fields, line, read.errors)) {
        if (fields.empty() || emptyRow(fields))
            continue;
        if (!haveHeader) {
            read.table.header = fields;
            haveHeader = true;
            continue;
        }
        if (fields.size() != read.table.header.size()) {
            read.errors.push_back({line, 1, "this row has " + std::to_string(fields.size()) +
                                                " fields, the header has " +
                                                std::to_string(read.table.header.size())});
            continue;
        }
        read.table.rows.push_back(fields);
        read.table.rowLines.push_back(line);
    }
    if (!haveHeader && read.errors.empty())
        read.errors.push_back({1, 1, "the data file is empty: no header row of column names"});
    return read;
}

int csvColumn(const CsvTable& table, std::string_view name)
{
    int found = -1;
    for (std::size_t i = 0; i < table.header.size(); ++i) {
        if (table.header[i] != name)
            continue;
        if (found >= 0)
            return -2;
        found = static_cast<int>(i);
    }
    return found;
}

RawConversion convertCsvToRaw(const CsvTable& table, const std::vector<int>& columns,
                              const std::vector<std::string>& names, double missingCode,
                              bool codeIsChosen)
{
    RawConversion out;
    std::vector<std::vector<std::string>> numbers(table.rows.size());
    // The codes that may stand for missing values, and whether some value equals each.
    std::vector<double> codes{missingCode};
    for (double code = -99.0; code > -1e18; code = code * 10.0 - 9.0)
        codes.push_back(code);
    std::vector<bool> taken(codes.size(), false);
    // A value takes a code when the engine would read the two as one number from the deck.
    std::vector<double> codeReadings;
    for (double code : codes)
        codeReadings.push_back(deckReading(code));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const int line = table.rowLines[r];
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto column = static_cast<std::size_t>(columns[c]);
            const std::string_view cell = trimmed(table.rows[r][column], ',');
            const int place = static_cast<int>(column) + 1;
            if (isMissing(cell)) {
                ++out.missingCells;
                numbers[r].emplace_back();
                continue;
            }
            const std::optional<double> value = cellValue(cell);
            if (!value) {
                if (hasDecimalComma(cell))
                    out.errors.push_back({line, place,
                        quote(cell) + " in column " + quote(names[c]) +
                            " has a decimal comma; write numbers with a "
                            "decimal point"});
                else
                    out.errors.push_back({line, place,
                        quote(cell) + " in column " + quote(names[c]) + " is not a number"});
                numbers[r].emplace_back();
                continue;
            }
            std::string text = rawNumber(*value);
            if (text.empty() || text.size() > kMaxRawNumber) {
                out.errors.push_back({line, place, quote(cell) + " in column " + quote(names[c]) +
                                                       " is too large for a raw data file"});
                text.clear();
            }
            const double reading = deckReading(*value);
            if (reading == codeReadings[0] && codeIsChosen)
                out.errors.push_back({line, place, quote(cell) + " in column " + quote(names[c]) +
                                                       " equals the missing-value code " +
                                                       rawNumber(missingCode) +
                                                       " and would read as missing; choose another "
                                                       "missing value (NULL_VALUE)"});
            for (std::size_t k = 0; k < codes.size(); ++k)
                if (reading == codeReadings[k])
                    taken[k] = true;
            numbers[r].push_back(std::move(text));
        }
    }
    if (table.rows.empty())
        out.errors.push_back({1, 1, "the data file holds no rows of data"});
    if (!out.errors.empty())
        return out;

    out.missingCode = missingCode;
    if (!codeIsChosen && out.missingCells > 0) {
        std::size_t free = 0;
        while (free < codes.size() && taken[free])
            ++free;
        if (free == codes.size()) {
            out.errors.push_back({1, 1,
                                  "every missing-value code tried (" + rawNumber(missingCode) +
                                      ", -99, -999 ...) is a value of the data; choose another "
                                      "missing value (NULL_VALUE)"});
            return out;
        }
        out.missingCode = codes[free];
    }
    const std::string code = rawNumber(out.missingCode);
    for (std::size_t c = 0; c < names.size(); ++c)
        out.text += (c == 0 ? "" : " ") + names[c];
    out.text += '\n';
    for (std::size_t r = 0; r < numbers.size(); ++r) {
        for (std::size_t c = 0; c < numbers[r].size(); ++c) {
            if (c > 0)
                out.text += ' ';
            out.text += numbers[r][c].empty() ? code : numbers[r][c];
        }
        out.text += '\n';
    }
    return out;
}

}  // namespace kestrova
