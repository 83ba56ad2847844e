#include "results/results_report.h"

#include <cmath>
#include <functional>

#include "results/result_set.h"

namespace kestrova {
namespace {

// The values of one estimate in rows FIRST.. of a table.
using Estimate = std::function<double(const ResultSet& results, std::size_t row)>;

std::vector<double> rowsOf(const ResultSet* results, std::size_t first, const Estimate& estimate)
{
    std::vector<double> values;
    if (results == nullptr)
        return values;
    const std::size_t rows = results->table(TableId::Weights).deckRows();
    for (std::size_t row = first; row < rows; ++row)
        values.push_back(estimate(*results, row));
    return values;
}

BootstrapRow bootstrapRow(std::vector<std::string> key, const ResultSet& results,
                          const ResultSet* jackknife, double level, const Estimate& estimate)
{
    const std::vector<double> samples = rowsOf(&results, 1, estimate);
    const std::vector<double> left = rowsOf(jackknife, 1, estimate);
    return {std::move(key), summariseBootstrap(estimate(results, 0), samples, left, level)};
}

Estimate column(TableId id, std::size_t column)
{
    return [id, column](const ResultSet& results, std::size_t row) {
        return results.table(id).deckRow(row)[column];
    };
}

// The effect of the pair at INDEX of the effects list of a row (the list's pairs depend on
// the model only).
Estimate effect(const ResultLayout& layout, std::size_t index, bool total)
{
    return [&layout, index, total](const ResultSet& results, std::size_t row) {
        const Effect e =
            effectsOf(layout, results.table(TableId::PathCoefficients).deckRow(row))[index];
        return total ? e.total : e.indirect;
    };
}

std::vector<BootstrapTable> bootstrapTables(const ResultsReport& report, const ResultSet& results,
                                            const ResultSet* jackknife, double level)
{
    const ResultLayout& layout = report.layout;
    auto row = [&](std::vector<std::string> key, const Estimate& estimate) {
        return bootstrapRow(std::move(key), results, jackknife, level, estimate);
    };
    BootstrapTable paths{"paths", "Path coefficients", {"from", "to"}, {}};
    for (const ResultLayout::Path& path : layout.paths)
        paths.rows.push_back(row({layout.blocks[path.from].label, layout.blocks[path.to].label},
                                 column(TableId::PathCoefficients, path.column)));
    BootstrapTable weights{"weights", "Outer weights", {"construct", "indicator"}, {}};
    BootstrapTable loadings{"loadings", "Outer loadings", {"construct", "indicator"}, {}};
    for (const ResultLayout::Block& block : layout.blocks)
        for (std::size_t k = 0; k < block.indicatorColumns.size(); ++k) {
            weights.rows.push_back(row({block.label, block.indicatorNames[k]},
                                       column(TableId::Weights, block.indicatorColumns[k])));
            loadings.rows.push_back(row({block.label, block.indicatorNames[k]},
                                        column(TableId::Loadings, block.indicatorColumns[k])));
        }
    BootstrapTable indirect{"indirect_effects", "Indirect effects", {"from", "to"}, {}};
    BootstrapTable total{"total_effects", "Total effects", {"from", "to"}, {}};
    const std::vector<Effect>& effects = report.criteria.effects;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        std::vector<std::string> key{layout.blocks[effects[i].from].label,
                                     layout.blocks[effects[i].to].label};
        if (effects[i].mediated)
            indirect.rows.push_back(row(key, effect(layout, i, false)));
        total.rows.push_back(row(key, effect(layout, i, true)));
    }
    BootstrapTable r2{"r2", "R-squared", {"construct"}, {}};
    for (const ExplainedVariance& e : report.criteria.explained)
        r2.rows.push_back(row({layout.blocks[e.block].label},
                              column(TableId::RSquared, layout.blocks[e.block].column)));
    return {std::move(paths), std::move(weights), std::move(loadings), std::move(indirect),
            std::move(total), std::move(r2)};
}

// The bootstrap table of the HTMT ratio of every pair of blocks (first block before the
// second) that has one.
BootstrapTable htmtTable(const ResultsReport& report, const HtmtResamples& htmt, double level)
{
    BootstrapTable table{"htmt", "HTMT", {"construct_1", "construct_2"}, {}};
    const std::vector<std::vector<double>>& original = report.criteria.htmt;
    for (std::size_t a = 0; a < original.size(); ++a)
        for (std::size_t b = a + 1; b < original.size(); ++b) {
            if (!std::isfinite(original[a][b]))
                continue;
            std::vector<double> samples, left;
            for (const auto& m : htmt.samples)
                samples.push_back(m[a][b]);
            for (const auto& m : htmt.jackknife)
                left.push_back(m[a][b]);
            table.rows.push_back({{report.layout.blocks[a].label, report.layout.blocks[b].label},
                                  summariseBootstrap(original[a][b], samples, left, level)});
        }
    return table;
}

}  // namespace

ResultsReport buildResultsReport(const ResultLayout& layout, const ResultSet& results,
                                 std::span<const DataCase> cases, int metric, bool bootstrap,
                                 const ResultSet* jackknife, double level,
                                 const HtmtResamples* htmt)
{
    ResultsReport report;
    report.layout = layout;
    for (const ResultLayout::Block& block : layout.blocks) {
        for (std::size_t column : block.indicatorColumns) {
            report.weights.push_back(results.table(TableId::Weights).deckRow(0)[column]);
            report.loadings.push_back(results.table(TableId::Loadings).deckRow(0)[column]);
        }
        report.rSquared.push_back(results.table(TableId::RSquared).deckRow(0)[block.column]);
    }
    for (const ResultLayout::Path& path : layout.paths)
        report.paths.push_back(results.table(TableId::PathCoefficients).deckRow(0)[path.column]);
    report.criteria = computeQualityCriteria(layout, results, 0, cases, metric);
    report.level = level;
    if (bootstrap && results.table(TableId::Weights).deckRows() > 2) {
        report.samples = results.table(TableId::Weights).deckRows() - 1;
        report.bootstrap = bootstrapTables(report, results, jackknife, level);
        if (htmt != nullptr && !htmt->samples.empty())
            report.bootstrap.push_back(htmtTable(report, *htmt, level));
        for (const ResultLayout::Path& path : layout.paths)
            report.pathSamples.push_back(
                rowsOf(&results, 1, column(TableId::PathCoefficients, path.column)));
    }
    return report;
}

}  // namespace kestrova
