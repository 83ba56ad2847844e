#include "gui/diagram_significance.h"

#include <cmath>
#include <map>
#include <string_view>

#include "model/document.h"
#include "results/report_tables.h"
#include "results/results_report.h"

namespace kestrova::gui {

namespace {

const BootstrapTable* findBootstrap(const ResultsReport& report, std::string_view name)
{
    for (const BootstrapTable& table : report.bootstrap)
        if (table.name == name)
            return &table;
    return nullptr;
}

QString decimals(double value, int places)
{
    return std::isfinite(value) ? QString::number(value, 'f', places) : QStringLiteral("NA");
}

// What one estimate shows in VIEW; the statistic is named when NAMED ("t=8.85", "p<0.001").
QString statisticText(const BootstrapSummary& s, SignificanceView view, bool named)
{
    switch (view) {
    case SignificanceView::Estimates:
        return decimals(s.original, 3);
    case SignificanceView::TValues:
        return (named ? QStringLiteral("t=") : QString()) + decimals(s.t, 2);
    case SignificanceView::PValues:
        if (std::isfinite(s.p) && s.p < 0.001)
            return (named ? QStringLiteral("p") : QString()) + QStringLiteral("<0.001");
        return (named ? QStringLiteral("p=") : QString()) + decimals(s.p, 3);
    case SignificanceView::Intervals:
        return QStringLiteral("[%1, %2]").arg(decimals(s.percentileLow, 2),
                                              decimals(s.percentileHigh, 2));
    }
    return {};
}

}  // namespace

std::shared_ptr<const LinkTexts> significanceTexts(const Document& document,
                                                   const ResultsReport& report,
                                                   SignificanceView view, bool stars)
{
    const BootstrapTable* paths = findBootstrap(report, "paths");
    const BootstrapTable* weights = findBootstrap(report, "weights");
    const BootstrapTable* loadings = findBootstrap(report, "loadings");
    if (paths == nullptr || (view == SignificanceView::Estimates && !stars))
        return nullptr;
    const ResultLayout& layout = report.layout;
    // Rows of the bootstrap tables by the column of their link or indicator.
    std::map<std::size_t, std::size_t> pathRow, indicatorRow;
    for (std::size_t p = 0; p < layout.paths.size(); ++p)
        pathRow[layout.paths[p].column] = p;
    std::size_t row = 0;
    for (const ResultLayout::Block& block : layout.blocks)
        for (std::size_t column : block.indicatorColumns)
            indicatorRow[column] = row++;

    auto texts = std::make_shared<LinkTexts>();
    std::size_t linkColumn = 0, indicatorColumn = 0;
    int c = 0;
    for (const Construct& construct : document.constructs()) {
        int l = 0;
        for (const ConstructLink& link : construct.links) {
            static_cast<void>(link);
            const auto found = pathRow.find(linkColumn++);
            if (found != pathRow.end() && found->second < paths->rows.size()) {
                const BootstrapSummary& s = paths->rows[found->second].summary;
                QString text = statisticText(s, view, true);
                if (stars)
                    text += QString::fromLatin1(significanceStars(s.p).data(),
                                                static_cast<int>(significanceStars(s.p).size()));
                texts->paths[{c, l}] = text;
            }
            ++l;
        }
        int k = 0;
        for (const Indicator& indicator : construct.indicators) {
            static_cast<void>(indicator);
            const auto found = indicatorRow.find(indicatorColumn++);
            if (view != SignificanceView::Estimates && weights != nullptr && loadings != nullptr &&
                found != indicatorRow.end() && found->second < weights->rows.size() &&
                found->second < loadings->rows.size()) {
                // As the estimates are drawn: the block's own estimate above, the other below
                // in brackets; an interval, being wide, of the block's own estimate only, its
                // bounds above and below.
                const BootstrapSummary& weight = weights->rows[found->second].summary;
                const BootstrapSummary& loading = loadings->rows[found->second].summary;
                const BootstrapSummary& own = construct.indicatorsInward ? weight : loading;
                const BootstrapSummary& other = construct.indicatorsInward ? loading : weight;
                texts->indicators[{c, k}] =
                    view == SignificanceView::Intervals
                        ? LinkTexts::Indicator{QStringLiteral("[") + decimals(own.percentileLow, 2) + ",",
                                               decimals(own.percentileHigh, 2) + "]"}
                        : LinkTexts::Indicator{
                              statisticText(own, view, false),
                              QStringLiteral("(") + statisticText(other, view, false) + ")"};
            }
            ++k;
        }
        ++c;
    }
    return texts;
}

}  // namespace kestrova::gui
