// The results export: every table of a results report as a CSV file in one folder (fixed
// file names and columns, a header row, comma-separated, "." as the decimal point, each
// number with all the digits it needs to read back exactly, "NA" for a value that is not
// defined), with the HTML report beside them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct ResultsReport;

// Status of an export besides kOk: a file could not be written, or it would replace one of
// the inputs of the run.
inline constexpr int kExportWriteFailed = 8001;
inline constexpr int kExportWouldReplaceInput = 8002;

// The HTML report's file name inside the export folder.
inline constexpr std::string_view kHtmlReportFile = "report.html";

// VALUE as a CSV number: the shortest text that reads back as VALUE, "NA" when it is not a
// finite number.
std::string csvNumber(double value);
// TEXT as a CSV field: quoted (with inner quotes doubled) when it holds a comma, a quote or a
// line break.
std::string csvField(std::string_view text);

struct ExportOutcome {
    int status = 0;
    std::string path;  // the file that failed or would replace an input
};

// Writes REPORT into FOLDER (created when missing): the CSV files of the criteria and the
// estimates, after a bootstrap run the bootstrap_<table>.csv files, and the HTML report.
// Nothing is written when one of the files would be one of INPUTS.
ExportOutcome exportResults(const ResultsReport& report, std::string_view folder,
                            const std::vector<std::string>& inputs);

}  // namespace kestrova
