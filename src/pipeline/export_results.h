// Export of the results of the last extraction: the quality criteria, the estimates and,
// after a bootstrap run, the bootstrap statistics with their confidence intervals, as CSV
// files and one HTML report in a folder (results/results_export.h names the files).
#pragma once

#include <cstddef>
#include <string_view>

#include "results/bootstrap_intervals.h"

namespace kestrova {

class Document;
class Host;
class ResultSet;
struct PipelineContext;
struct ResultsReport;
struct RunSettings;

// Status of an export when there is nothing to export: no extraction since the model was
// opened, or the model changed since.
inline constexpr int kExportNoResults = 8003;
// The raw data of the run could not be read again.
inline constexpr int kExportNoData = 8004;
// The engine reported errors in the run's full-sample deck: its estimates are not exported.
inline constexpr int kExportEngineErrors = 8005;

// Makes REPORT of the results of CONTEXT's last extraction of DOCUMENT, every estimate at
// the full precision the engine handed over, the confidence intervals at LEVEL. After a
// bootstrap run the model is estimated once more with each case of the data left out in
// turn (a jackknife deck made as the engine reads it and never written, its listing beside
// the bootstrap deck with "_jack1" added to its base name) for the acceleration of the BCa
// intervals; when that fails the BCa values are NA and a
// warning says why. Each failure is shown once through HOST. Returns kOk,
// kExportNoResults or kExportNoData.
int MakeResultsReport(Document& document, Host& host, PipelineContext& context, double level,
                      ResultsReport& report);

// Writes the report of MakeResultsReport into FOLDER as CSV files and an HTML page. Returns
// kExportEngineErrors (nothing written) after a run the engine reported errors in, what
// MakeResultsReport returns, or the status of results/results_export.h.
int ExportResults(Document& document, Host& host, PipelineContext& context,
                  std::string_view folder, double level = kDefaultConfidenceLevel);

// Most case records the jackknife deck of the BCa acceleration holds, about: a run of more
// cases leaves out groups of consecutive cases instead of single cases.
inline constexpr std::size_t kMaxLeaveOutRecords = 1000000;

// How many consecutive cases the jackknife of the BCa acceleration leaves out at a time for
// a run of CASES cases: 1, or for large data the smallest group size that keeps the deck near
// kMaxLeaveOutRecords case records (with at least 20 groups).
int leaveOutGroupSize(std::size_t cases);

// Estimates DOCUMENT's model with each group of GROUP_SIZE consecutive cases of the run
// written with SETTINGS left out in turn, from the jackknife deck DECK_PATH, into JACKKNIFE
// (deck row 0 the full sample, then one row per good deck). The document's run settings and
// CONTEXT's run state are not changed. Returns kOk or kFailed.
int EstimateLeavingOneOut(Document& document, const RunSettings& settings, Host& host,
                          const PipelineContext& context, std::string_view deckPath,
                          int groupSize, ResultSet& jackknife);

}  // namespace kestrova
