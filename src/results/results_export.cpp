#include "results/results_export.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "results/html_report.h"
#include "results/report_tables.h"
#include "results/results_workbook.h"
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

std::vector<CsvFile> csvFiles(const std::vector<ReportTable>& tables)
{
    std::vector<CsvFile> files;
    for (const ReportTable& table : tables) {
        CsvFile file{table.name + ".csv", {}};
        std::vector<std::string> fields;
        for (const std::string& column : table.columns)
            fields.push_back(csvField(column));
        file.row(fields);
        for (const ReportTable::Row& row : table.rows) {
            fields.clear();
            for (const std::string& key : row.keys)
                fields.push_back(csvField(key));
            for (double v : row.values)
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
    const std::vector<ReportTable> tables = reportTables(report);
    std::vector<CsvFile> files = csvFiles(tables);
    files.push_back({std::string(kHtmlReportFile), htmlReport(report)});
    const fs::path workbook = directory / kWorkbookFile;
    for (const std::string& input : inputs) {
        for (const CsvFile& file : files)
            if (sameFile(directory / file.name, input))
                return {kExportWouldReplaceInput, (directory / file.name).string()};
        if (sameFile(workbook, input))
            return {kExportWouldReplaceInput, workbook.string()};
    }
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
    std::vector<fs::path> targets;
    for (const CsvFile& file : files) {
        targets.push_back(directory / file.name);
        written.push_back(temporaryNameFor(targets.back().string()));
        if (writeWhole(written.back(), file.text) != kOk)
            return fail(targets.back());
    }
    targets.push_back(workbook);
    written.push_back(temporaryNameFor(workbook.string()));
    if (!writeWorkbook(tables, written.back()))
        return fail(workbook);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        fs::rename(written[i], targets[i], ec);
        if (ec)
            return fail(targets[i]);
        placed.push_back(targets[i]);
    }
    return {kOk, {}};
}

}  // namespace kestrova
