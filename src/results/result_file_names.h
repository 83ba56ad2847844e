// Names of the files an extraction writes besides the engine's listing.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// The file FILE_NAME in the directory of the file at PATH (the working directory when PATH
// names no directory).
std::string fileBeside(std::string_view path, std::string_view fileName);

// The resampling report of the listing at LISTING_PATH: its extension replaced by ".out", or
// ".out" appended when it has none. When that would be the listing's own name (a listing
// named "*.out"), ".out" is appended to the whole name, so the report never overwrites it.
std::string resamplingReportPath(std::string_view listingPath);

// The raw result files beside the report at REPORT_PATH.
struct RawFileNames {
    std::string weights;
    std::string loadings;
    std::string paths;
};

// With APPEND_REPORT_NAME (the batch setting APPEND_RAW_FILENAMES) the report's name with its
// extension replaced by ".raw_wts.out", ".raw_lds.out" and ".raw_pth.out"; otherwise
// "raw_wts.out", "raw_lds.out" and "raw_pth.out" in the report's directory.
RawFileNames rawFileNames(std::string_view reportPath, bool appendReportName);

}  // namespace kestrova
