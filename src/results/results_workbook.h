// The results export as one Excel workbook: a sheet per table of the report, named as its
// CSV file, with the same header row and rows, numbers stored as numbers. The only file of
// the program that knows the workbook format (through libxlsxwriter).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct ReportTable;

// The workbook's file name inside the export folder.
inline constexpr std::string_view kWorkbookFile = "results.xlsx";

// Writes TABLES as the workbook PATH: one sheet per table, its columns in the first row, a
// value that is not defined as the text "NA". The workbook is written under a temporary name
// beside PATH and renamed into place, so PATH is never a part of a workbook. False when it
// could not be written.
bool writeWorkbook(const std::vector<ReportTable>& tables, const std::string& path);

}  // namespace kestrova
