#include "results/resampling_report.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/document.h"
#include "model/elements.h"
#include "results/listing_reader.h"
#include "results/report_text.h"
#include "results/resampling_statistics.h"
#include "results/result_file_names.h"
#include "results/result_set.h"
#include "support/file_identity.h"
#include "support/file_stream.h"
#include "support/interruption.h"
#include "support/run_state.h"
#include "support/temporary_name.h"

namespace kestrova {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kRuleLength = 68;
constexpr std::size_t kValueWidth = 12;
constexpr int kStatisticDecimals = 4;
constexpr std::size_t kExcludedPerLine = 15;

std::string rule() { return std::string(kRuleLength, '=') + std::string(kCrLf); }

// A file being written under a temporary name beside PATH; after a failed open or write
// every later write does nothing. close() renames the complete file into place, so that an
// interrupted or failed run never leaves a half-written report under its name; until then
// (and after a failure) an earlier file of that name stays as it was.
class OutputFile {
public:
    explicit OutputFile(std::string path)
        : path_(std::move(path)), temporary_(temporaryNameFor(path_)), partial_(temporary_)
    {
        removeStaleTemporaries(path_);
        FileStream::Opened opened = FileStream::open(temporary_, OpenMode::Write);
        stream_ = std::move(opened.stream);
        status_ = opened.status;
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (stream_ != nullptr)
            stream_->close();
        if (!renamed_)
            ::unlink(temporary_.c_str());
    }
    bool isOpen() const { return stream_ != nullptr; }
    int openStatus() const { return status_; }
    void put(std::string_view text)
    {
        if (stream_ != nullptr && !failed_ &&
            stream_->writeBlock(text.data(), text.size()) != text.size())
            failed_ = true;
    }
    // 0, or kFailed when the file could not be opened, written or put in place.
    int close()
    {
        if (stream_ == nullptr)
            return kFailed;
        const int closed = stream_->close();
        stream_.reset();
        if (failed_ || closed != sio::kOk)
            return kFailed;
        renamed_ = ::rename(temporary_.c_str(), path_.c_str()) == 0;
        return renamed_ ? kOk : kFailed;
    }

private:
    std::string path_;
    std::string temporary_;
    interruption::PartialFile partial_;
    std::unique_ptr<FileStream> stream_;
    int status_ = sio::kOk;
    bool failed_ = false;
    bool renamed_ = false;
};

std::string_view labelOf(const Construct& c) { return c.label.view(); }

std::string_view nameOf(const Document& document, const Indicator& indicator)
{
    const IndicatorName* name = document.nameAt(indicator.nameIndex);
    return name != nullptr ? name->name.view() : std::string_view();
}

// The head of the report and of each raw file.
std::string header(const Document& document, const RunState& run, const ResultSet& results,
                   RunKind kind)
{
    const bool jackknife = kind == RunKind::Jackknife;
    const RunSettings& settings = document.settings;
    const long long cases = document.rawShape().cases;
    std::string text;
    auto line = [&](std::string_view part) {
        text += part;
        text += "\r\n\r\n";
    };
    line(std::string(jackknife ? "Jackknife" : "Bootstrap") + " raw data generated for " +
         document.ownerLine.str());
    line("Number of cases in full model: " + std::to_string(cases));
    if (jackknife)
        line("Jackknife deletion number: " + std::to_string(settings.jackknifeNumber));
    else
        line("Number of cases per sample: " +
             std::to_string(settings.bootstrapCases != 0 ? settings.bootstrapCases : cases));
    line("Number of samples generated: " + std::to_string(results.subsamples));
    line("Number of good samples: " + std::to_string(results.goodSubsamples));
    const std::vector<std::int32_t>& status = run.deckStatus;
    if (results.goodSubsamples != results.subsamples && !status.empty()) {
        std::vector<std::size_t> excluded(results.unreadableDecks);
        for (std::size_t deck = 1; deck <= results.subsamples && deck < status.size(); ++deck)
            if (status[deck] == kDeckFailed)
                excluded.push_back(deck);
        std::sort(excluded.begin(), excluded.end());
        text += "The following samples were not included in the calculations due\r\n"
                "to error detection:\r\n    ";
        for (std::size_t k = 0; k < excluded.size(); ++k) {
            text += std::to_string(excluded[k]);
            if (k + 1 < excluded.size())
                text += ",";
            if ((k + 1) % kExcludedPerLine == 0)
                text += "\r\n    ";
        }
        text += "\r\n\r\n";
        if (!results.unreadableDecks.empty()) {
            text += "Of these, the engine ran these samples clean but their results could not "
                    "be read\r\nfrom the listing:\r\n    ";
            for (std::size_t k = 0; k < results.unreadableDecks.size(); ++k) {
                text += std::to_string(results.unreadableDecks[k]);
                if (k + 1 < results.unreadableDecks.size())
                    text += ",";
                if ((k + 1) % kExcludedPerLine == 0)
                    text += "\r\n    ";
            }
            text += "\r\n\r\n";
        }
    }
    return text;
}

// A number of the report's tables.
std::string tableNumber(double v) { return fixedField(v, kStatisticDecimals, kValueWidth); }

// The statistic rows an indicator line shows after the full-sample value, by run kind.
constexpr StatisticRow kBootstrapColumns[] = {kSubsampleMean, kStandardError, kTStatistic};
constexpr StatisticRow kJackknifeColumns[] = {kSubsampleMean,   kJackknifeEstimate,
                                              kStandardDeviation, kStandardError,
                                              kTStatistic,      kAdjustedStandardError,
                                              kAdjustedTStatistic};

// The weights or loadings table ID as the report shows it; RELIABILITY adds each
// construct's composite reliability and average variance extracted.
std::string indicatorTable(const Document& document, const ResultSet& results, TableId id,
                           RunKind kind, bool reliability)
{
    const bool jackknife = kind == RunKind::Jackknife;
    std::string text;
    if (jackknife)
        text += "                    Original    Mean of     Jackknife   Standard    Standard    "
                "T-Statistic Standard    T-Statistic\r\n"
                "                    sample      subsamples  estimate    deviation   error       "
                "            error       (adjusted)\r\n"
                "                    estimate                                                    "
                "            (adjusted)\r\n";
    else
        text += "                    Original    Mean of     Standard    T-Statistic\r\n"
                "                    sample      subsamples  error\r\n"
                "                    estimate\r\n";
    const ResultTable& table = results.table(id);
    const std::span<const StatisticRow> rows =
        jackknife ? std::span<const StatisticRow>(kJackknifeColumns)
                  : std::span<const StatisticRow>(kBootstrapColumns);
    std::size_t column = 0, c = 0;
    for (const Construct& construct : document.constructs()) {
        if (c > 0)
            text += kCrLf;
        text += shortName(labelOf(construct)) + ":\r\n";
        if (reliability)
            text += "(Composite Reliability = " +
                    fixedField(results.table(TableId::CompositeReliabilities).statisticRow(0)[c],
                               3, 10) +
                    " , AVE = " +
                    fixedField(
                        results.table(TableId::AverageVariancesExtracted).statisticRow(0)[c], 3,
                        10) +
                    " )\r\n";
        for (const Indicator& indicator : construct.indicators) {
            text += "    " + shortName(nameOf(document, indicator)) + "  ";
            text += tableNumber(table.deckRow(0)[column]);
            for (StatisticRow r : rows)
                text += tableNumber(table.statisticRow(r)[column]);
            text += kCrLf;
            ++column;
        }
        ++c;
    }
    return text;
}

// The link column of the first link from each construct to each construct, or -1.
std::vector<std::vector<long>> linkColumns(const Document& document)
{
    const auto count = static_cast<std::size_t>(document.constructCount());
    std::vector<std::vector<long>> columns(count, std::vector<long>(count, -1));
    long column = 0;
    std::size_t source = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links) {
            const auto target = static_cast<std::size_t>(link.target);
            if (target < count && columns[source][target] < 0)
                columns[source][target] = column;
            ++column;
        }
        ++source;
    }
    return columns;
}

// The path coefficients VALUES (one per link column) as a matrix of target rows and source
// columns.
std::string pathMatrix(const Document& document, std::span<const double> values)
{
    const std::vector<std::vector<long>> columns = linkColumns(document);
    std::string text = "                 ";
    for (const Construct& c : document.constructs())
        text += shortName(labelOf(c)) + "    ";
    text += kCrLf;
    std::size_t r = 0;
    for (const Construct& target : document.constructs()) {
        text += shortName(labelOf(target)) + "      ";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const long column = columns[c][r];
            text += tableNumber(column >= 0 ? values[static_cast<std::size_t>(column)] : 0.0);
        }
        text += kCrLf;
        ++r;
    }
    return text;
}

// One set of report tables from the statistic rows of the tables in hand.
void writeTables(OutputFile& report, const Document& document, const ResultSet& results,
                 RunKind kind)
{
    const bool jackknife = kind == RunKind::Jackknife;
    report.put("\r\n\r\n");
    report.put("Outer Model Weights:\r\n" + rule());
    report.put(indicatorTable(document, results, TableId::Weights, kind, false));
    report.put(rule() + "\r\n\r\n");
    report.put("Outer Model Loadings:\r\n" + rule());
    report.put(indicatorTable(document, results, TableId::Loadings, kind, !jackknife));
    report.put(rule() + "\r\n\r\n");
    if (document.totalLinks() == 0)
        return;
    const ResultTable& paths = results.table(TableId::PathCoefficients);
    struct Matrix {
        std::string_view title;
        int row;  // a statistic row, or -1 for deck row 0
        bool jackknifeOnly;
    };
    static constexpr Matrix kMatrices[] = {
        {"Path Coefficients Table (Original Sample Estimate):", -1, false},
        {"Path Coefficients Table (Mean of Subsamples):", kSubsampleMean, false},
        {"Path Coefficients Table (Jackknife Estimate):", kJackknifeEstimate, true},
        {"Path Coefficients Table (Standard Deviation):", kStandardDeviation, true},
        {"Path Coefficients Table (Standard Error):", kStandardError, false},
        {"Path Coefficients Table (T-Statistic)", kTStatistic, false},
        {"Path Coefficients Table (Standard Error Adjusted):", kAdjustedStandardError, true},
        {"Path Coefficients Table (T-Statistic Adjusted)", kAdjustedTStatistic, true},
    };
    for (const Matrix& m : kMatrices) {
        if (m.jackknifeOnly && !jackknife)
            continue;
        const std::span<const double> values =
            m.row < 0 ? paths.deckRow(0) : paths.statisticRow(static_cast<std::size_t>(m.row));
        report.put(std::string(m.title) + "\r\n" + rule());
        report.put(pathMatrix(document, values));
        report.put(rule() + "\r\n\r\n");
    }
}

void computeAll(ResultSet& results, RunKind kind, bool keepSigns)
{
    for (TableId id : {TableId::Weights, TableId::Loadings, TableId::PathCoefficients})
        computeStatistics(results.table(id), kind, keepSigns);
}

// --- Raw files -----------------------------------------------------------------------

struct RawFile {
    TableId table;
    std::string_view title;
    std::string path;
};

// The column line of raw file FILE: "construct.indicator" or "source.target" labels.
std::string rawColumnLine(const Document& document, const RawFile& file)
{
    std::string text;
    if (file.table == TableId::PathCoefficients) {
        for (const Construct& c : document.constructs())
            for (const ConstructLink& link : c.links) {
                const Construct* target = document.constructAt(link.target);
                text += shortName(labelOf(c)) + "." +
                        shortName(target != nullptr ? labelOf(*target) : std::string_view()) +
                        "\t";
            }
    } else {
        for (const Construct& c : document.constructs())
            for (const Indicator& indicator : c.indicators)
                text += shortName(labelOf(c)) + "." + shortName(nameOf(document, indicator)) +
                        "\t";
    }
    text += kCrLf;
    return text;
}

// One section of raw file FILE: the rule, the title with SUFFIX, the column line and every
// subsample row, with individual sign changes when INDIVIDUAL is set.
void writeRawSection(OutputFile& out, const Document& document, const ResultSet& results,
                     const RawFile& file, std::string_view suffix, bool individual)
{
    out.put(rule());
    out.put(std::string(file.title) + std::string(suffix) + "\r\n");
    out.put(rawColumnLine(document, file));
    const ResultTable& table = results.table(file.table);
    std::string line;
    for (std::size_t i = 1; i < table.deckRows(); ++i) {
        line.clear();
        for (std::size_t j = 0; j < table.columns(); ++j) {
            const double full = table.deckRow(0)[j];
            double v = table.deckRow(i)[j];
            if (individual && ((full < 0.0 && v > 0.0) || (full > 0.0 && v < 0.0)))
                v = -v;
            line += fixedText(v, kStatisticDecimals);
            line += '\t';
        }
        line += kCrLf;
        out.put(line);
    }
}

std::vector<RawFile> rawFiles(std::string_view reportPath, bool appendRawFileNames)
{
    RawFileNames names = rawFileNames(reportPath, appendRawFileNames);
    return {{TableId::Weights, "Outer Model Weights:", std::move(names.weights)},
            {TableId::Loadings, "Outer Model Loadings:", std::move(names.loadings)},
            {TableId::PathCoefficients, "Paths:", std::move(names.paths)}};
}

// True when the tables of RESULTS hold every good deck of DOCUMENT's model.
bool fitsModel(const Document& document, const ResultSet& results)
{
    const std::size_t rows = results.goodSubsamples + 1;
    auto fits = [&](TableId id, int columns) {
        const ResultTable& t = results.table(id);
        return t.columns() == static_cast<std::size_t>(columns) && t.deckRows() == rows &&
               t.statisticRows() == kStatisticRows;
    };
    return fits(TableId::Weights, document.totalAttachedIndicators()) &&
           fits(TableId::Loadings, document.totalAttachedIndicators()) &&
           fits(TableId::PathCoefficients, document.totalLinks()) &&
           results.table(TableId::CompositeReliabilities).columns() ==
               static_cast<std::size_t>(document.constructCount()) &&
           results.table(TableId::AverageVariancesExtracted).columns() ==
               static_cast<std::size_t>(document.constructCount());
}

}  // namespace

int writeResamplingReport(Document& document, const RunState& run, ResultSet& results,
                          RunKind kind, std::string_view reportPath, bool appendRawFileNames)
{
    if (results.goodSubsamples < 2 || !fitsModel(document, results) ||
        (kind != RunKind::Jackknife && kind != RunKind::Bootstrap))
        return kFailed;
    const std::vector<RawFile> raw = rawFiles(reportPath, appendRawFileNames);
    const std::uint32_t flags = document.settings.resamplingFlags;
    const RunInputs& inputs = run.inputs;
    if (!inputs.replacedBy(reportPath).empty())
        return kFailed;
    if ((flags & kOutputRawData) != 0)
        for (const RawFile& file : raw)
            if (!inputs.replacedBy(file.path).empty())
                return kFailed;
    OutputFile report{std::string(reportPath)};
    if (!report.isOpen())
        return kFailed;
    const std::string head = header(document, run, results, kind);
    computeReliabilities(document, results);

    // The raw files stay open until the report is complete: their last section follows the
    // report's construct-level sign changes.
    std::vector<std::unique_ptr<OutputFile>> rawOut;
    if ((flags & kOutputRawData) != 0)
        for (const RawFile& file : raw) {
            OutputFile& out = *rawOut.emplace_back(std::make_unique<OutputFile>(file.path));
            out.put(head);
            if ((flags & kPreprocessNormal) != 0)
                writeRawSection(out, document, results, file, "", false);
            if ((flags & kPreprocessInd) != 0)
                writeRawSection(out, document, results, file, " (With Individual Sign Changes)",
                                true);
        }

    if ((flags & kSignCorrection) != 0)
        correctFullSampleSigns(document, results);

    report.put(head);
    const bool changeLines = (flags & kPreprocessReport) != 0;
    const LineSink toReport = [&](std::string_view line) { report.put(line); };
    if ((flags & kPreprocessNormal) != 0) {
        computeAll(results, kind, true);
        writeTables(report, document, results, kind);
    }
    if ((flags & kPreprocessInd) != 0) {
        report.put("\r\nOutput results with individual sign change preprocessing:\r\n\r\n");
        if (changeLines) {
            static constexpr std::pair<std::string_view, TableId> kDetails[] = {
                {"\r\nChange details for Weights:\r\n\r\n", TableId::Weights},
                {"\r\nChange details for Loadings:\r\n\r\n", TableId::Loadings},
                {"\r\nChange details for Paths:\r\n\r\n", TableId::PathCoefficients},
            };
            for (const auto& [title, id] : kDetails) {
                report.put(title);
                if (writeIndividualChangeLines(document, results, id, toReport) != kOk)
                    return kFailed;
            }
        }
        computeAll(results, kind, false);
        writeTables(report, document, results, kind);
    }
    if ((flags & kPreprocessCst) != 0) {
        report.put("\r\nOutput results with Construct Level sign change preprocessing:\r\n\r\n");
        applyConstructSignChanges(document, results, changeLines ? toReport : LineSink());
        computeAll(results, kind, true);
        writeTables(report, document, results, kind);
    }
    if (report.close() != kOk)
        return kFailed;

    if ((flags & kOutputRawData) == 0)
        return kOk;
    int status = kOk;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const RawFile& file = raw[i];
        OutputFile& out = *rawOut[i];
        if ((flags & kPreprocessCst) != 0)
            writeRawSection(out, document, results, file, " (With Construct Level Sign Changes)",
                            false);
        out.put(rule());
        const bool opened = out.isOpen();
        const int closed = out.close();
        if (file.table == TableId::PathCoefficients && (!opened || closed != kOk))
            status = opened ? closed : out.openStatus();
    }
    return status;
}

int writeResamplingResults(Document& document, const RunState& run, ResultSet& results,
                           RunKind kind, std::string_view listingPath, const ResamplingFiles& files)
{
    readSuppliedValues(results, files.suppliedValues);
    return writeResamplingReport(document, run, results, kind, resamplingReportPath(listingPath),
                                 files.appendRawFileNames);
}

}  // namespace kestrova
