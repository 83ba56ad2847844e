// Export of the results of the last extraction: the quality criteria, the estimates and,
// after a bootstrap run, the bootstrap statistics with their confidence intervals, as CSV
// files and one HTML report in a folder (results/results_export.h names the files).
#pragma once

#include <string_view>

#include "results/bootstrap_intervals.h"

namespace kestrova {

class Document;
class Host;
class ResultSet;
struct PipelineContext;

// Status of an export when there is nothing to export: no extraction since the model was
// opened, or the model changed since.
inline constexpr int kExportNoResults = 8003;
// The raw data of the run could not be read again.
inline constexpr int kExportNoData = 8004;

// Writes the results of CONTEXT's last extraction of DOCUMENT into FOLDER, the confidence
// intervals at LEVEL. After a bootstrap run the model is estimated once more with each case
// of the data left out in turn (a jackknife deck beside the bootstrap deck, "_jack1" added
// to its base name) for the acceleration of the BCa intervals; when that fails the BCa
// columns are NA and a warning says why. Each failure is shown once through HOST. Returns
// kOk, kExportNoResults, kExportNoData, or the status of results/results_export.h.
int ExportResults(Document& document, Host& host, PipelineContext& context,
                  std::string_view folder, double level = kDefaultConfidenceLevel);

// Estimates DOCUMENT's model with each case of the run left out in turn, from the jackknife
// deck DECK_PATH, into JACKKNIFE (deck row 0 the full sample, then one row per good deck).
// The document's run settings and pipeline state are as before afterwards. Returns kOk or
// kFailed.
int EstimateLeavingOneOut(Document& document, Host& host, const PipelineContext& context,
                          std::string_view deckPath, ResultSet& jackknife);

}  // namespace kestrova
