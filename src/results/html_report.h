// The results report as one self-contained HTML page: the tables of a results report, the
// path diagram with its estimates as inline SVG and, after a bootstrap run, a histogram of
// each path's bootstrap distribution. It needs nothing but a browser.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

struct ResultsReport;

// TEXT with the characters HTML gives a meaning (& < > ") written as entities.
std::string htmlEscape(std::string_view text);

// The whole page of REPORT.
std::string htmlReport(const ResultsReport& report);

}  // namespace kestrova
