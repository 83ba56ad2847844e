#include "results/quality_criteria.h"

#include <cmath>
#include <limits>

#include "results/result_set.h"

namespace kestrova {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Matrix = std::vector<std::vector<double>>;

Matrix squareMatrix(std::size_t n, double value = 0.0)
{
    return Matrix(n, std::vector<double>(n, value));
}

// The inverse of the square matrix A by Gauss-Jordan elimination with partial pivoting;
// empty when A is singular.
Matrix inverse(Matrix a)
{
    const std::size_t n = a.size();
    Matrix result = squareMatrix(n);
    for (std::size_t i = 0; i < n; ++i)
        result[i][i] = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        if (!(std::fabs(a[pivot][col]) > 1e-12))
            return {};
        std::swap(a[pivot], a[col]);
        std::swap(result[pivot], result[col]);
        const double scale = a[col][col];
        for (std::size_t c = 0; c < n; ++c) {
            a[col][c] /= scale;
            result[col][c] /= scale;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            const double factor = a[r][col];
            for (std::size_t c = 0; c < n; ++c) {
                a[r][c] -= factor * a[col][c];
                result[r][c] -= factor * result[col][c];
            }
        }
    }
    return result;
}

// The rows and columns INDICES of the square matrix M.
Matrix submatrix(const Matrix& m, const std::vector<std::size_t>& indices)
{
    Matrix sub = squareMatrix(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        for (std::size_t j = 0; j < indices.size(); ++j)
            sub[i][j] = m[indices[i]][indices[j]];
    return sub;
}

// Column-wise data: COLUMNS[j][i] is case i of variable j.
using Columns = std::vector<std::vector<double>>;

double mean(const std::vector<double>& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v;
    return x.empty() ? kNaN : sum / static_cast<double>(x.size());
}

// Population standard deviation, as the engine's moments.
double standardDeviation(const std::vector<double>& x)
{
    const double m = mean(x);
    double sum = 0.0;
    for (double v : x)
        sum += (v - m) * (v - m);
    return x.empty() ? kNaN : std::sqrt(sum / static_cast<double>(x.size()));
}

double correlation(const std::vector<double>& x, const std::vector<double>& y)
{
    const double mx = mean(x), my = mean(y);
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

Matrix correlations(const Columns& columns)
{
    Matrix r = squareMatrix(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        r[i][i] = 1.0;
        for (std::size_t j = 0; j < i; ++j)
            r[i][j] = r[j][i] = correlation(columns[i], columns[j]);
    }
    return r;
}

// The data as the run analysed them, column by column, and the factor that turns a printed
// weight into a weight on the analysed column.
struct AnalysedData {
    Columns columns;
    std::vector<double> weightFactor;
};

AnalysedData analysedData(std::span<const DataCase> cases, std::size_t variables, int metric)
{
    AnalysedData data{Columns(variables), std::vector<double>(variables, 1.0)};
    for (const DataCase& c : cases) {
        bool complete = c.size() == variables;
        for (std::size_t j = 0; complete && j < variables; ++j)
            complete = std::isfinite(c[j]);
        if (!complete)
            continue;
        for (std::size_t j = 0; j < variables; ++j)
            data.columns[j].push_back(c[j]);
    }
    for (std::size_t j = 0; j < variables; ++j) {
        std::vector<double>& x = data.columns[j];
        const double m = mean(x), sd = standardDeviation(x);
        for (double& v : x) {
            v -= m;
            if (metric == 5)
                v = v > 0.0 ? 1.0 : v < 0.0 ? 0.0 : v;
            else if (metric != 4)
                v /= sd;
        }
        if (metric == 2 || metric == 3)
            data.weightFactor[j] = sd;
    }
    return data;
}

// Cronbach's alpha of the standardised indicators of a block with correlation matrix R.
double cronbachAlpha(const Matrix& r)
{
    const double m = static_cast<double>(r.size());
    if (r.size() < 2)
        return kNaN;
    double sum = 0.0;
    for (const auto& row : r)
        for (double v : row)
            sum += v;
    return m / (m - 1.0) * (1.0 - m / sum);
}

// rho_A of a block with correlation matrix R and weights W on its standardised indicators.
double rhoA(const Matrix& r, std::vector<double> w)
{
    const std::size_t m = w.size();
    double variance = 0.0;
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j)
            variance += w[i] * r[i][j] * w[j];
    for (double& v : w)
        v /= std::sqrt(variance);
    double ww = 0.0, offR = 0.0, offW = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        ww += w[i] * w[i];
        for (std::size_t j = 0; j < m; ++j) {
            if (i == j)
                continue;
            offR += w[i] * r[i][j] * w[j];
            offW += w[i] * w[i] * w[j] * w[j];
        }
    }
    return m < 2 ? kNaN : ww * ww * offR / offW;
}

// R-squared of the regression of variable Y on the variables PREDICTORS, all standardised,
// from their correlation matrix R.
double regressionR2(const Matrix& r, std::size_t y, const std::vector<std::size_t>& predictors)
{
    if (predictors.empty())
        return 0.0;
    const Matrix inv = inverse(submatrix(r, predictors));
    if (inv.empty())
        return kNaN;
    double r2 = 0.0;
    for (std::size_t i = 0; i < predictors.size(); ++i)
        for (std::size_t j = 0; j < predictors.size(); ++j)
            r2 += r[y][predictors[i]] * inv[i][j] * r[predictors[j]][y];
    return r2;
}

// The diagonal of the inverse of R: the variance inflation factors of its variables.
std::vector<double> inflationFactors(const Matrix& r)
{
    const Matrix inv = inverse(r);
    std::vector<double> vif(r.size(), kNaN);
    for (std::size_t i = 0; i < r.size() && !inv.empty(); ++i)
        vif[i] = inv[i][i];
    return vif;
}

double meanAbsolute(const Matrix& r, const std::vector<std::size_t>& a,
                    const std::vector<std::size_t>& b, bool sameBlock)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = sameBlock ? i + 1 : 0; j < b.size(); ++j) {
            sum += std::fabs(r[a[i]][b[j]]);
            ++count;
        }
    return count == 0 ? kNaN : sum / static_cast<double>(count);
}

// Data positions of each block's indicators.
std::vector<std::vector<std::size_t>> positionsOf(const ResultLayout& layout)
{
    std::vector<std::vector<std::size_t>> positions;
    std::size_t position = 0;
    for (const ResultLayout::Block& block : layout.blocks) {
        positions.emplace_back();
        for (std::size_t k = 0; k < block.indicatorColumns.size(); ++k)
            positions.back().push_back(position++);
    }
    return positions;
}

Matrix htmtOf(const Matrix& r, const std::vector<std::vector<std::size_t>>& positions)
{
    const std::size_t blocks = positions.size();
    Matrix htmt = squareMatrix(blocks, kNaN);
    for (std::size_t a = 0; a < blocks; ++a)
        for (std::size_t b = a + 1; b < blocks; ++b) {
            if (positions[a].size() < 2 || positions[b].size() < 2)
                continue;
            htmt[a][b] = htmt[b][a] =
                meanAbsolute(r, positions[a], positions[b], false) /
                std::sqrt(meanAbsolute(r, positions[a], positions[a], true) *
                          meanAbsolute(r, positions[b], positions[b], true));
        }
    return htmt;
}

}  // namespace

std::vector<std::vector<double>> htmtMatrix(const ResultLayout& layout,
                                            std::span<const DataCase> cases, int metric)
{
    const AnalysedData data = analysedData(cases, layout.indicatorCount(), metric);
    return htmtOf(correlations(data.columns), positionsOf(layout));
}

std::vector<std::vector<double>> weightedHtmtMatrix(const ResultLayout& layout,
                                                    std::span<const DataCase> cases,
                                                    std::span<const std::int32_t> counts,
                                                    int metric)
{
    const std::size_t p = layout.indicatorCount();
    const auto taken = [&](std::size_t c) {
        if (c >= counts.size() || counts[c] <= 0 || cases[c].size() != p)
            return false;
        for (double v : cases[c])
            if (!std::isfinite(v))
                return false;
        return true;
    };
    // The weighted means of the columns, and for binary scaling (METRIC 5) those of the
    // columns turned into 1 above their mean and 0 elsewhere; correlations do not depend
    // on the other metrics' centring and scaling.
    std::vector<double> mean(p, 0.0);
    double total = 0.0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        if (!taken(c))
            continue;
        const double w = counts[c];
        total += w;
        for (std::size_t j = 0; j < p; ++j)
            mean[j] += w * cases[c][j];
    }
    for (double& m : mean)
        m /= total;
    std::vector<double> analysedMean = mean;
    const auto analysed = [&](double x, std::size_t j) {
        return metric == 5 ? (x > mean[j] ? 1.0 : 0.0) : x;
    };
    if (metric == 5) {
        std::fill(analysedMean.begin(), analysedMean.end(), 0.0);
        for (std::size_t c = 0; c < cases.size(); ++c)
            if (taken(c))
                for (std::size_t j = 0; j < p; ++j)
                    analysedMean[j] += counts[c] * analysed(cases[c][j], j);
        for (double& m : analysedMean)
            m /= total;
    }
    Matrix sums = squareMatrix(p);
    std::vector<double> d(p);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        if (!taken(c))
            continue;
        const double w = counts[c];
        for (std::size_t j = 0; j < p; ++j)
            d[j] = analysed(cases[c][j], j) - analysedMean[j];
        for (std::size_t i = 0; i < p; ++i) {
            const double wd = w * d[i];
            for (std::size_t j = 0; j <= i; ++j)
                sums[i][j] += wd * d[j];
        }
    }
    Matrix r = squareMatrix(p);
    for (std::size_t i = 0; i < p; ++i) {
        r[i][i] = 1.0;
        for (std::size_t j = 0; j < i; ++j)
            r[i][j] = r[j][i] = sums[i][j] / std::sqrt(sums[i][i] * sums[j][j]);
    }
    return htmtOf(r, positionsOf(layout));
}

std::vector<Effect> effectsOf(const ResultLayout& layout, std::span<const double> pathRow)
{
    const std::size_t n = layout.blocks.size();
    Matrix direct = squareMatrix(n);
    std::vector<std::vector<bool>> linked(n, std::vector<bool>(n, false));
    for (const ResultLayout::Path& path : layout.paths) {
        direct[path.from][path.to] += pathRow[path.column];
        linked[path.from][path.to] = true;
    }
    // Walks of length k (values and structure); the total is their sum over k. Without a
    // cycle every walk is shorter than n.
    Matrix total = direct, walks = direct;
    std::vector<std::vector<bool>> reach = linked, walked = linked;
    std::vector<std::vector<bool>> mediated(n, std::vector<bool>(n, false));
    bool cyclic = false;
    for (std::size_t k = 2; k <= n + 1; ++k) {
        Matrix next = squareMatrix(n);
        std::vector<std::vector<bool>> nextWalked(n, std::vector<bool>(n, false));
        bool any = false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t m = 0; m < n; ++m) {
                if (!walked[i][m])
                    continue;
                for (std::size_t j = 0; j < n; ++j)
                    if (linked[m][j]) {
                        next[i][j] += walks[i][m] * direct[m][j];
                        nextWalked[i][j] = true;
                        any = true;
                    }
            }
        if (!any)
            break;
        if (k == n + 1) {
            cyclic = true;
            break;
        }
        walks = std::move(next);
        walked = std::move(nextWalked);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                total[i][j] += walks[i][j];
                reach[i][j] = reach[i][j] || walked[i][j];
                mediated[i][j] = mediated[i][j] || walked[i][j];
            }
    }
    std::vector<Effect> effects;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (reach[i][j])
                effects.push_back({i, j, direct[i][j], cyclic ? kNaN : total[i][j] - direct[i][j],
                                   cyclic ? kNaN : total[i][j], cyclic || mediated[i][j]});
    return effects;
}

QualityCriteria computeQualityCriteria(const ResultLayout& layout, const ResultSet& results,
                                       std::size_t row, std::span<const DataCase> cases,
                                       int metric)
{
    const std::span<const double> weights = results.table(TableId::Weights).deckRow(row);
    const std::span<const double> loadings = results.table(TableId::Loadings).deckRow(row);
    const std::span<const double> paths = results.table(TableId::PathCoefficients).deckRow(row);
    const std::span<const double> rSquared = results.table(TableId::RSquared).deckRow(row);

    const std::size_t blocks = layout.blocks.size();
    const AnalysedData data = analysedData(cases, layout.indicatorCount(), metric);
    const std::size_t n = data.columns.empty() ? 0 : data.columns.front().size();
    const Matrix r = correlations(data.columns);

    QualityCriteria criteria;
    criteria.cases = n;

    // Data positions of each block's indicators, and the construct scores.
    std::vector<std::vector<std::size_t>> positions(blocks);
    Columns scores(blocks, std::vector<double>(n, 0.0));
    std::size_t position = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const ResultLayout::Block& block = layout.blocks[b];
        for (std::size_t column : block.indicatorColumns) {
            const double w = weights[column] * data.weightFactor[position];
            for (std::size_t i = 0; i < n; ++i)
                scores[b][i] += w * data.columns[position][i];
            positions[b].push_back(position++);
        }
    }
    const Matrix phi = correlations(scores);

    for (std::size_t b = 0; b < blocks; ++b) {
        const ResultLayout::Block& block = layout.blocks[b];
        const Matrix rb = submatrix(r, positions[b]);
        Reliability rel{kNaN, kNaN, kNaN, kNaN};
        if (!block.formative && !positions[b].empty()) {
            std::vector<double> w;
            double sum = 0.0, squares = 0.0, errors = 0.0;
            for (std::size_t k = 0; k < positions[b].size(); ++k) {
                const std::size_t p = positions[b][k];
                w.push_back(weights[block.indicatorColumns[k]] * data.weightFactor[p] *
                            standardDeviation(data.columns[p]));
                const double l = loadings[block.indicatorColumns[k]];
                sum += l;
                squares += l * l;
                errors += 1.0 - l * l;
            }
            rel.alpha = cronbachAlpha(rb);
            rel.rhoA = rhoA(rb, w);
            rel.rhoC = sum * sum / (sum * sum + errors);
            rel.ave = squares / static_cast<double>(positions[b].size());
        }
        criteria.reliability.push_back(rel);
        if (positions[b].size() >= 2) {
            const std::vector<double> vif = inflationFactors(rb);
            for (std::size_t k = 0; k < vif.size(); ++k)
                criteria.outerVif.push_back({b, k, vif[k]});
        }
    }

    criteria.fornellLarcker = squareMatrix(blocks, kNaN);
    for (std::size_t a = 0; a < blocks; ++a)
        for (std::size_t b = 0; b < blocks; ++b)
            criteria.fornellLarcker[a][b] =
                a == b ? std::sqrt(criteria.reliability[a].ave) : phi[a][b];
    criteria.htmt = htmtOf(r, positions);

    for (std::size_t b = 0; b < blocks; ++b) {
        const std::vector<std::size_t> predictors = layout.predictorsOf(b);
        if (predictors.empty())
            continue;
        const double k = static_cast<double>(predictors.size());
        const double r2 = rSquared[layout.blocks[b].column];
        const double residualDf = static_cast<double>(n) - k - 1.0;
        criteria.explained.push_back(
            {b, r2,
             residualDf > 0.0 ? 1.0 - (1.0 - r2) * (static_cast<double>(n) - 1.0) / residualDf
                              : kNaN});
        const std::vector<double> vif = predictors.size() == 1
                                            ? std::vector<double>{1.0}
                                            : inflationFactors(submatrix(phi, predictors));
        for (std::size_t k = 0; k < predictors.size(); ++k)
            criteria.innerVif.push_back({b, predictors[k], vif[k]});
    }

    for (const ResultLayout::Path& path : layout.paths) {
        std::vector<std::size_t> predictors = layout.predictorsOf(path.to);
        const double included = regressionR2(phi, path.to, predictors);
        std::erase(predictors, path.from);
        const double excluded = regressionR2(phi, path.to, predictors);
        criteria.f2.push_back((included - excluded) / (1.0 - included));
    }

    criteria.effects = effectsOf(layout, paths);
    return criteria;
}

}  // namespace kestrova
