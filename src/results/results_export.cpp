#include "results/results_export.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "model/document.h"
#include "results/html_report.h"
#include "results/results_report.h"
#include "support/file_stream.h"
#include "support/temporary_name.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLineEnd = "\r\n";

// One CSV file: its name and its text.
struct CsvFile {
    std::string name;
    std::string text;

    void row(const std::vector<std::string>& fields)
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += ',';
            text += fields[i];
        }
        text += kLineEnd;
    }
};

std::vector<std::string> quoted(const std::vector<std::string>& labels)
{
    std::vector<std::string> fields;
    for (const std::string& label : labels)
        fields.push_back(csvField(label));
    return fields;
}

CsvFile squareTable(std::string name, const ResultLayout& layout,
                    const std::vector<std::vector<double>>& values)
{
    CsvFile file{std::move(name), {}};
    std::vector<std::string> header{""};
    for (const ResultLayout::Block& block : layout.blocks)
        header.push_back(csvField(block.label));
    file.row(header);
    for (std::size_t a = 0; a < layout.blocks.size(); ++a) {
        std::vector<std::string> fields{csvField(layout.blocks[a].label)};
        for (double v : values[a])
            fields.push_back(csvNumber(v));
        file.row(fields);
    }
    return file;
}

std::vector<CsvFile> csvFiles(const ResultsReport& report)
{
    const ResultLayout& layout = report.layout;
    const QualityCriteria& criteria = report.criteria;
    auto label = [&](std::size_t block) { return csvField(layout.blocks[block].label); };
    std::vector<CsvFile> files;

    CsvFile reliability{"reliability.csv", {}};
    reliability.row({"construct", "alpha", "rho_a", "rho_c", "ave"});
    for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
        const Reliability& r = criteria.reliability[b];
        reliability.row({label(b), csvNumber(r.alpha), csvNumber(r.rhoA), csvNumber(r.rhoC),
                         csvNumber(r.ave)});
    }
    files.push_back(std::move(reliability));
    files.push_back(squareTable("fornell_larcker.csv", layout, criteria.fornellLarcker));
    files.push_back(squareTable("htmt.csv", layout, criteria.htmt));

    CsvFile outerVif{"vif_outer.csv", {}};
    outerVif.row({"construct", "indicator", "vif"});
    for (const OuterVif& v : criteria.outerVif)
        outerVif.row({label(v.block), csvField(layout.blocks[v.block].indicatorNames[v.indicator]),
                      csvNumber(v.vif)});
    files.push_back(std::move(outerVif));

    CsvFile innerVif{"vif_inner.csv", {}};
    innerVif.row({"construct", "predictor", "vif"});
    for (const InnerVif& v : criteria.innerVif)
        innerVif.row({label(v.block), label(v.predictor), csvNumber(v.vif)});
    files.push_back(std::move(innerVif));

    CsvFile r2{"r2.csv", {}};
    r2.row({"construct", "r2", "r2_adj"});
    for (const ExplainedVariance& e : criteria.explained)
        r2.row({label(e.block), csvNumber(e.r2), csvNumber(e.r2Adjusted)});
    files.push_back(std::move(r2));

    CsvFile effects{"effects.csv", {}};
    effects.row({"from", "to", "direct", "indirect", "total"});
    for (const Effect& e : criteria.effects)
        effects.row({label(e.from), label(e.to), csvNumber(e.direct), csvNumber(e.indirect),
                     csvNumber(e.total)});
    files.push_back(std::move(effects));

    CsvFile f2{"f2.csv", {}};
    f2.row({"from", "to", "f2"});
    CsvFile paths{"paths.csv", {}};
    paths.row({"from", "to", "path"});
    for (std::size_t p = 0; p < layout.paths.size(); ++p) {
        const ResultLayout::Path& path = layout.paths[p];
        f2.row({label(path.from), label(path.to), csvNumber(criteria.f2[p])});
        paths.row({label(path.from), label(path.to), csvNumber(report.paths[p])});
    }
    files.push_back(std::move(f2));
    files.push_back(std::move(paths));

    CsvFile weights{"weights.csv", {}};
    weights.row({"construct", "indicator", "weight"});
    CsvFile loadings{"loadings.csv", {}};
    loadings.row({"construct", "indicator", "loading"});
    std::size_t k = 0;
    for (std::size_t b = 0; b < layout.blocks.size(); ++b)
        for (const std::string& name : layout.blocks[b].indicatorNames) {
            weights.row({label(b), csvField(name), csvNumber(report.weights[k])});
            loadings.row({label(b), csvField(name), csvNumber(report.loadings[k])});
            ++k;
        }
    files.push_back(std::move(weights));
    files.push_back(std::move(loadings));

    for (const BootstrapTable& table : report.bootstrap) {
        CsvFile file{"bootstrap_" + table.name + ".csv", {}};
        std::vector<std::string> header = table.keyColumns;
        for (const char* column :
             {"original", "mean", "se", "t", "p", "pct_lo", "pct_hi", "bca_lo", "bca_hi"})
            header.emplace_back(column);
        file.row(header);
        for (const BootstrapRow& row : table.rows) {
            const BootstrapSummary& s = row.summary;
            std::vector<std::string> fields = quoted(row.key);
            for (double v : {s.original, s.mean, s.se, s.t, s.p, s.percentileLow,
                             s.percentileHigh, s.bcaLow, s.bcaHigh})
                fields.push_back(csvNumber(v));
            file.row(fields);
        }
        files.push_back(std::move(file));
    }
    return files;
}

bool sameFile(const fs::path& a, const std::string& b)
{
    std::error_code ec;
    return !b.empty() && fs::exists(a, ec) && fs::equivalent(a, b, ec);
}

int writeWhole(const fs::path& path, std::string_view text)
{
    FileStream::Opened opened = FileStream::open(path.string(), OpenMode::Write);
    if (!opened.stream)
        return kExportWriteFailed;
    const bool written = opened.stream->writeBlock(text.data(), text.size()) == text.size();
    const int closed = opened.stream->close();
    return written && closed == sio::kOk ? kOk : kExportWriteFailed;
}

}  // namespace

std::string csvNumber(double value)
{
    if (!std::isfinite(value))
        return "NA";
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("NA");
}

std::string csvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

ExportOutcome exportResults(const ResultsReport& report, std::string_view folder,
                            const std::vector<std::string>& inputs)
{
    const fs::path directory(folder);
    std::vector<CsvFile> files = csvFiles(report);
    files.push_back({std::string(kHtmlReportFile), htmlReport(report)});
    for (const CsvFile& file : files)
        for (const std::string& input : inputs)
            if (sameFile(directory / file.name, input))
                return {kExportWouldReplaceInput, (directory / file.name).string()};
    std::error_code ec;
    const bool existed = fs::exists(directory, ec);
    fs::create_directories(directory, ec);
    if (ec || !fs::is_directory(directory, ec))
        return {kExportWriteFailed, directory.string()};
    // Every file goes to a temporary name first and all are renamed into place only when
    // every one was written whole; a failure (a full disk) removes what this export wrote,
    // and the folder when the export made it, so nothing of a failed export is left.
    std::vector<std::string> written;
    std::vector<fs::path> placed;
    const auto fail = [&](const fs::path& failed) {
        std::error_code ignored;
        for (const std::string& temporary : written)
            fs::remove(temporary, ignored);
        for (const fs::path& path : placed)
            fs::remove(path, ignored);
        if (!existed)
            fs::remove(directory, ignored);
        return ExportOutcome{kExportWriteFailed, failed.string()};
    };
    for (const CsvFile& file : files) {
        const fs::path target = directory / file.name;
        written.push_back(temporaryNameFor(target.string()));
        if (writeWhole(written.back(), file.text) != kOk)
            return fail(target);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path target = directory / files[i].name;
        fs::rename(written[i], target, ec);
        if (ec)
            return fail(target);
        placed.push_back(target);
    }
    return {kOk, {}};
}

}  // namespace kestrova
