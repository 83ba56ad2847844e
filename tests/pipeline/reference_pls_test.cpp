// The tests' own PLS estimator and statistics (tests/common/reference_pls.h), checked before
// anything is checked against them: the ECSI estimates against the published reference
// estimates of tests/data/ecsi/reference, mode B against a regression done by hand, and the
// distribution functions against known values.
#include "common/reference_pls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../common/test_paths.h"

namespace kestrova::reference_test {
namespace {

// Declared here so that they hide names of the product's that a batch of the unity build
// may bring into the enclosing namespace.
using reference::correlations;
using reference::endogenous;
using reference::estimate;
using reference::Estimates;
using reference::leaveOutSamples;
using reference::Matrix;
using reference::Model;
using reference::normalCdf;
using reference::normalQuantile;
using reference::OuterMode;
using reference::quantile;
using reference::readModelText;
using reference::readRawData;
using reference::Sample;
using reference::Scheme;
using reference::Vector;

// The reference files carry ten decimals (the implementations behind them agree to about
// 1e-13, tests/data/ecsi/README.md): 1e-10 is their rounding and a little more.
constexpr double kReferenceTolerance = 1e-10;

// The values of a reference CSV keyed by their key columns joined with "/".
std::map<std::string, double> referenceValues(const std::string& file)
{
    std::map<std::string, double> values;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::size_t last = line.rfind(',');
        std::string key = line.substr(0, last);
        std::replace(key.begin(), key.end(), ',', '/');
        values[key] = std::stod(line.substr(last + 1));
    }
    return values;
}

Model ecsiModel() { return readModelText(kestrova::testing::testData("ecsi/model.txt")); }

Matrix ecsiData(const Model& model)
{
    return readRawData(kestrova::testing::testData("ecsi/mobi.raw"), model);
}

class ReferenceEstimator : public ::testing::TestWithParam<std::pair<const char*, Scheme>> {};

TEST_P(ReferenceEstimator, EcsiEstimatesEqualThePublishedOnes)
{
    const auto [scheme, kind] = GetParam();
    const Model model = ecsiModel();
    ASSERT_EQ(model.constructs.size(), 7u);
    const Matrix data = ecsiData(model);
    ASSERT_EQ(data.size(), 250u);
    const Estimates e = estimate(model, correlations(data), kind);
    EXPECT_TRUE(e.converged) << e.cycles;

    const std::string dir = kestrova::testing::testData("ecsi/reference/") + scheme + "/";
    std::map<std::string, double> weights, loadings, paths, rsquared;
    std::size_t k = 0;
    for (std::size_t j = 0; j < model.constructs.size(); ++j)
        for (const std::string& name : model.indicators[j]) {
            weights[model.constructs[j] + "/" + name] = e.weights[k];
            loadings[model.constructs[j] + "/" + name] = e.loadings[k++];
        }
    for (std::size_t q = 0; q < model.paths.size(); ++q)
        paths[model.constructs[model.paths[q].first] + "/" +
              model.constructs[model.paths[q].second]] = e.paths[q];
    for (std::size_t j : endogenous(model))
        rsquared[model.constructs[j]] = e.rsquared[j];
    for (const auto& [file, ours] : {std::pair{"weights.csv", &weights}, {"loadings.csv", &loadings},
                                     {"paths.csv", &paths}, {"rsquared.csv", &rsquared}}) {
        const std::map<std::string, double> published = referenceValues(dir + file);
        ASSERT_EQ(published.size(), ours->size()) << file;
        for (const auto& [key, value] : published) {
            ASSERT_TRUE(ours->contains(key)) << file << " " << key;
            EXPECT_NEAR(ours->at(key), value, kReferenceTolerance) << scheme << " " << file << " " << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ReferenceEstimator,
                         ::testing::Values(std::pair{"path", Scheme::Path},
                                           std::pair{"centroid", Scheme::Centroid},
                                           std::pair{"factor", Scheme::Factor}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(ReferenceEstimator, ModeBBlockIsTheRegressionOnItsIndicators)
{
    // Quality formative, predicting the single indicator of Complaints: the weights are the
    // regression of CUSCO on PERQ1..PERQ7, and the R-squared is that regression's, whatever
    // the scheme. Solved here from the normal equations of the centred raw data.
    const Model ecsi = ecsiModel();
    Model model;
    model.constructs = {"Quality", "Complaints"};
    model.indicators = {ecsi.indicators[2], ecsi.indicators[5]};
    model.modes = {OuterMode::B, OuterMode::A};
    model.paths = {{0, 1}};
    const Matrix data = ecsiData(model);
    const std::size_t n = data.size(), p = 7;
    Vector mean(p + 1, 0.0);
    for (const Vector& row : data)
        for (std::size_t k = 0; k <= p; ++k)
            mean[k] += row[k] / static_cast<double>(n);
    Matrix a(p, Vector(p + 1, 0.0));  // [X'X | X'y] of the centred data
    double yy = 0.0;
    for (const Vector& row : data) {
        for (std::size_t i = 0; i < p; ++i) {
            for (std::size_t k = 0; k < p; ++k)
                a[i][k] += (row[i] - mean[i]) * (row[k] - mean[k]);
            a[i][p] += (row[i] - mean[i]) * (row[p] - mean[p]);
        }
        yy += (row[p] - mean[p]) * (row[p] - mean[p]);
    }
    const Matrix normal = a;
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t r = i + 1; r < p; ++r) {
            const double f = a[r][i] / a[i][i];
            for (std::size_t k = i; k <= p; ++k)
                a[r][k] -= f * a[i][k];
        }
    Vector beta(p);
    for (std::size_t i = p; i-- > 0;) {
        double s = a[i][p];
        for (std::size_t k = i + 1; k < p; ++k)
            s -= a[i][k] * beta[k];
        beta[i] = s / a[i][i];
    }
    // The fitted sum of squares beta' X'y gives R-squared; a weight on the standardised
    // indicators is beta_i sqrt(x_i'x_i), scaled to a unit-variance score by the same sum.
    double fitted = 0.0;
    for (std::size_t i = 0; i < p; ++i)
        fitted += beta[i] * normal[i][p];
    for (Scheme scheme : {Scheme::Path, Scheme::Centroid, Scheme::Factor}) {
        const Estimates e = estimate(model, correlations(data), scheme);
        EXPECT_TRUE(e.converged);
        EXPECT_NEAR(e.rsquared[1], fitted / yy, 1e-12);
        for (std::size_t i = 0; i < p; ++i)
            EXPECT_NEAR(e.weights[i], beta[i] * std::sqrt(normal[i][i] / fitted), 1e-12) << i;
    }
}

TEST(ReferenceStatistics, NormalQuantileAndType7Quantile)
{
    EXPECT_NEAR(normalQuantile(0.975), 1.959963984540054, 1e-15);
    EXPECT_NEAR(normalQuantile(0.025), -1.959963984540054, 1e-15);
    EXPECT_NEAR(normalQuantile(1e-10), -6.361340902404056, 1e-13);
    EXPECT_NEAR(normalQuantile(0.5), 0.0, 1e-16);
    EXPECT_NEAR(normalCdf(normalQuantile(0.3)), 0.3, 1e-16);
    // h = (4 - 1) p: between the second and third order statistics at p = 0.5.
    EXPECT_DOUBLE_EQ(quantile({4.0, 1.0, 3.0, 2.0}, 0.25), 1.75);
    EXPECT_DOUBLE_EQ(quantile({4.0, 1.0, 3.0, 2.0}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(quantile({4.0, 1.0, 3.0, 2.0}, 1.0), 4.0);
}

TEST(ReferenceStatistics, LeaveOutGroups)
{
    const std::vector<Sample> single = leaveOutSamples(250);
    ASSERT_EQ(single.size(), 250u);
    EXPECT_EQ(single[0].front(), 2u);
    EXPECT_EQ(single[249].back(), 249u);
    // 5,000 cases: g = max(20, min(5000, 200)) = 200 groups of 25.
    const std::vector<Sample> groups = leaveOutSamples(5000);
    ASSERT_EQ(groups.size(), 200u);
    EXPECT_EQ(groups[1].size(), 4975u);
    EXPECT_EQ(groups[1][24], 25u);
    EXPECT_EQ(groups[1][25], 51u);
}

}  // namespace
}  // namespace kestrova::reference_test
