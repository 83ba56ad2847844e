#include "reference_pls.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <numeric>
#include <sstream>

namespace kestrova::reference {
namespace {

constexpr double kStopChange = 1e-14;   // largest weight change of a converged fit
constexpr double kStalledChange = 1e-13;
constexpr int kStallCycles = 50;
constexpr int kMaxCycles = 2000;

// The submatrix of A with rows ROWS and columns COLUMNS.
Matrix submatrix(const Matrix& a, const std::vector<std::size_t>& rows,
                 const std::vector<std::size_t>& columns)
{
    Matrix s(rows.size(), Vector(columns.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t k = 0; k < columns.size(); ++k)
            s[i][k] = a[rows[i]][columns[k]];
    return s;
}

// The inverse of the square matrix A by Gauss-Jordan elimination with partial pivoting;
// every entry NA when A is singular.
Matrix inverse(Matrix a)
{
    const std::size_t n = a.size();
    Matrix inv(n, Vector(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        inv[i][i] = 1.0;
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        if (!(std::fabs(a[pivot][c]) > 1e-300))
            return Matrix(n, Vector(n, kUndefined));
        std::swap(a[c], a[pivot]);
        std::swap(inv[c], inv[pivot]);
        const double d = a[c][c];
        for (std::size_t k = 0; k < n; ++k) {
            a[c][k] /= d;
            inv[c][k] /= d;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c || a[r][c] == 0.0)
                continue;
            const double f = a[r][c];
            for (std::size_t k = 0; k < n; ++k) {
                a[r][k] -= f * a[c][k];
                inv[r][k] -= f * inv[c][k];
            }
        }
    }
    return inv;
}

Vector times(const Matrix& a, const Vector& x)
{
    Vector y(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < x.size(); ++k)
            y[i] += a[i][k] * x[k];
    return y;
}

double dot(const Vector& x, const Vector& y)
{
    double s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        s += x[i] * y[i];
    return s;
}

// The regression coefficients of Y on the columns X in correlation form: Phi_XX^-1 Phi_Xy.
Vector regression(const Matrix& phi, const std::vector<std::size_t>& x, std::size_t y)
{
    Vector r(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        r[k] = phi[x[k]][y];
    return times(inverse(submatrix(phi, x, x)), r);
}

// Which ordered pairs of constructs are joined by a chain of exactly 1, 2, ... paths:
// reach[k][x][y] for chains of k + 1 paths, k < the number of constructs.
std::vector<std::vector<std::vector<bool>>> chains(const Model& model)
{
    const std::size_t n = model.constructs.size();
    std::vector<std::vector<bool>> step(n, std::vector<bool>(n, false));
    for (const auto& [from, to] : model.paths)
        step[from][to] = true;
    std::vector<std::vector<std::vector<bool>>> reach{step};
    for (std::size_t k = 1; k < n; ++k) {
        std::vector<std::vector<bool>> next(n, std::vector<bool>(n, false));
        for (std::size_t x = 0; x < n; ++x)
            for (std::size_t z = 0; z < n; ++z)
                if (reach.back()[x][z])
                    for (std::size_t y = 0; y < n; ++y)
                        next[x][y] = next[x][y] || step[z][y];
        reach.push_back(std::move(next));
    }
    return reach;
}

bool hasCycle(const Model& model)
{
    const auto reach = chains(model);
    for (const auto& level : reach)
        for (std::size_t x = 0; x < level.size(); ++x)
            if (level[x][x])
                return true;
    return false;
}

}  // namespace

// --- Model and data -------------------------------------------------------------------------

std::size_t Model::indicatorCount() const
{
    std::size_t n = 0;
    for (const auto& names : indicators)
        n += names.size();
    return n;
}

std::vector<std::size_t> Model::block(std::size_t j) const
{
    std::size_t first = 0;
    for (std::size_t i = 0; i < j; ++i)
        first += indicators[i].size();
    std::vector<std::size_t> members(indicators[j].size());
    for (std::size_t k = 0; k < members.size(); ++k)
        members[k] = first + k;
    return members;
}

std::vector<std::size_t> Model::predictors(std::size_t j) const
{
    std::vector<std::size_t> p;
    for (const auto& [from, to] : paths)
        if (to == j)
            p.push_back(from);
    return p;
}

Model readModelText(const std::string& path)
{
    Model model;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "BLOCK") {
            std::string label;
            words >> label;
            model.constructs.push_back(label);
            model.modes.push_back(OuterMode::A);
            auto& names = model.indicators.emplace_back();
            for (std::string name; words >> name;)
                names.push_back(name);
        } else if (kind == "PATH") {
            std::string from, to;
            words >> from >> to;
            const auto index = [&model](const std::string& label) {
                return static_cast<std::size_t>(
                    std::find(model.constructs.begin(), model.constructs.end(), label) -
                    model.constructs.begin());
            };
            model.paths.emplace_back(index(from), index(to));
        }
    }
    return model;
}

Matrix readRawData(const std::string& path, const Model& model)
{
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    std::vector<std::string> names;
    std::istringstream words(header);
    for (std::string name; words >> name;)
        names.push_back(name);
    std::vector<std::size_t> column;
    for (const auto& block : model.indicators)
        for (const std::string& name : block)
            column.push_back(static_cast<std::size_t>(
                std::find(names.begin(), names.end(), name) - names.begin()));
    Matrix cases;
    Vector row(names.size());
    std::size_t next = 0;
    for (double v; in >> v;) {
        row[next++] = v;
        if (next < names.size())
            continue;
        Vector picked(column.size());
        for (std::size_t k = 0; k < column.size(); ++k)
            picked[k] = row[column[k]];
        cases.push_back(std::move(picked));
        next = 0;
    }
    return cases;
}

Matrix correlations(const Matrix& data, const std::vector<std::size_t>& cases)
{
    const std::size_t p = data.empty() ? 0 : data[0].size();
    const double n = static_cast<double>(cases.size());
    Vector mean(p, 0.0);
    for (std::size_t c : cases)
        for (std::size_t k = 0; k < p; ++k)
            mean[k] += data[c][k];
    for (double& m : mean)
        m /= n;
    Matrix cov(p, Vector(p, 0.0));
    Vector d(p);
    for (std::size_t c : cases) {
        for (std::size_t k = 0; k < p; ++k)
            d[k] = data[c][k] - mean[k];
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t k = 0; k <= i; ++k)
                cov[i][k] += d[i] * d[k];
    }
    Matrix r(p, Vector(p));
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t k = 0; k <= i; ++k)
            r[i][k] = r[k][i] = i == k ? 1.0 : cov[i][k] / std::sqrt(cov[i][i] * cov[k][k]);
    return r;
}

Matrix correlations(const Matrix& data)
{
    std::vector<std::size_t> all(data.size());
    for (std::size_t c = 0; c < all.size(); ++c)
        all[c] = c;
    return correlations(data, all);
}

// --- Estimation -----------------------------------------------------------------------------

Estimates estimate(const Model& model, const Matrix& R, Scheme scheme)
{
    const std::size_t blocks = model.constructs.size();
    std::vector<std::vector<std::size_t>> members(blocks);
    std::vector<Matrix> within(blocks), withinInverse(blocks);
    for (std::size_t j = 0; j < blocks; ++j) {
        members[j] = model.block(j);
        within[j] = submatrix(R, members[j], members[j]);
        if (model.modes[j] == OuterMode::B)
            withinInverse[j] = inverse(within[j]);
    }
    // Scales block J's weights W so that its score has unit variance: w' R_jj w = 1. The
    // weight of a single indicator is then +-1, set exactly: the score is the standardised
    // indicator itself, and its bootstrap spread is 0, not rounding noise.
    const auto normalise = [&](std::size_t j, Vector& w) {
        if (w.size() == 1) {
            w[0] = w[0] < 0.0 ? -1.0 : 1.0;
            return;
        }
        const double scale = 1.0 / std::sqrt(dot(w, times(within[j], w)));
        for (double& v : w)
            v *= scale;
    };
    std::vector<Vector> w(blocks);
    for (std::size_t j = 0; j < blocks; ++j) {
        w[j].assign(members[j].size(), 1.0);
        normalise(j, w[j]);
    }
    // (R w_i)_k for the indicators k of block J: their covariances with score I.
    const auto covariances = [&](std::size_t j, std::size_t i) {
        Vector c(members[j].size(), 0.0);
        for (std::size_t k = 0; k < members[j].size(); ++k)
            for (std::size_t b = 0; b < members[i].size(); ++b)
                c[k] += R[members[j][k]][members[i][b]] * w[i][b];
        return c;
    };
    const auto scoreCorrelations = [&] {
        Matrix phi(blocks, Vector(blocks));
        for (std::size_t i = 0; i < blocks; ++i)
            for (std::size_t j = 0; j < blocks; ++j)
                phi[i][j] = dot(w[i], covariances(i, j));
        return phi;
    };
    std::vector<std::vector<std::size_t>> predecessors(blocks), successors(blocks);
    for (std::size_t j = 0; j < blocks; ++j)
        predecessors[j] = model.predictors(j);
    for (const auto& [from, to] : model.paths)
        successors[from].push_back(to);

    Estimates e;
    double best = std::numeric_limits<double>::infinity();
    int stalled = 0;
    for (e.cycles = 1; e.cycles <= kMaxCycles; ++e.cycles) {
        double change = 0.0;
        for (std::size_t j = 0; j < blocks; ++j) {
            // Inner weights of block J from the latest scores.
            const Matrix phi = scoreCorrelations();
            Vector inner(blocks, 0.0);
            const auto sign = [](double r) { return r >= 0.0 ? 1.0 : -1.0; };
            if (scheme == Scheme::Path && !predecessors[j].empty()) {
                const Vector b = regression(phi, predecessors[j], j);
                for (std::size_t k = 0; k < b.size(); ++k)
                    inner[predecessors[j][k]] += b[k];
            }
            for (std::size_t i : predecessors[j])
                if (scheme != Scheme::Path)
                    inner[i] += scheme == Scheme::Centroid ? sign(phi[j][i]) : phi[j][i];
            for (std::size_t i : successors[j])
                inner[i] += scheme == Scheme::Centroid ? sign(phi[j][i]) : phi[j][i];
            inner[j] = 0.0;
            if (std::all_of(inner.begin(), inner.end(), [](double v) { return v == 0.0; }))
                inner[j] = 1.0;  // a construct without neighbours is its own inner estimate
            // The covariances of the block's indicators with the inner estimate; mode A takes
            // them as the weights, mode B regresses the inner estimate on the indicators.
            Vector c(members[j].size(), 0.0);
            for (std::size_t i = 0; i < blocks; ++i)
                if (inner[i] != 0.0) {
                    const Vector ci = covariances(j, i);
                    for (std::size_t k = 0; k < c.size(); ++k)
                        c[k] += inner[i] * ci[k];
                }
            Vector next = model.modes[j] == OuterMode::A ? c : times(withinInverse[j], c);
            normalise(j, next);
            for (std::size_t k = 0; k < next.size(); ++k)
                change = std::max(change, std::fabs(next[k] - w[j][k]));
            w[j] = std::move(next);
        }
        if (change < kStopChange) {
            e.converged = true;
            break;
        }
        if (change < best) {
            best = change;
            stalled = 0;
        } else if (++stalled >= kStallCycles) {
            e.converged = best < kStalledChange;
            break;
        }
    }

    // Signs: each score correlates positively with the sum of its indicators.
    for (std::size_t j = 0; j < blocks; ++j) {
        const Vector l = times(within[j], w[j]);
        if (std::accumulate(l.begin(), l.end(), 0.0) < 0.0)
            for (double& v : w[j])
                v = -v;
    }
    e.scoreCorrelations = scoreCorrelations();
    for (std::size_t j = 0; j < blocks; ++j) {
        const Vector l = times(within[j], w[j]);
        e.weights.insert(e.weights.end(), w[j].begin(), w[j].end());
        e.loadings.insert(e.loadings.end(), l.begin(), l.end());
    }
    e.paths.assign(model.paths.size(), 0.0);
    e.rsquared.assign(blocks, 0.0);
    for (std::size_t j = 0; j < blocks; ++j) {
        if (predecessors[j].empty())
            continue;
        const Vector b = regression(e.scoreCorrelations, predecessors[j], j);
        for (std::size_t k = 0; k < b.size(); ++k) {
            e.rsquared[j] += b[k] * e.scoreCorrelations[predecessors[j][k]][j];
            for (std::size_t q = 0; q < model.paths.size(); ++q)
                if (model.paths[q] == std::pair{predecessors[j][k], j})
                    e.paths[q] = b[k];
        }
    }
    return e;
}

// --- Criteria -------------------------------------------------------------------------------

Reliability reliability(const Model& model, const Matrix& R, const Estimates& e, std::size_t j)
{
    Reliability r;
    if (model.modes[j] == OuterMode::B)
        return r;
    const std::vector<std::size_t> block = model.block(j);
    const double m = static_cast<double>(block.size());
    double sumL = 0.0, sumL2 = 0.0;
    for (std::size_t k : block) {
        sumL += e.loadings[k];
        sumL2 += e.loadings[k] * e.loadings[k];
    }
    r.rhoC = sumL * sumL / (sumL * sumL + (m - sumL2));
    r.ave = sumL2 / m;
    if (block.size() < 2)
        return r;
    double sumR = 0.0;
    for (std::size_t a : block)
        for (std::size_t b : block)
            sumR += R[a][b];
    r.alpha = m / (m - 1.0) * (1.0 - m / sumR);
    // rho_A with the weights of a unit-variance score, which the estimates are.
    double ww = 0.0, w4 = 0.0, offDiagonal = 0.0;
    for (std::size_t a : block) {
        const double wa = e.weights[a];
        ww += wa * wa;
        w4 += wa * wa * wa * wa;
        for (std::size_t b : block)
            if (a != b)
                offDiagonal += wa * R[a][b] * e.weights[b];
    }
    r.rhoA = ww * ww * offDiagonal / (ww * ww - w4);
    return r;
}

double htmt(const Model& model, const Matrix& R, std::size_t a, std::size_t b)
{
    const std::vector<std::size_t> ia = model.block(a), ib = model.block(b);
    if (a == b || ia.size() < 2 || ib.size() < 2)
        return kUndefined;
    const auto meanWithin = [&R](const std::vector<std::size_t>& x) {
        double s = 0.0;
        int count = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            for (std::size_t k = i + 1; k < x.size(); ++k, ++count)
                s += std::fabs(R[x[i]][x[k]]);
        return s / count;
    };
    double between = 0.0;
    for (std::size_t x : ia)
        for (std::size_t y : ib)
            between += std::fabs(R[x][y]);
    between /= static_cast<double>(ia.size() * ib.size());
    return between / std::sqrt(meanWithin(ia) * meanWithin(ib));
}

Vector outerVif(const Model& model, const Matrix& R, std::size_t j)
{
    const std::vector<std::size_t> block = model.block(j);
    if (block.size() < 2)
        return {};
    const Matrix inv = inverse(submatrix(R, block, block));
    Vector vif(block.size());
    for (std::size_t k = 0; k < block.size(); ++k)
        vif[k] = inv[k][k];
    return vif;
}

double innerVif(const Model& model, const Estimates& e, std::size_t j, std::size_t p)
{
    const std::vector<std::size_t> predictors = model.predictors(j);
    const auto at = static_cast<std::size_t>(
        std::find(predictors.begin(), predictors.end(), p) - predictors.begin());
    return inverse(submatrix(e.scoreCorrelations, predictors, predictors))[at][at];
}

double explainedVariance(const Estimates& e, std::size_t j, const std::vector<std::size_t>& predictors)
{
    if (predictors.empty())
        return 0.0;
    const Vector b = regression(e.scoreCorrelations, predictors, j);
    double r2 = 0.0;
    for (std::size_t k = 0; k < b.size(); ++k)
        r2 += b[k] * e.scoreCorrelations[predictors[k]][j];
    return r2;
}

double adjustedRSquared(double r2, std::size_t n, std::size_t k)
{
    const double cases = static_cast<double>(n), predictors = static_cast<double>(k);
    return 1.0 - (1.0 - r2) * (cases - 1.0) / (cases - predictors - 1.0);
}

double effectSize(const Model& model, const Estimates& e, std::size_t from, std::size_t to)
{
    const std::vector<std::size_t> all = model.predictors(to);
    std::vector<std::size_t> rest;
    for (std::size_t p : all)
        if (p != from)
            rest.push_back(p);
    const double included = explainedVariance(e, to, all);
    const double excluded = explainedVariance(e, to, rest);
    return (included - excluded) / (1.0 - included);
}

Effects effects(const Model& model, const Vector& paths)
{
    const std::size_t n = model.constructs.size();
    Effects fx;
    fx.direct.assign(n, Vector(n, 0.0));
    for (std::size_t q = 0; q < model.paths.size(); ++q)
        fx.direct[model.paths[q].first][model.paths[q].second] += paths[q];
    if (hasCycle(model)) {
        fx.indirect.assign(n, Vector(n, kUndefined));
        fx.total = fx.indirect;
        return fx;
    }
    // In a recursive model B^n = 0: the total is B + B^2 + ... + B^(n-1).
    fx.total = fx.direct;
    Matrix power = fx.direct;
    for (std::size_t k = 2; k < n; ++k) {
        Matrix next(n, Vector(n, 0.0));
        for (std::size_t x = 0; x < n; ++x)
            for (std::size_t z = 0; z < n; ++z)
                for (std::size_t y = 0; y < n; ++y)
                    next[x][y] += power[x][z] * fx.direct[z][y];
        power = std::move(next);
        for (std::size_t x = 0; x < n; ++x)
            for (std::size_t y = 0; y < n; ++y)
                fx.total[x][y] += power[x][y];
    }
    fx.indirect.assign(n, Vector(n, 0.0));
    for (std::size_t x = 0; x < n; ++x)
        for (std::size_t y = 0; y < n; ++y)
            fx.indirect[x][y] = fx.total[x][y] - fx.direct[x][y];
    return fx;
}

std::vector<std::pair<std::size_t, std::size_t>> chainPairs(const Model& model, int minLength)
{
    const auto reach = chains(model);
    const std::size_t n = model.constructs.size();
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t x = 0; x < n; ++x)
        for (std::size_t y = 0; y < n; ++y)
            for (std::size_t k = static_cast<std::size_t>(minLength) - 1; k < reach.size(); ++k)
                if (reach[k][x][y]) {
                    pairs.emplace_back(x, y);
                    break;
                }
    return pairs;
}

std::vector<std::size_t> endogenous(const Model& model)
{
    std::vector<std::size_t> j;
    for (std::size_t c = 0; c < model.constructs.size(); ++c)
        if (!model.predictors(c).empty())
            j.push_back(c);
    return j;
}

std::vector<std::pair<std::size_t, std::size_t>> htmtPairs(const Model& model)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < model.constructs.size(); ++a)
        for (std::size_t b = a + 1; b < model.constructs.size(); ++b)
            if (model.indicators[a].size() >= 2 && model.indicators[b].size() >= 2)
                pairs.emplace_back(a, b);
    return pairs;
}

// --- Resampling -----------------------------------------------------------------------------

FitValues fitValues(const Model& model, const Matrix& R, const Estimates& e)
{
    FitValues v{e.paths, e.weights, e.loadings, {}, {}, {}, {}};
    const Effects fx = effects(model, e.paths);
    for (const auto& [x, y] : chainPairs(model, 2))
        v.indirect.push_back(fx.indirect[x][y]);
    for (const auto& [x, y] : chainPairs(model, 1))
        v.total.push_back(fx.total[x][y]);
    for (std::size_t j : endogenous(model))
        v.rsquared.push_back(e.rsquared[j]);
    for (const auto& [a, b] : htmtPairs(model))
        v.htmt.push_back(htmt(model, R, a, b));
    return v;
}

std::vector<Sample> leaveOutSamples(std::size_t n)
{
    const std::size_t groups = std::max<std::size_t>(20, std::min(n, 1000000 / std::max<std::size_t>(n, 1)));
    const std::size_t size = std::max<std::size_t>((n + groups - 1) / groups, 1);
    std::vector<Sample> samples;
    for (std::size_t first = 0; first + size <= n; first += size) {
        Sample& s = samples.emplace_back();
        for (std::size_t c = 0; c < n; ++c)
            if (c < first || c >= first + size)
                s.push_back(c + 1);
    }
    return samples;
}

void alignConstructSigns(const Model& model, const Estimates& full, Estimates& sample)
{
    std::vector<bool> flipped(model.constructs.size(), false);
    for (std::size_t j = 0; j < model.constructs.size(); ++j) {
        double apart = 0.0, opposite = 0.0;
        for (std::size_t k : model.block(j)) {
            apart += std::fabs(full.loadings[k] - sample.loadings[k]);
            opposite += std::fabs(full.loadings[k] + sample.loadings[k]);
        }
        if (apart <= opposite)
            continue;
        flipped[j] = true;
        for (std::size_t k : model.block(j)) {
            sample.weights[k] = -sample.weights[k];
            sample.loadings[k] = -sample.loadings[k];
        }
    }
    for (std::size_t q = 0; q < model.paths.size(); ++q)
        if (flipped[model.paths[q].first] != flipped[model.paths[q].second])
            sample.paths[q] = -sample.paths[q];
}

Resampling resample(const Model& model, const Matrix& data, Scheme scheme,
                    const std::vector<Sample>& samples, bool constructSigns)
{
    Resampling r;
    const Matrix fullR = correlations(data);
    const Estimates full = estimate(model, fullR, scheme);
    r.original = fitValues(model, fullR, full);
    const auto fit = [&](const Sample& sample, bool align) {
        std::vector<std::size_t> cases(sample.size());
        for (std::size_t i = 0; i < sample.size(); ++i)
            cases[i] = sample[i] - 1;
        const Matrix R = correlations(data, cases);
        Estimates e = estimate(model, R, scheme);
        if (align)
            alignConstructSigns(model, full, e);
        return fitValues(model, R, e);
    };
    for (const Sample& s : samples)
        r.samples.push_back(fit(s, constructSigns));
    for (const Sample& s : leaveOutSamples(data.size()))
        r.leaveOut.push_back(fit(s, false));
    return r;
}

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double normalQuantile(double p)
{
    if (!(p > 0.0 && p < 1.0))
        return p == 0.0   ? -std::numeric_limits<double>::infinity()
               : p == 1.0 ? std::numeric_limits<double>::infinity()
                          : kUndefined;
    if (p > 0.5)
        return -normalQuantile(1.0 - p);  // 1 - p is exact for p above one half
    // Bisection to about 1e-6, then Newton steps on the lower tail, where Phi is accurate
    // relative to p.
    double low = -40.0, high = 0.0;
    while (high - low > 1e-6)
        (normalCdf((low + high) / 2.0) < p ? low : high) = (low + high) / 2.0;
    double x = (low + high) / 2.0;
    for (int i = 0; i < 4; ++i)
        x -= (normalCdf(x) - p) / (std::exp(-x * x / 2.0) / std::sqrt(2.0 * std::numbers::pi));
    return x;
}

double quantile(Vector x, double p)
{
    std::sort(x.begin(), x.end());
    const double h = (static_cast<double>(x.size()) - 1.0) * std::clamp(p, 0.0, 1.0);
    const auto i = static_cast<std::size_t>(std::floor(h));
    if (i + 1 >= x.size())
        return x.back();
    return x[i] + (h - std::floor(h)) * (x[i + 1] - x[i]);
}

BootstrapSummary summarise(double original, const Vector& samples, const Vector& jackknife,
                           double level)
{
    BootstrapSummary s{original, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, kUndefined, kUndefined};
    const double b = static_cast<double>(samples.size());
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / b;
    double ss = 0.0;
    for (double v : samples)
        ss += (v - s.mean) * (v - s.mean);
    s.se = std::sqrt(ss / (b - 1.0));
    // t is 0 when se is 0 (a single indicator's weight and loading, 1 in every sample), and
    // p is then not defined; erfc computes 2 (1 - Phi(t)) without cancellation for large t.
    s.t = s.se == 0.0 ? 0.0 : std::fabs(original) / s.se;
    s.p = s.se == 0.0 ? kUndefined : std::erfc(s.t / std::sqrt(2.0));
    const double alpha = (1.0 - level) / 2.0;
    s.pctLo = quantile(samples, alpha);
    s.pctHi = quantile(samples, 1.0 - alpha);

    const double below = static_cast<double>(
        std::count_if(samples.begin(), samples.end(), [&](double v) { return v < original; }));
    if (jackknife.empty() || below == 0.0 || below == b)
        return s;
    const double z0 = normalQuantile(below / b);
    const double m = std::accumulate(jackknife.begin(), jackknife.end(), 0.0) /
                     static_cast<double>(jackknife.size());
    double cubes = 0.0, squares = 0.0;
    for (double v : jackknife) {
        cubes += (m - v) * (m - v) * (m - v);
        squares += (m - v) * (m - v);
    }
    const double a = cubes / (6.0 * std::pow(squares, 1.5));
    const auto bound = [&](double tail) {
        const double z = normalQuantile(tail);
        return quantile(samples, normalCdf(z0 + (z0 + z) / (1.0 - a * (z0 + z))));
    };
    if (std::isfinite(a)) {
        s.bcaLo = bound(alpha);
        s.bcaHi = bound(1.0 - alpha);
    }
    return s;
}

}  // namespace kestrova::reference
