// The resampling report of a jackknife or bootstrap run and its raw result files: the
// statistics of the weights, loadings and path coefficients for each preprocessing mode the
// run settings select (no change, individual sign changes, construct-level sign changes),
// and every subsample's values for other programs.
#pragma once

#include <string>
#include <string_view>

#include "results/listing_reader.h"
#include "results/supplied_values.h"

namespace kestrova {

class Document;
class ResultSet;
struct RunState;

// How the files of a resampling extraction are named and found.
struct ResamplingFiles {
    bool appendRawFileNames = false;  // APPEND_RAW_FILENAMES of a batch run
    std::string suppliedValues{kSuppliedValuesFile};  // read when it exists
};

// What a pipeline calls after extractResults() has read every good deck of the resampling
// listing at LISTING_PATH (run KIND, jackknife or bootstrap, whose deck outcomes and inputs
// RUN holds) into RESULTS: reads the supplied values, computes the statistics with the sign
// changes the run settings select, and writes the report (resamplingReportPath of the
// listing) and, when OUTPUT_RAW_DATA is set, the raw files. Returns writeResamplingReport's
// status.
int writeResamplingResults(Document& document, const RunState& run, ResultSet& results,
                           RunKind kind, std::string_view listingPath,
                           const ResamplingFiles& files = {});

// Computes the statistics of RESULTS (every good deck read, created for DOCUMENT's model) and
// writes the report to REPORT_PATH and the raw files beside it; the report names the decks
// RUN's deck status array marks failed, and no file may replace one of RUN's inputs. Returns
// 0; kFailed when there are fewer than two good subsamples, the tables do not fit the model,
// the report cannot be written, or a change line's indicator cannot be found (after an
// internal-error report); with raw output, the status of a failed opening of the path raw
// file for its construct-level section.
int writeResamplingReport(Document& document, const RunState& run, ResultSet& results,
                          RunKind kind, std::string_view reportPath, bool appendRawFileNames);

}  // namespace kestrova
