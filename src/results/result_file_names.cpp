#include "results/result_file_names.h"

#include "support/path_names.h"

namespace kestrova {

std::string fileBeside(std::string_view path, std::string_view fileName)
{
    const std::size_t slash = path.rfind('/');
    std::string out(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
    out += fileName;
    return out;
}

std::string resamplingReportPath(std::string_view listingPath)
{
    std::string report(withoutExtension(listingPath));
    report += ".out";
    if (report == listingPath)
        report += ".out";
    return report;
}

RawFileNames rawFileNames(std::string_view reportPath, bool appendReportName)
{
    if (appendReportName) {
        const std::string base(withoutExtension(reportPath));
        return {base + ".raw_wts.out", base + ".raw_lds.out", base + ".raw_pth.out"};
    }
    return {fileBeside(reportPath, "raw_wts.out"), fileBeside(reportPath, "raw_lds.out"),
            fileBeside(reportPath, "raw_pth.out")};
}

}  // namespace kestrova
