#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "deck/csv_data.h"

namespace kestrova {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct CsvCase {
    const char* name;
    std::string bytes;
    char delimiter;
    std::vector<std::string> header;
    Rows rows;
    std::vector<int> lines;
};

void PrintTo(const CsvCase& c, std::ostream* os)
{
    *os << c.name;
}

class CsvReading : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, ReadsHeaderAndRows)
{
    const CsvCase& c = GetParam();
    const CsvRead read = parseCsv(c.bytes);
    EXPECT_EQ(formatTextErrors("d.csv", read.errors), "");
    EXPECT_EQ(read.table.delimiter, c.delimiter);
    EXPECT_EQ(read.table.header, c.header);
    EXPECT_EQ(read.table.rows, c.rows);
    EXPECT_EQ(read.table.rowLines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CsvReading,
    ::testing::Values(
        CsvCase{"commas", "a,b\n1,2\n3,4\n", ',', {"a", "b"}, Rows{{"1", "2"}, {"3", "4"}}, {2, 3}},
        CsvCase{"semicolons", "a;b\n1;2\n", ';', {"a", "b"}, Rows{{"1", "2"}}, {2}},
        CsvCase{"tabs", "a b\tc\n1\t2\n", '\t', {"a b", "c"}, Rows{{"1", "2"}}, {2}},
        CsvCase{"quoted_commas_do_not_count", "\"x,1\";\"y,2\"\n5;6\n", ';', {"x,1", "y,2"},
                Rows{{"5", "6"}}, {2}},
        CsvCase{"crlf_and_no_final_line_end", "a,b\r\n1,2\r\n3,4", ',', {"a", "b"},
                Rows{{"1", "2"}, {"3", "4"}}, {2, 3}},
        CsvCase{"lone_cr", "a,b\r1,2\r", ',', {"a", "b"}, Rows{{"1", "2"}}, {2}},
        CsvCase{"bom", "\xEF\xBB\xBF" "a,b\n1,2\n", ',', {"a", "b"}, Rows{{"1", "2"}}, {2}},
        CsvCase{"quotes", "\"a\",\"b, c\"\n\"1\",\"say \"\"hi\"\"\"\n", ',', {"a", "b, c"},
                Rows{{"1", "say \"hi\""}}, {2}},
        CsvCase{"quoted_line_break", "a,b\n\"x\ny\",2\n3,4\n", ',', {"a", "b"},
                Rows{{"x\ny", "2"}, {"3", "4"}}, {2, 4}},
        CsvCase{"blanks_around_fields", " a , b \n 1 ,\"2\" \n", ',', {"a", "b"},
                Rows{{"1", "2"}}, {2}},
        CsvCase{"empty_cells_and_na", "a,b,c\n,NA,3\n1,,\n", ',', {"a", "b", "c"},
                Rows{{"", "NA", "3"}, {"1", "", ""}}, {2, 3}},
        CsvCase{"empty_lines_skipped", "\na,b\n\n1,2\n\n", ',', {"a", "b"}, Rows{{"1", "2"}}, {4}},
        CsvCase{"one_column", "a\n1\n2\n", ',', {"a"}, Rows{{"1"}, {"2"}}, {2, 3}}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

TEST(CsvReading, FaultsHaveTheirLines)
{
    struct Case {
        std::string bytes, messages;
    } cases[] = {
        {"a,b\n1,2,3\n4\n5,6\n",
         "d.csv:2:1: this row has 3 fields, the header has 2\n"
         "d.csv:3:1: this row has 1 fields, the header has 2\n"},
        {"a,b\n1,\"2\n3,4\n", "d.csv:2:2: a quoted field is not closed\n"},
        {"a,b\n1,\"2\"x\n", "d.csv:2:2: text after the closing quote of a field\n"},
        {"", "d.csv:1:1: the data file is empty: no header row of column names\n"},
        {"\r\n\r\n", "d.csv:1:1: the data file is empty: no header row of column names\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTextErrors("d.csv", parseCsv(c.bytes).errors), c.messages) << c.bytes;
}

TEST(CsvReading, FindsColumnsByExactName)
{
    const CsvTable table = parseCsv("a,B,a\n1,2,3\n").table;
    EXPECT_EQ(csvColumn(table, "B"), 1);
    EXPECT_EQ(csvColumn(table, "b"), -1);
    EXPECT_EQ(csvColumn(table, "a"), -2);
}

TEST(CsvToRaw, WritesTheChosenColumnsInModelOrderInTheRawNumberSyntax)
{
    const CsvTable table = parseCsv("id,x,y\nr1,+1.5,2e3\nr2,-0.25,1E-4\nr3,007,-3\n").table;
    const RawConversion raw = convertCsvToRaw(table, {2, 1}, {"Y", "X"}, -99.0, false);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors), "");
    EXPECT_EQ(raw.text, "Y X\n2000 1.5\n0.0001 -0.25\n-3 7\n");
    EXPECT_EQ(raw.missingCells, 0);
}

TEST(CsvToRaw, MissingCellsGetTheCodeOrAFreeOne)
{
    const CsvTable table = parseCsv("a;b\n0;NA\n;2\n-99;3\n").table;
    // 0 (the proposed code) and -99 occur in the data: -999 is the first free code.
    RawConversion raw = convertCsvToRaw(table, {0, 1}, {"a", "b"}, 0.0, false);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors), "");
    EXPECT_EQ(raw.text, "a b\n0 -999\n-999 2\n-99 3\n");
    EXPECT_EQ(raw.missingCells, 2);
    EXPECT_EQ(raw.missingCode, -999.0);
    // A code the user chose stays, and a value equal to it is refused.
    raw = convertCsvToRaw(table, {0, 1}, {"a", "b"}, 5.5, true);
    EXPECT_EQ(raw.text, "a b\n0 5.5\n5.5 2\n-99 3\n");
    raw = convertCsvToRaw(table, {0, 1}, {"a", "b"}, -99.0, true);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors),
              "d.csv:4:1: \"-99\" in column \"a\" equals the missing-value code -99 and would "
              "read as missing; choose another missing value (NULL_VALUE)\n");
    EXPECT_EQ(raw.text, "");

    // Every code tried occurs in the data: refused rather than mistaken for data.
    std::string crowded = "a\nNA\n0\n";
    for (double code = -99.0; code > -1e18; code = code * 10.0 - 9.0)
        crowded += std::to_string(static_cast<long long>(code)) + "\n";
    const CsvTable full = parseCsv(crowded).table;
    raw = convertCsvToRaw(full, {0}, {"a"}, 0.0, false);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors),
              "d.csv:1:1: every missing-value code tried (0, -99, -999 ...) is a value of the "
              "data; choose another missing value (NULL_VALUE)\n");
}

TEST(CsvToRaw, ACodeIsFreeOnlyWhenNoValueReadsAsItInTheDeck)
{
    // 0.004 stays apart from the code 0 in a deck, which carries the data's decimals; 1e-30
    // does not (a deck holds at most 24 decimals), so 0 is taken and -99 chosen, and a chosen
    // 0 is refused.
    const CsvTable near = parseCsv("a,b\n0.004,NA\n-9.001,2\n").table;
    RawConversion raw = convertCsvToRaw(near, {0, 1}, {"a", "b"}, 0.0, false);
    EXPECT_EQ(raw.missingCode, 0.0);
    raw = convertCsvToRaw(near, {0, 1}, {"a", "b"}, -9.0, true);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors), "");

    const CsvTable tiny = parseCsv("a,b\n1e-30,NA\n1,2\n").table;
    raw = convertCsvToRaw(tiny, {0, 1}, {"a", "b"}, 0.0, false);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors), "");
    EXPECT_EQ(raw.missingCode, -99.0);
    raw = convertCsvToRaw(tiny, {0, 1}, {"a", "b"}, 0.0, true);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors),
              "d.csv:2:1: \"1e-30\" in column \"a\" equals the missing-value code 0 and would "
              "read as missing; choose another missing value (NULL_VALUE)\n");
}

TEST(CsvToRaw, RefusesDecimalCommasTextAndHugeNumbers)
{
    const CsvTable table = parseCsv("a;b;c\n3,5;x;1e300\n1;2;3\n").table;
    const RawConversion raw = convertCsvToRaw(table, {0, 1, 2}, {"a", "b", "c"}, 0.0, false);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors),
              "d.csv:2:1: \"3,5\" in column \"a\" has a decimal comma; write numbers with a "
              "decimal point\n"
              "d.csv:2:2: \"x\" in column \"b\" is not a number\n"
              "d.csv:2:3: \"1e300\" in column \"c\" is too large for a raw data file\n");
    EXPECT_EQ(raw.text, "");
}

TEST(CsvToRaw, RefusesATableWithoutRows)
{
    const RawConversion raw = convertCsvToRaw(parseCsv("a,b\n").table, {0}, {"a"}, 0.0, false);
    EXPECT_EQ(formatTextErrors("d.csv", raw.errors),
              "d.csv:1:1: the data file holds no rows of data\n");
}

TEST(CsvToRaw, ValuesAreWrittenAlikeUnderACommaDecimalLocale)
{
    const char* previous = std::setlocale(LC_ALL, "de_DE.UTF-8");
    const CsvTable table = parseCsv("a\n1.25\n").table;
    const RawConversion raw = convertCsvToRaw(table, {0}, {"a"}, 0.0, false);
    if (previous != nullptr)
        std::setlocale(LC_ALL, "C");
    EXPECT_EQ(raw.text, "a\n1.25\n");
}

}  // namespace
}  // namespace kestrova
