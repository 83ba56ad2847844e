// A plain-text summary of the estimates a model holds: the path coefficients of its links
// and the R-squared of its endogenous constructs, as the diagram would show them.
#pragma once

#include <string>

namespace kestrova {

class Document;

// Lines "Path coefficients" with one "  FROM -> TO  VALUE" line per link whose value may be
// shown, then "R-squared" with one "  CONSTRUCT  VALUE" line per construct whose R-squared
// may be shown; values with 4 decimals, labels on one line. "No estimates." when DOCUMENT
// holds none.
std::string resultSummary(const Document& document);

}  // namespace kestrova
