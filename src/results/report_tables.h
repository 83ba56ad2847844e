// The tables of a results report as the export writes them: one per CSV file and per sheet
// of the workbook, in the order a paper reports them (paths, loadings, weights, reliability
// and validity, collinearity, explained variance, effect sizes, effects, Q-squared), each
// bootstrap table after the estimates it tests. The results window shows the same tables.
// Also the guidelines a value is judged by and the stars of a p value.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct ResultsReport;

struct ReportTable {
    struct Row {
        std::vector<std::string> keys;  // the labels of the key columns
        std::vector<double> values;     // one per value column; NaN where not defined
    };
    std::string name;   // the CSV file less ".csv", and the workbook's sheet
    std::string title;  // what a reader calls the table
    std::vector<std::string> columns;  // the key columns, then the value columns
    std::size_t keyColumns = 0;
    std::vector<Row> rows;
};

// Every table of REPORT: the bootstrap tables only after a bootstrap run, "q2" only after a
// blindfolding run.
std::vector<ReportTable> reportTables(const ResultsReport& report);

// A threshold of the common guidelines for the value column COLUMN of the table NAME: a value
// below LIMIT (or above it, when UPPER) misses it.
struct Guideline {
    std::string_view table;
    std::string_view column;  // empty: every value column
    double limit;
    bool upper;
    std::string_view text;    // what a missed value shows, e.g. "AVE below 0.5"
};

// The guidelines the tables are judged by.
std::span<const Guideline> guidelines();

// What the value in ROW and value column VALUE of TABLE misses: the text of a guideline, a
// Fornell-Larcker correlation above the square root of an AVE, or nothing (empty).
std::string_view missedGuideline(const ReportTable& table, std::size_t row, std::size_t value);

// The stars of a two-sided P: "***" below 0.001, "**" below 0.01, "*" below 0.05, else empty.
std::string_view significanceStars(double p);

// The column of the p values in a bootstrap table.
inline constexpr std::string_view kPColumn = "p";

}  // namespace kestrova
