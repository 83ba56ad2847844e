// Supplied values: a file that gives, for the weights, the loadings or the path
// coefficients, the values a resampling report shows and uses in place of the mean of
// subsamples.
#pragma once

#include <string_view>

namespace kestrova {

class ResultSet;

// The supplied-values file a resampling extraction reads, from the working directory.
inline constexpr std::string_view kSuppliedValuesFile = "parameters.sub";

// Reads the supplied-values file at PATH, when it exists, into the supplied rows of the
// weights, loadings and path-coefficient tables of RESULTS (created for the model). After a
// 14-character heading, up to three sections follow in any order: a word beginning with
// "Paths", "Loadings" or "Weights", then one number per link or attached indicator. Only a
// section whose numbers are all there sets its table's supplied-values flag; a word that is
// no number ends its section, and the word after it is read as the next section name. A
// word counts only when a blank or a line end follows it.
void readSuppliedValues(ResultSet& results, std::string_view path);

}  // namespace kestrova
