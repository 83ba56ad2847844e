#include "results/resampling_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/elements.h"
#include "results/report_text.h"
#include "support/internal_error.h"

namespace kestrova {
namespace {

// True when A and B have strictly opposite signs; a zero on either side never counts.
bool signsDiffer(double a, double b) { return (a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0); }

// The indicator columns of one construct: FIRST .. FIRST + COUNT - 1.
struct Block {
    std::size_t first;
    std::size_t count;
};

std::vector<Block> blocksOf(const Document& document)
{
    std::vector<Block> blocks;
    std::size_t column = 0;
    for (const Construct& c : document.constructs()) {
        const auto count = static_cast<std::size_t>(c.indicatorCount());
        blocks.push_back({column, count});
        column += count;
    }
    return blocks;
}

// A link with its table column and the indices of its ends.
struct LinkEnds {
    std::size_t column;
    std::size_t source;
    std::size_t target;
};

std::vector<LinkEnds> linksOf(const Document& document)
{
    std::vector<LinkEnds> links;
    std::size_t source = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links)
            links.push_back({links.size(), source, static_cast<std::size_t>(link.target)});
        ++source;
    }
    return links;
}

std::string constructName(const Document& document, std::size_t index)
{
    const Construct* c = document.constructAt(static_cast<int>(index));
    return shortName(c != nullptr ? c->label.view() : std::string_view());
}

std::string_view changeText(double fullSample)
{
    return fullSample < 0.0 ? ", changed from positive to negative.\r\n"
                            : ", changed from negative to positive.\r\n";
}

// The construct and indicator names of every indicator column; false after an
// internal-error report when COLUMNS exceeds the model's indicators or a name is missing.
bool indicatorColumnNames(const Document& document, std::size_t columns,
                          std::vector<std::pair<std::string, std::string>>& names)
{
    for (const Construct& c : document.constructs())
        for (const Indicator& indicator : c.indicators) {
            const IndicatorName* name = document.nameAt(indicator.nameIndex);
            if (name == nullptr) {
                KESTROVA_INTERNAL_ERROR(document.host(), "PLS - Internal Error (pg7)");
                return false;
            }
            names.emplace_back(shortName(c.label.view()), shortName(name->name.view()));
        }
    if (names.size() < columns) {
        KESTROVA_INTERNAL_ERROR(document.host(), "PLS - Internal Error (pg6)");
        return false;
    }
    return true;
}

}  // namespace

bool computeStatistics(ResultTable& table, RunKind kind, bool keepSigns)
{
    if (table.deckRows() < 3 || table.statisticRows() < kStatisticRows)
        return false;
    const std::size_t count = table.deckRows() - 1;
    const auto n = static_cast<double>(count);
    const bool jackknife = kind == RunKind::Jackknife;
    // F, the integer quotient of 2N - 1 by N - 1: 3 for N = 2, else 2.
    const auto f = static_cast<double>((2 * count - 1) / (count - 1));
    std::vector<double> e(count), q(count);
    auto row = [&](StatisticRow r) { return table.statisticRow(r); };
    const bool supplied = table.suppliedValues && table.suppliedRow.size() >= table.columns();
    for (std::size_t j = 0; j < table.columns(); ++j) {
        const double full = table.deckRow(0)[j];
        double pseudoSum = 0.0, estimateSum = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            e[i] = table.deckRow(i + 1)[j];
            if (!keepSigns && signsDiffer(full, e[i]))
                e[i] = -e[i];
            q[i] = n * full - (n - 1.0) * e[i];
            pseudoSum += q[i];
            estimateSum += e[i];
        }
        row(kPseudoValueSum)[j] = pseudoSum;
        row(kEstimateSum)[j] = estimateSum;
        const double jackknifeEstimate = pseudoSum / n;
        row(kJackknifeEstimate)[j] = jackknifeEstimate;
        const double mean = supplied ? table.suppliedRow[j] : estimateSum / n;
        row(kSubsampleMean)[j] = mean;
        double squares = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double d = jackknife ? q[i] - jackknifeEstimate : e[i] - mean;
            squares += d * d;
        }
        row(kSquaredDeviations)[j] = squares;
        if (jackknife) {
            const double deviation = std::sqrt(squares / (n - 1.0));
            const double error = deviation / std::sqrt(n);
            const double adjusted = std::sqrt(f) * error;
            row(kStandardDeviation)[j] = deviation;
            row(kStandardError)[j] = error;
            row(kAdjustedStandardError)[j] = adjusted;
            row(kTStatistic)[j] = error == 0.0 ? 0.0 : std::fabs(jackknifeEstimate / error);
            row(kAdjustedTStatistic)[j] =
                error == 0.0 ? 0.0 : std::fabs(jackknifeEstimate / adjusted);
        } else {
            const double error = std::sqrt(squares / (n - 1.0));
            row(kStandardError)[j] = error;
            row(kTStatistic)[j] = error == 0.0 ? 0.0 : std::fabs(full / error);
        }
    }
    return true;
}

void computeReliabilities(const Document& document, ResultSet& results)
{
    const ResultTable& loadings = results.table(TableId::Loadings);
    ResultTable& reliability = results.table(TableId::CompositeReliabilities);
    ResultTable& variance = results.table(TableId::AverageVariancesExtracted);
    if (loadings.deckRows() == 0 || reliability.statisticRows() == 0 ||
        variance.statisticRows() == 0)
        return;
    const std::vector<Block> blocks = blocksOf(document);
    for (std::size_t c = 0; c < blocks.size() && c < reliability.columns(); ++c) {
        double sum = 0.0, squares = 0.0, error = 0.0;
        for (std::size_t x = blocks[c].first;
             x < blocks[c].first + blocks[c].count && x < loadings.columns(); ++x) {
            const double l = loadings.deckRow(0)[x];
            sum += std::fabs(l);
            squares += l * l;
            error += 1.0 - l * l;
        }
        reliability.statisticRow(0)[c] = sum * sum / (sum * sum + error);
        variance.statisticRow(0)[c] = squares / (squares + error);
    }
}

int writeIndividualChangeLines(const Document& document, const ResultSet& results, TableId id,
                               const LineSink& out)
{
    const ResultTable& table = results.table(id);
    if (table.deckRows() == 0)
        return kOk;
    const bool paths = id == TableId::PathCoefficients;
    std::vector<std::pair<std::string, std::string>> names;
    if (paths) {
        for (const LinkEnds& link : linksOf(document))
            names.emplace_back(constructName(document, link.source),
                               constructName(document, link.target));
    } else if (!indicatorColumnNames(document, table.columns(), names)) {
        return kFailed;
    }
    const std::span<const double> full = table.deckRow(0);
    for (std::size_t i = 1; i < table.deckRows(); ++i) {
        const std::span<const double> sample = table.deckRow(i);
        for (std::size_t j = 0; j < table.columns() && j < names.size(); ++j) {
            if (!signsDiffer(full[j], sample[j]))
                continue;
            std::string line = "Sample " + std::to_string(i);
            line += paths ? ", Path from Latent Variable " : ", Latent Variable ";
            line += names[j].first;
            line += paths ? ", to Latent Variable " : ", Indicator ";
            line += names[j].second;
            line += changeText(full[j]);
            out(line);
        }
    }
    return kOk;
}

std::vector<bool> constructSignChanges(const Document& document, ResultSet& results,
                                       const LineSink& report)
{
    ResultTable& weights = results.table(TableId::Weights);
    ResultTable& loadings = results.table(TableId::Loadings);
    ResultTable& paths = results.table(TableId::PathCoefficients);
    const std::vector<Block> blocks = blocksOf(document);
    // The links between constructs in the order of their source and then their target.
    std::vector<LinkEnds> links = linksOf(document);
    std::erase_if(links, [&](const LinkEnds& link) { return link.target >= blocks.size(); });
    std::stable_sort(links.begin(), links.end(), [](const LinkEnds& x, const LinkEnds& y) {
        return x.source != y.source ? x.source < y.source : x.target < y.target;
    });
    std::vector<bool> flipped(blocks.size(), false);
    for (std::size_t i = 1; i < loadings.deckRows(); ++i) {
        const std::span<const double> full = loadings.deckRow(0);
        const std::span<double> sample = loadings.deckRow(i);
        for (std::size_t c = 0; c < blocks.size(); ++c) {
            double apart = 0.0, together = 0.0;
            const std::size_t end = blocks[c].first + blocks[c].count;
            for (std::size_t x = blocks[c].first; x < end; ++x) {
                apart += std::fabs(full[x] - sample[x]);
                together += std::fabs(full[x] + sample[x]);
            }
            flipped[c] = blocks[c].count > 0 && apart > together;
            if (!flipped[c])
                continue;
            for (std::size_t x = blocks[c].first; x < end; ++x) {
                sample[x] = -sample[x];
                weights.deckRow(i)[x] = -weights.deckRow(i)[x];
            }
            if (report)
                report("Sample " + std::to_string(i) + ", Latent Variable " +
                       constructName(document, c) + ", Weight's and Loading's signs changed.\r\n");
        }
        for (const LinkEnds& link : links) {
            if (flipped[link.source] == flipped[link.target])
                continue;
            paths.deckRow(i)[link.column] = -paths.deckRow(i)[link.column];
            if (report)
                report("Sample " + std::to_string(i) + ", Signs changed between Latent Variable " +
                       constructName(document, link.source) + ", and Latent variable " +
                       constructName(document, link.target) + ".\r\n");
        }
    }
    return flipped;
}

void applyConstructSignChanges(Document& document, ResultSet& results, const LineSink& report)
{
    const std::vector<bool> flipped = constructSignChanges(document, results, report);
    std::size_t c = 0;
    for (Construct& construct : document.constructs())
        construct.signFlipped = flipped[c++];
}

std::vector<bool> fullSampleSignFlips(const Document& document, ResultSet& results)
{
    const std::span<double> weights = results.table(TableId::Weights).deckRow(0);
    const std::span<double> loadings = results.table(TableId::Loadings).deckRow(0);
    const std::span<double> paths = results.table(TableId::PathCoefficients).deckRow(0);
    std::vector<bool> flipped;
    std::size_t column = 0;
    for (const Construct& c : document.constructs()) {
        double sum = 0.0;
        for (std::size_t x = column; x < column + c.indicators.count(); ++x)
            sum += loadings[x];
        flipped.push_back(sum < 0.0);
        for (std::size_t x = column; x < column + c.indicators.count(); ++x)
            if (flipped.back()) {
                weights[x] = -weights[x];
                loadings[x] = -loadings[x];
            }
        column += c.indicators.count();
    }
    std::size_t linkColumn = 0, source = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links) {
            const bool ends = link.target >= 0 && link.target < document.constructCount();
            if (ends && flipped[source] != flipped[static_cast<std::size_t>(link.target)])
                paths[linkColumn] = -paths[linkColumn];
            ++linkColumn;
        }
        ++source;
    }
    return flipped;
}

void correctFullSampleSigns(Document& document, ResultSet& results)
{
    const std::vector<bool> flipped = fullSampleSignFlips(document, results);
    const std::span<const double> weights = results.table(TableId::Weights).deckRow(0);
    const std::span<const double> loadings = results.table(TableId::Loadings).deckRow(0);
    const std::span<const double> paths = results.table(TableId::PathCoefficients).deckRow(0);
    std::size_t column = 0, linkColumn = 0, c = 0;
    for (Construct& construct : document.constructs()) {
        construct.signFlipped = flipped[c++];
        for (Indicator& indicator : construct.indicators) {
            if (construct.signFlipped) {
                indicator.values[kIndicatorWeight] = weights[column];
                indicator.values[kIndicatorLoading] = loadings[column];
            }
            ++column;
        }
    }
    c = 0;
    for (Construct& construct : document.constructs()) {
        for (ConstructLink& link : construct.links) {
            const Construct* target = document.constructAt(link.target);
            if (target != nullptr && flipped[c] != target->signFlipped)
                link.pathCoefficient = paths[linkColumn];
            ++linkColumn;
        }
        ++c;
    }
    document.valuesWritten();
}

}  // namespace kestrova
