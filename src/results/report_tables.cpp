/*
 * Turns a finished results report into tables of text keys and numbers, and judges single values
 * of those tables against thresholds. The builder walks the layout, pairs each label with the
 * estimates stored at the same index, and lets a bootstrap table follow the estimates it belongs
 * to. The judging side sees only a finished table, so it finds its rule by table name and column
 * heading. Those strings are therefore shared keys: a name changed in the builder must change in
 * the guideline list too.
 */
#include "results/report_tables.h"

#include <array>
#include <cmath>

#include "results/results_report.h"

namespace kestrova {
namespace {

using Row = ReportTable::Row;

// Row index and value column index are both block indices here, which is what lets missedGuideline
// find the diagonal of the Fornell-Larcker table. VALUES needs one row per block of the layout.
ReportTable squareReportTable(std::string name, std::string title, const ResultLayout& layout,
                        const std::vector<std::vector<double>>& values)
{
    ReportTable table{std::move(name), std::move(title), {""}, 1, {}};
    for (const ResultLayout::Block& block : layout.blocks)
        table.columns.push_back(block.label);
    for (std::size_t a = 0; a < layout.blocks.size(); ++a)
        table.rows.push_back({{layout.blocks[a].label}, values[a]});
    return table;
}

// The bootstrap table of REPORT called NAME, if the run made one.
const BootstrapTable* bootstrapTable(const ResultsReport& report, std::string_view name)
{
    for (const BootstrapTable& table : report.bootstrap)
        if (table.name == name)
            return &table;
    return nullptr;
}

// Does nothing when the run made no such table, so reportTables can call it unconditionally
// straight after pushing the matching estimates.
void addBootstrap(const ResultsReport& report, std::string_view name,
                  std::vector<ReportTable>& tables)
{
    const BootstrapTable* bootstrap = bootstrapTable(report, name);
    if (bootstrap == nullptr)
        return;
    // The "bootstrap_" prefix is how missedGuideline recognises these tables; "htmt" becomes
    // "bootstrap_htmt", which has its own entry in kGuidelines.
    ReportTable table{"bootstrap_" + bootstrap->name, bootstrap->title + " (bootstrap)",
                      bootstrap->keyColumns, bootstrap->keyColumns.size(), {}};
    // These nine headings must keep the order of the nine summary values pushed below, and the
    // heading "p" must stay equal to kPColumn, or the significance guideline no longer finds its
    // column.
    for (const char* column :
         {"original", "mean", "se", "t", "p", "pct_lo", "pct_hi", "bca_lo", "bca_hi"})
        table.columns.emplace_back(column);
    for (const BootstrapRow& row : bootstrap->rows) {
        const BootstrapSummary& s = row.summary;
        table.rows.push_back({row.key,
                              {s.original, s.mean, s.se, s.t, s.p, s.percentileLow,
                               s.percentileHigh, s.bcaLow, s.bcaHigh}});
    }
    tables.push_back(std::move(table));
}

// Puts the construct's own totals first, with an empty indicator key, then one row per indicator.
// The block index is used unchecked, so the caller has to check it.
ReportTable blindfoldTable(const ResultsReport& report, const BlindfoldResult& blindfold)
{
    const ResultLayout::Block& block = report.layout.blocks[blindfold.block];
    ReportTable table{"q2",
                      std::string("Q-squared (blindfolding, ") +
                          (blindfold.redundancy ? "cross-validated redundancy" : "communality") +
                          ", omission distance " + std::to_string(blindfold.omissionDistance) +
                          ")",
                      {"construct", "indicator", "sse", "sso", "q2"},
                      2,
                      {}};
    table.rows.push_back({{block.label, ""}, {blindfold.sse, blindfold.sso, blindfold.q2}});
    // The length of indicatorQ2 drives the loop, so the SSE and SSO vectors and the block's
    // indicator names must be at least as long.
    for (std::size_t k = 0; k < blindfold.indicatorQ2.size(); ++k)
        table.rows.push_back({{block.label, block.indicatorNames[k]},
                              {blindfold.indicatorSse[k], blindfold.indicatorSso[k],
                               blindfold.indicatorQ2[k]}});
    return table;
}

constexpr std::array kGuidelines{
    Guideline{"reliability", "alpha", 0.7, false, "Cronbach's alpha below 0.7"},
    Guideline{"reliability", "rho_a", 0.7, false, "rho_A below 0.7"},
    Guideline{"reliability", "rho_c", 0.7, false, "composite reliability below 0.7"},
    Guideline{"reliability", "ave", 0.5, false, "AVE below 0.5"},
    Guideline{"htmt", "", 0.9, true, "HTMT above 0.9"},
    Guideline{"bootstrap_htmt", "original", 0.9, true, "HTMT above 0.9"},
    Guideline{"vif_outer", "vif", 5.0, true, "VIF above 5"},
    Guideline{"vif_inner", "vif", 5.0, true, "VIF above 5"},
    Guideline{"", kPColumn, 0.05, true, "not significant (p above 0.05)"},
};

// Used both to name the table and to recognise it in missedGuideline, so the two cannot drift
// apart.
constexpr std::string_view kFornellLarcker = "fornell_larcker";
constexpr std::string_view kFornellLarckerText =
    "correlation above the square root of an AVE (Fornell-Larcker)";

}  // namespace

std::vector<ReportTable> reportTables(const ResultsReport& report)
{
    const ResultLayout& layout = report.layout;
    const QualityCriteria& criteria = report.criteria;
    auto label = [&](std::size_t block) { return layout.blocks[block].label; };
    std::vector<ReportTable> tables;

    ReportTable paths{"paths", "Path coefficients", {"from", "to", "path"}, 2, {}};
    // Filled in the same loop as the path table because both hold one value per layout path, but
    // pushed only after R-squared to keep the reporting order.
    ReportTable f2{"f2", "Effect sizes (f-squared)", {"from", "to", "f2"}, 2, {}};
    for (std::size_t p = 0; p < layout.paths.size(); ++p) {
        const ResultLayout::Path& path = layout.paths[p];
        paths.rows.push_back({{label(path.from), label(path.to)}, {report.paths[p]}});
        f2.rows.push_back({{label(path.from), label(path.to)}, {criteria.f2[p]}});
    }
    tables.push_back(std::move(paths));
    addBootstrap(report, "paths", tables);

    ReportTable loadings{"loadings", "Outer loadings", {"construct", "indicator", "loading"}, 2,
                         {}};
    ReportTable weights{"weights", "Outer weights", {"construct", "indicator", "weight"}, 2, {}};
    // Counts indicators across all blocks, since the loadings and weights are flat lists in layout
    // order. With blocks of 2 and 3 indicators, the second block starts at k = 2.
    std::size_t k = 0;
    for (std::size_t b = 0; b < layout.blocks.size(); ++b)
        for (const std::string& name : layout.blocks[b].indicatorNames) {
            loadings.rows.push_back({{label(b), name}, {report.loadings[k]}});
            weights.rows.push_back({{label(b), name}, {report.weights[k]}});
            ++k;
        }
    tables.push_back(std::move(loadings));
    addBootstrap(report, "loadings", tables);
    tables.push_back(std::move(weights));
    addBootstrap(report, "weights", tables);

    ReportTable reliability{"reliability",
                            "Reliability and convergent validity",
                            {"construct", "alpha", "rho_a", "rho_c", "ave"},
                            1,
                            {}};
    for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
        const Reliability& r = criteria.reliability[b];
        reliability.rows.push_back({{label(b)}, {r.alpha, r.rhoA, r.rhoC, r.ave}});
    }
    tables.push_back(std::move(reliability));
    tables.push_back(squareReportTable(std::string(kFornellLarcker), "Fornell-Larcker criterion",
                                 layout, criteria.fornellLarcker));
    tables.push_back(
        squareReportTable("htmt", "Heterotrait-monotrait ratio (HTMT)", layout, criteria.htmt));
    addBootstrap(report, "htmt", tables);

    ReportTable outerVif{"vif_outer", "Indicator collinearity (VIF)",
                         {"construct", "indicator", "vif"}, 2, {}};
    // Here the indicator is a position within its block, unlike the running index used for
    // loadings and weights.
    for (const OuterVif& v : criteria.outerVif)
        outerVif.rows.push_back(
            {{label(v.block), layout.blocks[v.block].indicatorNames[v.indicator]}, {v.vif}});
    tables.push_back(std::move(outerVif));
    ReportTable innerVif{"vif_inner", "Inner model collinearity (VIF)",
                         {"construct", "predictor", "vif"}, 2, {}};
    for (const InnerVif& v : criteria.innerVif)
        innerVif.rows.push_back({{label(v.block), label(v.predictor)}, {v.vif}});
    tables.push_back(std::move(innerVif));

    ReportTable r2{"r2", "Explained variance (R-squared)", {"construct", "r2", "r2_adj"}, 1, {}};
    for (const ExplainedVariance& e : criteria.explained)
        r2.rows.push_back({{label(e.block)}, {e.r2, e.r2Adjusted}});
    tables.push_back(std::move(r2));
    addBootstrap(report, "r2", tables);
    tables.push_back(std::move(f2));

    ReportTable effects{"effects",
                        "Direct, indirect and total effects",
                        {"from", "to", "direct", "indirect", "total"},
                        2,
                        {}};
    for (const Effect& e : criteria.effects)
        effects.rows.push_back({{label(e.from), label(e.to)}, {e.direct, e.indirect, e.total}});
    tables.push_back(std::move(effects));
    addBootstrap(report, "indirect_effects", tables);
    addBootstrap(report, "total_effects", tables);

    // A block index outside the layout leaves the table out, because blindfoldTable would index
    // the layout with it.
    if (report.blindfold && report.blindfold->block < layout.blocks.size())
        tables.push_back(blindfoldTable(report, *report.blindfold));
    return tables;
}

std::span<const Guideline> guidelines()
{
    return kGuidelines;
}

// VALUE counts value columns only, without the key columns. The Fornell-Larcker table compares
// values with each other and is handled first; other tables go through the fixed limits.
std::string_view missedGuideline(const ReportTable& table, std::size_t row, std::size_t value)
{
    const double v = table.rows[row].values[value];
    // NaN and infinity are never judged; without this test an infinite value would count as above
    // an upper limit.
    if (!std::isfinite(v))
        return {};
    if (table.name == kFornellLarcker) {
        // Each square root of an AVE (the diagonal) should exceed the construct's
        // correlations with the others.
        if (row == value)
            return {};
        // Both diagonal entries are checked, as either construct can fail. With roots 0.80 and
        // 0.72, a correlation of 0.75 is flagged because it exceeds 0.72. The absolute value makes
        // -0.75 count the same, and a NaN root flags nothing.
        const double own = table.rows[row].values[row];
        const double other = table.rows[value].values[value];
        return std::abs(v) > own || std::abs(v) > other ? kFornellLarckerText : std::string_view();
    }
    // Skips the key columns: in "reliability", with one key column, value 3 is columns[4], "ave".
    const std::string& column = table.columns[table.keyColumns + value];
    const bool bootstrap = table.name.starts_with("bootstrap_");
    for (const Guideline& g : kGuidelines) {
        const bool tableMatches = g.table.empty() ? bootstrap : g.table == table.name;
        if (!tableMatches || (!g.column.empty() && g.column != column))
            continue;
        // Both comparisons are strict, so a value exactly on its limit passes: an AVE of 0.5 is
        // accepted, 0.49 is not.
        if (g.upper ? v > g.limit : v < g.limit)
            return g.text;
    }
    return {};
}

std::string_view significanceStars(double p)
{
    // A p of exactly 0.05 gets no star here, yet the guideline does not flag it either, since that
    // asks for p above 0.05.
    if (!std::isfinite(p) || p >= 0.05)
        return {};
    // The bounds are exclusive: 0.001 gets two stars and 0.01 gets one.
    return p < 0.001 ? "***" : p < 0.01 ? "**" : "*";
}

}  // namespace kestrova
