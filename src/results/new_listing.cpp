#include "results/new_listing.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/elements.h"
#include "model/run_settings.h"
#include "results/report_text.h"
#include "results/result_file_names.h"
#include "results/result_set.h"
#include "support/file_identity.h"
#include "support/file_stream.h"

namespace kestrova {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kPathField = 10;
constexpr std::size_t kPathLabelLength = 9;
constexpr std::size_t kLabelColumn = 30;
constexpr std::size_t kIndicatorNameLength = 10;

std::string line(std::string_view text) { return std::string(text) + std::string(kLineEnd); }

std::string repeated(std::string_view text, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string pathLabel(const Construct& c) { return std::string(c.label.view().substr(0, kPathLabelLength)); }

// The path coefficients of deck row ROW as a matrix: one row per target construct, one
// column per source construct.
std::string pathBlock(const Document& document, const ResultSet& results, std::size_t row)
{
    const auto count = static_cast<std::size_t>(document.constructCount());
    std::vector<double> matrix(count * count, 0.0);
    std::vector<bool> seen(count * count, false);
    const std::span<const double> paths = results.table(TableId::PathCoefficients).deckRow(row);
    std::size_t column = 0, source = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links) {
            const auto target = static_cast<std::size_t>(link.target);
            if (target < count && !seen[target * count + source] && column < paths.size()) {
                matrix[target * count + source] = paths[column];
                seen[target * count + source] = true;
            }
            ++column;
        }
        ++source;
    }
    const std::string rule = line(repeated("==========", count + 1));
    std::string text = line("Path Coefficients") + rule + std::string(kPathField, ' ');
    for (const Construct& c : document.constructs())
        text += padLeft(pathLabel(c), kPathField);
    text += kLineEnd;
    text += line(std::string(kPathField, ' ') + repeated(" ---------", count));
    std::size_t r = 0;
    for (const Construct& c : document.constructs()) {
        text += padRight(pathLabel(c), kPathField);
        for (std::size_t s = 0; s < count; ++s)
            text += fixedField(matrix[r * count + s], 4, 10);
        text += kLineEnd;
        ++r;
    }
    return text + rule + line("") + line("");
}

std::string innerBlock(const Document& document, const ResultSet& results, std::size_t row)
{
    const std::string rule = line(std::string(95, '='));
    std::string text = line("Inner Model") + rule +
                       line("Construct Name                Mean       Location     Mult.RSq   "
                            "AvResVar   AvCommun   AvRedund") +
                       line("--------------------          ---------- ----------   --------   "
                            "--------   --------   --------");
    std::size_t c = 0;
    for (const Construct& construct : document.constructs()) {
        text += padRight(construct.label.view(), kLabelColumn);
        for (std::size_t v = 0; v < kObjectValues; ++v)
            text += fixedField(results.table(constructTable(v)).deckRow(row)[c], 4, 10) + " ";
        text += kLineEnd;
        ++c;
    }
    return text + rule + line("") + line("");
}

std::string outerBlock(const Document& document, const ResultSet& results, std::size_t row,
                       NewListingKind kind)
{
    const std::string rule = line(std::string(93, '='));
    std::string text =
        line("Outer Model") + rule +
        line(std::string(std::string_view("Construct Name                         ").substr(0, kLabelColumn)) +
             "Ind Name    Weight  Loading Location ResidVar Communal Redundan") +
        line(kind == NewListingKind::Extraction
                 ? "--------------------          --------    ------  ------- -------- -------- "
                   "-------- --------"
                 : "--------------------          --------     ------ ------- -------- -------- "
                   "-------- --------");
    std::size_t column = 0;
    for (const Construct& c : document.constructs()) {
        text += padRight(c.label.view(), kLabelColumn);
        bool first = true;
        for (const Indicator& indicator : c.indicators) {
            if (!first)
                text += std::string(kLabelColumn, ' ');
            first = false;
            const IndicatorName* name = document.nameAt(indicator.nameIndex);
            const std::string_view text10 =
                name != nullptr ? name->name.view().substr(0, kIndicatorNameLength) : "";
            text += padRight(text10, kIndicatorNameLength);
            for (std::size_t v = 0; v < kObjectValues; ++v)
                text += fixedField(results.table(indicatorTable(v)).deckRow(row)[column], 4, 8) + " ";
            text += kLineEnd;
            ++column;
        }
        // A construct without indicators still ends its line.
        if (first)
            text += kLineEnd;
    }
    return text + rule;
}

bool fitsModel(const Document& document, const ResultSet& results, std::size_t blocks)
{
    auto fits = [&](TableId id, int columns) {
        const ResultTable& t = results.table(id);
        return t.columns() == static_cast<std::size_t>(columns) && t.deckRows() >= blocks;
    };
    bool ok = fits(TableId::PathCoefficients, document.totalLinks());
    for (std::size_t v = 0; v < kObjectValues; ++v)
        ok = ok && fits(indicatorTable(v), document.totalAttachedIndicators()) &&
             fits(constructTable(v), document.constructCount());
    return ok;
}

}  // namespace

int writeNewListing(const Document& document, const RunInputs& inputs, const ResultSet& results,
                    std::size_t blocks, std::string_view path, NewListingKind kind)
{
    if (!fitsModel(document, results, blocks) || !inputs.replacedBy(path).empty())
        return kFailed;
    FileStream::Opened opened = FileStream::open(path, OpenMode::Write);
    if (opened.stream == nullptr)
        return kFailed;
    FileStream& out = *opened.stream;
    bool written = true;
    auto put = [&](const std::string& text) {
        written = written && out.writeBlock(text.data(), text.size()) == text.size();
    };
    put(line("Subsamples: " + std::to_string(blocks)) + line("Dimensions: 0") + line(""));
    for (std::size_t b = 0; b < blocks; ++b) {
        put(line("") + line("") + line("Subsample: " + std::to_string(b)) + line("") + line("") +
            line(""));
        put(pathBlock(document, results, b));
        put(innerBlock(document, results, b));
        put(outerBlock(document, results, b, kind));
    }
    const int closed = out.close();
    return written && closed == sio::kOk ? kOk : kFailed;
}

void writeNewListingFile(const Document& document, const RunInputs& inputs,
                         const ResultSet& results, std::string_view listingPath)
{
    if ((document.kelvoOptions & kNewLstOutput) == 0)
        return;
    writeNewListing(document, inputs, results,
                    results.table(TableId::PathCoefficients).deckRows(),
                    fileBeside(listingPath, kNewListingFile));
}

}  // namespace kestrova
