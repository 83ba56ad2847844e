// Data from CSV and TSV files: a header row of column names, then one row per case, the
// fields separated by commas, semicolons or tabs (whichever the header holds most of) and
// optionally quoted ("" inside quotes is one quote). The columns a model uses become a raw
// data file, so that decks, the engine and the reports read them as they read any raw data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/model_text.h"

namespace kestrova {

struct CsvTable {
    char delimiter = ',';
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // as many fields as the header each
    std::vector<int> rowLines;                   // the line each row begins on
};

struct CsvRead {
    CsvTable table;
    std::vector<TextError> errors;  // the table is usable only when empty
};

// Reads BYTES as CSV or TSV: a UTF-8 byte order mark is passed over, CR LF, CR and LF all
// end a row, empty lines are skipped, fields outside quotes lose surrounding blanks. Rows
// whose number of fields differs from the header's, and quotes not closed, are errors.
CsvRead parseCsv(std::string_view bytes);

// The index of the column named NAME in TABLE's header; -1 when there is none, -2 when two
// columns have that name.
int csvColumn(const CsvTable& table, std::string_view name);

// The values of the columns of a CSV table written as a raw data file.
struct RawConversion {
    std::string text;                // names, then one case per line
    int missingCells = 0;            // empty and "NA" cells, written as the missing code
    double missingCode = 0.0;        // the code written for them
    std::vector<TextError> errors;   // usable only when empty
};

// Writes the columns COLUMNS of TABLE, under the names NAMES (one per column, in order),
// as a raw data file. Empty cells and "NA" are missing values, written as MISSING_CODE.
// When CODE_IS_CHOSEN is false the code is only a proposal: should a value of the data
// equal it, the first of -99, -999, -9999 ... that no value equals is taken instead;
// when it is true such a value is an error, since it would read as missing. Numbers may
// have a sign and an exponent; a decimal comma, any other text, and a value that does not
// fit the raw data file's number syntax are errors at the cell's line and column.
RawConversion convertCsvToRaw(const CsvTable& table, const std::vector<int>& columns,
                              const std::vector<std::string>& names, double missingCode,
                              bool codeIsChosen);

}  // namespace kestrova
