#include "results/html_report.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "results/report_text.h"
#include "results/results_report.h"
#include "support/host.h"

namespace kestrova {
namespace {

constexpr int kReportDecimals = 3;

std::string number(double value)
{
    return std::isfinite(value) ? fixedText(value, kReportDecimals) : std::string("NA");
}

std::string integer(double value)
{
    return fixedText(value, 0);
}

std::string cell(std::string_view text, bool header = false)
{
    const char* tag = header ? "th" : "td";
    return std::string("<") + tag + ">" + std::string(text) + "</" + tag + ">";
}

// A table with HEADER and ROWS, all texts already escaped.
std::string table(std::string_view caption, const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows)
{
    std::string html = "<h2>" + std::string(caption) + "</h2>\n<table>\n<tr>";
    for (const std::string& h : header)
        html += cell(h, true);
    html += "</tr>\n";
    for (const auto& row : rows) {
        html += "<tr>";
        for (std::size_t i = 0; i < row.size(); ++i)
            html += cell(row[i], i == 0 && header.size() > 0 && header[0].empty());
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

std::string label(const ResultsReport& report, std::size_t block)
{
    return htmlEscape(report.layout.blocks[block].label);
}

std::string squareTable(const ResultsReport& report, std::string_view caption,
                        const std::vector<std::vector<double>>& values)
{
    std::vector<std::string> header{""};
    std::vector<std::vector<std::string>> rows;
    for (std::size_t a = 0; a < values.size(); ++a) {
        header.push_back(label(report, a));
        std::vector<std::string> row{label(report, a)};
        for (double v : values[a])
            row.push_back(number(v));
        rows.push_back(std::move(row));
    }
    return table(caption, header, rows);
}

// Depth of every block: the length of the longest chain of paths that ends in it.
std::vector<std::size_t> depths(const ResultLayout& layout)
{
    std::vector<std::size_t> depth(layout.blocks.size(), 0);
    for (std::size_t round = 0; round < layout.blocks.size(); ++round)
        for (const ResultLayout::Path& path : layout.paths)
            depth[path.to] = std::max(depth[path.to], std::min(depth[path.from] + 1,
                                                                layout.blocks.size() - 1));
    return depth;
}

// Centres of the blocks on the page: the places of the diagram scaled to fit, or, when the
// blocks share one place, columns by the length of the longest chain of paths into them.
std::vector<std::pair<double, double>> blockCentres(const ResultLayout& layout, double& width,
                                                    double& height)
{
    constexpr double kMargin = 90.0, kMaxWidth = 900.0, kMaxHeight = 600.0;
    const std::size_t n = layout.blocks.size();
    std::vector<std::pair<double, double>> centres(n);
    if (n == 0) {
        width = height = 2.0 * kMargin;
        return centres;
    }
    double minX = layout.blocks[0].x, maxX = minX, minY = layout.blocks[0].y, maxY = minY;
    for (const ResultLayout::Block& b : layout.blocks) {
        minX = std::min(minX, static_cast<double>(b.x));
        maxX = std::max(maxX, static_cast<double>(b.x));
        minY = std::min(minY, static_cast<double>(b.y));
        maxY = std::max(maxY, static_cast<double>(b.y));
    }
    if (n > 1 && (maxX > minX || maxY > minY)) {
        const double scale = std::min({1.0, maxX > minX ? kMaxWidth / (maxX - minX) : 1.0,
                                       maxY > minY ? kMaxHeight / (maxY - minY) : 1.0});
        for (std::size_t b = 0; b < n; ++b)
            centres[b] = {kMargin + (layout.blocks[b].x - minX) * scale,
                          kMargin / 2.0 + (layout.blocks[b].y - minY) * scale};
        width = (maxX - minX) * scale + 2.0 * kMargin;
        height = (maxY - minY) * scale + kMargin;
        return centres;
    }
    const std::vector<std::size_t> depth = depths(layout);
    std::vector<std::size_t> perColumn(n, 0);
    std::size_t rows = 1, columns = 1;
    for (std::size_t b = 0; b < n; ++b) {
        centres[b] = {kMargin + 200.0 * static_cast<double>(depth[b]),
                      kMargin / 2.0 + 100.0 * static_cast<double>(perColumn[depth[b]]++)};
        rows = std::max(rows, perColumn[depth[b]]);
        columns = std::max(columns, depth[b] + 1);
    }
    width = 200.0 * static_cast<double>(columns - 1) + 2.0 * kMargin;
    height = 100.0 * static_cast<double>(rows - 1) + kMargin;
    return centres;
}

std::string pathDiagram(const ResultsReport& report)
{
    const ResultLayout& layout = report.layout;
    constexpr double kRx = 62.0, kRy = 24.0;
    double width = 0.0, height = 0.0;
    const std::vector<std::pair<double, double>> centres = blockCentres(layout, width, height);
    auto x = [&](std::size_t b) { return centres[b].first; };
    auto y = [&](std::size_t b) { return centres[b].second; };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + integer(width) +
                      "\" height=\"" + integer(height) + "\" viewBox=\"0 0 " + integer(width) + " " +
                      integer(height) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n"
                      "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" "
                      "markerWidth=\"8\" markerHeight=\"8\" orient=\"auto\"><path d=\"M0,0 L10,5 "
                      "L0,10 z\" fill=\"#333\"/></marker></defs>\n";
    // Ends on the ellipses' rims, in the direction (UX, UY).
    auto rim = [&](double ux, double uy) {
        return 1.0 / std::sqrt((ux * ux) / (kRx * kRx) + (uy * uy) / (kRy * kRy));
    };
    for (std::size_t p = 0; p < layout.paths.size(); ++p) {
        const ResultLayout::Path& path = layout.paths[p];
        const double x1 = x(path.from), y1 = y(path.from), x2 = x(path.to), y2 = y(path.to);
        const double length = std::max(1.0, std::hypot(x2 - x1, y2 - y1));
        const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
        // A path that would run through another construct bows around it.
        bool blocked = false;
        for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
            const double along = (x(b) - x1) * ux + (y(b) - y1) * uy;
            const double across = std::fabs((x(b) - x1) * uy - (y(b) - y1) * ux);
            blocked = blocked || (b != path.from && b != path.to && along > 0.0 &&
                                  along < length && across < kRy + 12.0);
        }
        const double bow = blocked ? 2.0 * (kRy + 40.0) : 0.0;
        const double cx = (x1 + x2) / 2.0 + uy * bow, cy = (y1 + y2) / 2.0 - ux * bow;
        auto towards = [&](double fromX, double fromY, double toX, double toY) {
            const double d = std::max(1.0, std::hypot(toX - fromX, toY - fromY));
            const double vx = (toX - fromX) / d, vy = (toY - fromY) / d, r = rim(vx, vy);
            return std::pair<double, double>{fromX + vx * r, fromY + vy * r};
        };
        const auto [sx, sy] = towards(x1, y1, cx, cy);
        const auto [ex, ey] = towards(x2, y2, cx, cy);
        svg += "<path d=\"M" + number(sx) + "," + number(sy) + " Q" + number(cx) + "," +
               number(cy) + " " + number(ex) + "," + number(ey) +
               "\" fill=\"none\" stroke=\"#333\" marker-end=\"url(#arrow)\"/>\n";
        // The value stands 40% of the way along a straight path, on the top of a bowed one.
        const double lx = blocked ? 0.25 * x1 + 0.5 * cx + 0.25 * x2 : x1 + 0.4 * (x2 - x1);
        const double ly = blocked ? 0.25 * y1 + 0.5 * cy + 0.25 * y2 : y1 + 0.4 * (y2 - y1);
        svg += "<text x=\"" + number(lx) + "\" y=\"" + number(ly - 4.0) +
               "\" text-anchor=\"middle\" fill=\"#a00\" stroke=\"#fff\" stroke-width=\"3\" "
               "paint-order=\"stroke\">" + number(report.paths[p]) + "</text>\n";
    }
    for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
        svg += "<ellipse cx=\"" + number(x(b)) + "\" cy=\"" + number(y(b)) + "\" rx=\"" +
               number(kRx) + "\" ry=\"" + number(kRy) + "\" fill=\"#eef\" stroke=\"#335\"/>\n";
        svg += "<text x=\"" + number(x(b)) + "\" y=\"" + number(y(b) - 2.0) +
               "\" text-anchor=\"middle\">" + label(report, b) + "</text>\n";
        if (!layout.predictorsOf(b).empty())
            svg += "<text x=\"" + number(x(b)) + "\" y=\"" + number(y(b) + 13.0) +
                   "\" text-anchor=\"middle\" fill=\"#555\">R\u00b2 = " + number(report.rSquared[b]) +
                   "</text>\n";
    }
    return svg + "</svg>\n";
}

// A histogram of SAMPLES in 20 bins with the original estimate (solid) and the percentile
// interval (dashed) marked.
std::string histogram(const std::vector<double>& samples, const BootstrapSummary& summary)
{
    constexpr std::size_t kBins = 20;
    constexpr double kWidth = 300.0, kHeight = 120.0, kMargin = 10.0;
    std::vector<double> finite;
    for (double v : samples)
        if (std::isfinite(v))
            finite.push_back(v);
    if (finite.empty())
        return {};
    double low = *std::min_element(finite.begin(), finite.end());
    double high = *std::max_element(finite.begin(), finite.end());
    if (std::isfinite(summary.original)) {
        low = std::min(low, summary.original);
        high = std::max(high, summary.original);
    }
    if (high <= low)
        high = low + 1.0;
    std::vector<std::size_t> counts(kBins, 0);
    for (double v : finite)
        ++counts[std::min(kBins - 1, static_cast<std::size_t>((v - low) / (high - low) * kBins))];
    const double most = static_cast<double>(*std::max_element(counts.begin(), counts.end()));
    auto xOf = [&](double v) { return kMargin + (v - low) / (high - low) * kWidth; };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      integer(kWidth + 2 * kMargin) + "\" height=\"" + integer(kHeight + 30.0) +
                      "\" font-family=\"sans-serif\" font-size=\"10\">\n";
    const double binWidth = kWidth / kBins;
    for (std::size_t i = 0; i < kBins; ++i) {
        const double h = static_cast<double>(counts[i]) / most * kHeight;
        svg += "<rect x=\"" + number(kMargin + binWidth * static_cast<double>(i)) + "\" y=\"" +
               number(kHeight - h) + "\" width=\"" + number(binWidth - 1.0) + "\" height=\"" +
               number(h) + "\" fill=\"#89b\"/>\n";
    }
    auto mark = [&](double v, const char* dash) {
        if (!std::isfinite(v))
            return std::string();
        return "<line x1=\"" + number(xOf(v)) + "\" y1=\"0\" x2=\"" + number(xOf(v)) + "\" y2=\"" +
               number(kHeight) + "\" stroke=\"#a00\"" + dash + "/>\n";
    };
    svg += mark(summary.original, "");
    svg += mark(summary.percentileLow, " stroke-dasharray=\"4,3\"");
    svg += mark(summary.percentileHigh, " stroke-dasharray=\"4,3\"");
    svg += "<text x=\"" + number(kMargin) + "\" y=\"" + number(kHeight + 14.0) + "\">" +
           number(low) + "</text>\n<text x=\"" + number(kMargin + kWidth) + "\" y=\"" +
           number(kHeight + 14.0) + "\" text-anchor=\"end\">" + number(high) + "</text>\n";
    return svg + "</svg>\n";
}

std::string criteriaTables(const ResultsReport& report)
{
    const QualityCriteria& c = report.criteria;
    const ResultLayout& layout = report.layout;
    std::string html;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
        const Reliability& r = c.reliability[b];
        rows.push_back({label(report, b), number(r.alpha), number(r.rhoA), number(r.rhoC), number(r.ave)});
    }
    html += table("Reliability and convergent validity",
                  {"Construct", "Cronbach's alpha", "rho_A", "rho_C", "AVE"}, rows);
    html += squareTable(report, "Fornell-Larcker criterion", c.fornellLarcker);
    html += squareTable(report, "Heterotrait-monotrait ratio (HTMT)", c.htmt);
    rows.clear();
    for (const OuterVif& v : c.outerVif)
        rows.push_back({label(report, v.block), htmlEscape(layout.blocks[v.block].indicatorNames[v.indicator]),
                        number(v.vif)});
    html += table("Indicator collinearity (VIF)", {"Construct", "Indicator", "VIF"}, rows);
    rows.clear();
    for (const InnerVif& v : c.innerVif)
        rows.push_back({label(report, v.block), label(report, v.predictor), number(v.vif)});
    html += table("Inner model collinearity (VIF)", {"Construct", "Predictor", "VIF"}, rows);
    rows.clear();
    for (const ExplainedVariance& e : c.explained)
        rows.push_back({label(report, e.block), number(e.r2), number(e.r2Adjusted)});
    html += table("Explained variance", {"Construct", "R\u00b2", "Adjusted R\u00b2"}, rows);
    rows.clear();
    for (std::size_t p = 0; p < layout.paths.size(); ++p)
        rows.push_back({label(report, layout.paths[p].from), label(report, layout.paths[p].to),
                        number(report.paths[p]), number(c.f2[p])});
    html += table("Path coefficients and effect sizes", {"From", "To", "Path", "f\u00b2"}, rows);
    rows.clear();
    for (const Effect& e : c.effects)
        rows.push_back({label(report, e.from), label(report, e.to), number(e.direct),
                        number(e.indirect), number(e.total)});
    html += table("Direct, indirect and total effects", {"From", "To", "Direct", "Indirect", "Total"}, rows);
    rows.clear();
    std::size_t k = 0;
    for (std::size_t b = 0; b < layout.blocks.size(); ++b)
        for (const std::string& name : layout.blocks[b].indicatorNames) {
            rows.push_back({label(report, b), htmlEscape(name), number(report.weights[k]),
                            number(report.loadings[k])});
            ++k;
        }
    html += table("Outer weights and loadings", {"Construct", "Indicator", "Weight", "Loading"}, rows);
    if (const std::optional<BlindfoldResult>& q2 = report.blindfold;
        q2 && q2->block < layout.blocks.size()) {
        rows.clear();
        rows.push_back({label(report, q2->block), "", number(q2->sse), number(q2->sso),
                        number(q2->q2)});
        for (std::size_t i = 0; i < q2->indicatorQ2.size(); ++i)
            rows.push_back({label(report, q2->block),
                            htmlEscape(layout.blocks[q2->block].indicatorNames[i]),
                            number(q2->indicatorSse[i]), number(q2->indicatorSso[i]),
                            number(q2->indicatorQ2[i])});
        html += table(std::string("Blindfolding Q\u00b2 (") +
                          (q2->redundancy ? "cross-validated redundancy" : "communality") +
                          ", omission distance " + std::to_string(q2->omissionDistance) + ")",
                      {"Construct", "Indicator", "SSE", "SSO", "Q\u00b2"}, rows);
    }
    return html;
}

std::string bootstrapTables(const ResultsReport& report)
{
    if (report.bootstrap.empty())
        return {};
    const std::string level = fixedText(report.level * 100.0, 1) + "%";
    std::string html = "<h2>Bootstrap (" + integer(static_cast<double>(report.samples)) +
                       " samples, " + level + " confidence intervals)</h2>\n";
    for (const BootstrapTable& t : report.bootstrap) {
        std::vector<std::string> header;
        for (const std::string& k : t.keyColumns)
            header.push_back(htmlEscape(k));
        for (const char* h : {"Original", "Mean", "SE", "t", "p", "Percentile low",
                              "Percentile high", "BCa low", "BCa high"})
            header.emplace_back(h);
        std::vector<std::vector<std::string>> rows;
        for (const BootstrapRow& row : t.rows) {
            std::vector<std::string> cells;
            for (const std::string& k : row.key)
                cells.push_back(htmlEscape(k));
            const BootstrapSummary& s = row.summary;
            for (double v : {s.original, s.mean, s.se, s.t, s.p, s.percentileLow, s.percentileHigh,
                             s.bcaLow, s.bcaHigh})
                cells.push_back(number(v));
            rows.push_back(std::move(cells));
        }
        html += table("Bootstrap: " + t.title, header, rows);
    }
    html += "<h2>Bootstrap distributions of the path coefficients</h2>\n<div class=\"hist\">\n";
    const BootstrapTable& paths = report.bootstrap.front();
    for (std::size_t p = 0; p < report.pathSamples.size() && p < paths.rows.size(); ++p) {
        html += "<figure>" + histogram(report.pathSamples[p], paths.rows[p].summary) +
                "<figcaption>" + htmlEscape(paths.rows[p].key[0]) + " &rarr; " +
                htmlEscape(paths.rows[p].key[1]) + "</figcaption></figure>\n";
    }
    return html + "</div>\n";
}

}  // namespace

std::string htmlEscape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string htmlReport(const ResultsReport& report)
{
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Kestrova results</title>\n<style>\n"
        "body{font-family:sans-serif;margin:2em;color:#222}\n"
        "table{border-collapse:collapse;margin-bottom:1em}\n"
        "th,td{border:1px solid #bbb;padding:2px 8px;text-align:right}\n"
        "th{background:#eee}td:first-child,th:first-child{text-align:left}\n"
        ".hist{display:flex;flex-wrap:wrap}figure{margin:0 1em 1em 0}\n"
        "</style>\n</head>\n<body>\n<h1>Kestrova results</h1>\n";
    html += "<p>Cases analysed: " + integer(static_cast<double>(report.criteria.cases)) + "</p>\n";
    if (!report.deckWritten)
        html += "<p>" + std::string(kDeckNotWrittenText) + ".</p>\n";
    html += "<h2>Path model</h2>\n" + pathDiagram(report);
    html += criteriaTables(report);
    html += bootstrapTables(report);
    return html + "</body>\n</html>\n";
}

}  // namespace kestrova
