#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/entry_monitor.h"
#include "engine/matrix_kernels.h"
#include "engine/statistics.h"
#include "engine/storage.h"

namespace kestrova::engine {
namespace {

constexpr double kEps = 7.724761962890625E-5;

TEST(EngineStorage, IndexRules)
{
    EXPECT_EQ(INDEX3(1, 1), 1);
    EXPECT_EQ(INDEX3(2, 1), 2);
    EXPECT_EQ(INDEX3(1, 2), 2);
    EXPECT_EQ(INDEX3(3, 2), 5);
    EXPECT_EQ(INDX(2, 3, 4, 0), 10);
    EXPECT_EQ(INDX(3, 2, 4, 1), 5);
    EXPECT_EQ(INDX(2, 3, 4, 1), 5);
    EXPECT_EQ(INDX(3, 3, 4, -1), 3);
}

TEST(EngineKernels, InvertsOneByOne)
{
    std::vector<double> a = {4.0};
    double logdet = -1.0;
    std::int32_t ier = -5;
    INVP(a, 1, kEps, 0, logdet, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_DOUBLE_EQ(a[0], 0.25);
    EXPECT_DOUBLE_EQ(logdet, std::log(4.0));
}

TEST(EngineKernels, InvertsPackedThreeByThree)
{
    // [[4,2,0],[2,5,1],[0,1,3]], determinant 44.
    const std::vector<double> original = {4, 2, 5, 0, 1, 3};
    std::vector<double> a = original;
    double logdet = 0.0;
    std::int32_t ier = -5;
    INVP(a, 3, kEps, 0, logdet, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_NEAR(logdet, std::log(44.0), 1e-12);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            double s = 0.0;
            for (int l = 1; l <= 3; ++l)
                s += original[INDEX3(i, l) - 1] * a[INDEX3(l, j) - 1];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
        }
    }
}

TEST(EngineKernels, SingularMatrixIsError940)
{
    std::vector<double> a = {1, 1, 1};
    double logdet = 123.0;
    std::int32_t ier = 0;
    INVP(a, 2, kEps, 0, logdet, ier);
    EXPECT_EQ(ier, 940);
    EXPECT_EQ(logdet, 123.0);
}

TEST(EngineKernels, NearSingularPivotIs941WithTheInverse)
{
    const double delta = 1e-8;
    std::vector<double> a = {1, 1, 1 + delta};
    double logdet = 0.0;
    std::int32_t ier = 0;
    INVP(a, 2, kEps, 0, logdet, ier);
    EXPECT_EQ(ier, 941);
    // The inverse is [[1+d, -1], [-1, 1]] / d.
    EXPECT_NEAR(a[0] * delta, 1.0, 1e-6);
    EXPECT_NEAR(a[1] * delta, -1.0, 1e-6);
    EXPECT_NEAR(a[2] * delta, 1.0, 1e-6);
    EXPECT_NEAR(logdet, std::log(delta), 1e-6);
}

TEST(EngineKernels, FactorRejectsEmptyMatrix)
{
    std::vector<double> a;
    std::int32_t ier = 0;
    INVF(a, 0, kEps, ier);
    EXPECT_EQ(ier, -1);
}

TEST(EngineKernels, SummaryMeasures)
{
    const std::vector<double> rect = {3, -4};
    EXPECT_DOUBLE_EQ(FRMS(rect, 1, 2, 1), std::sqrt(12.5));
    EXPECT_DOUBLE_EQ(FRMS(rect, 1, 2, 3), 3.5);
    const std::vector<double> one = {5};
    EXPECT_EQ(FRMS(one, 1, 1, 2), 0.0);
    EXPECT_EQ(FRMS(one, 1, 1, 4), 0.0);
    // Packed 3 by 3 with off-diagonal elements 1, -2, 2.
    const std::vector<double> packed = {9, 1, 9, -2, 2, 9};
    EXPECT_DOUBLE_EQ(FRMS(packed, 3, 3, 2), std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(FRMS(packed, 3, 3, 4), 5.0 / 3.0);
    EXPECT_EQ(FRMS(packed, 3, 3, 7), 0.0);
    const std::vector<double> zeros = {0, 0};
    EXPECT_EQ(FRMS(zeros, 2, 1, 1), 0.0);
}

class EngineStatistics : public ::testing::Test {
protected:
    EngineStatistics() { INITCM(e); }
    Engine e;
    double missing() const { return e.cm.missingCode; }
};

TEST_F(EngineStatistics, MeansAndPopulationDeviations)
{
    std::vector<double> x = {1, 2, 3, missing(), 10, 10, 10, 10};
    std::vector<double> mean(2), sd(2), cov(3);
    STAR(e, x, 4, 2, 0, 0, mean, sd, cov);
    EXPECT_DOUBLE_EQ(mean[0], 2.0);
    EXPECT_DOUBLE_EQ(sd[0], std::sqrt(2.0 / 3.0));
    EXPECT_DOUBLE_EQ(mean[1], 10.0);
    EXPECT_EQ(sd[1], 0.0);
}

TEST_F(EngineStatistics, ScalingModes)
{
    struct Case {
        int mscale;
        std::vector<double> expected;
    };
    const double s = std::sqrt(2.0 / 3.0);
    const Case cases[] = {
        {1, {-1 / s, 0, 1 / s}},
        {3, {-1 / s, 0, 1 / s}},
        {4, {-1, 0, 1}},
        {5, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<double> x = {1, 2, 3};
        std::vector<double> mean(1), sd(1), cov(1);
        STAR(e, x, 3, 1, c.mscale, 0, mean, sd, cov);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(x[i], c.expected[i], 1e-12) << "MSCALE " << c.mscale << " row " << i;
    }
}

TEST_F(EngineStatistics, ConstantAndAllMissingColumns)
{
    const double m = missing();
    std::vector<double> x = {7, 7, 7, m, m, m};
    std::vector<double> mean(2), sd(2), cov(3);
    STAR(e, x, 3, 2, 1, 2, mean, sd, cov);
    EXPECT_EQ(mean[0], 7.0);
    EXPECT_EQ(sd[0], 0.0);
    EXPECT_EQ(mean[1], 0.0);
    EXPECT_EQ(sd[1], 0.0);
    // Centred but not divided; missing values stay missing.
    EXPECT_EQ(x, (std::vector<double>{0, 0, 0, m, m, m}));
    EXPECT_EQ(cov, (std::vector<double>{0, 0, 0}));
}

TEST_F(EngineStatistics, PairwiseCovariancesAndCorrelations)
{
    const double m = missing();
    // Column 2 is 2 * column 1 + 1 where both are present.
    std::vector<double> x = {1, 2, 3, m, 3, 5, m, 9};
    std::vector<double> mean(2), sd(2), cov(3), cor(3);
    STAR(e, x, 4, 2, 0, 1, mean, sd, cov);
    STAR(e, x, 4, 2, 0, 2, mean, sd, cor);
    // Pairs (1,3) and (2,5): covariance 0.5 of x with y; variance of x over its 3 values.
    EXPECT_NEAR(cov[0], 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(cov[1], 0.5, 1e-12);
    EXPECT_NEAR(cov[2], 56.0 / 9.0, 1e-12);
    EXPECT_NEAR(cor[0], 1.0, 1e-12);
    EXPECT_NEAR(cor[1], 1.0, 1e-12);
    EXPECT_NEAR(cor[2], 1.0, 1e-12);
}

// The covariance or correlation of columns A and B over the rows where neither is MISSING,
// in long double from the means of the pairs.
double pairwiseMoment(const std::vector<double>& a, const std::vector<double>& b, double missing,
                      bool correlation)
{
    long double count = 0, sa = 0, sb = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != missing && b[i] != missing) {
            count += 1;
            sa += a[i];
            sb += b[i];
        }
    const long double ma = sa / count, mb = sb / count;
    long double saa = 0, sbb = 0, sab = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != missing && b[i] != missing) {
            saa += (a[i] - ma) * (a[i] - ma);
            sbb += (b[i] - mb) * (b[i] - mb);
            sab += (a[i] - ma) * (b[i] - mb);
        }
    return static_cast<double>(correlation ? sab / std::sqrt(saa * sbb) : sab / count);
}

TEST_F(EngineStatistics, CovarianceMatrixOfCompleteAndIncompleteColumnsIsExactlyPairwise)
{
    // Seven columns of 50 rows, columns 3 and 6 with missing values: the complete columns'
    // pairs are summed several at a time, the others pair by pair; every element must be
    // what the pairwise regression of the two columns gives, to the last bit, and agree
    // with an independent computation.
    constexpr std::int32_t n = 50, m = 7;
    const double missingCode = missing();
    std::vector<std::vector<double>> columns(m, std::vector<double>(n));
    std::vector<double> x;
    for (std::int32_t j = 0; j < m; ++j) {
        for (std::int32_t i = 0; i < n; ++i)
            columns[j][i] = ((j == 2 || j == 5) && i % (j + 3) == 1)
                                ? missingCode
                                : std::sin(0.37 * i * (j + 1)) * 3.1 + j;
        x.insert(x.end(), columns[j].begin(), columns[j].end());
    }
    for (const std::int32_t mcov : {1, 2}) {
        std::vector<double> data = x, mean(m), sd(m), cov(m * (m + 1) / 2);
        STAR(e, data, n, m, 0, mcov, mean, sd, cov);
        std::size_t pos = 0;
        for (std::int32_t j = 0; j < m; ++j) {
            for (std::int32_t k = 0; k <= j; ++k, ++pos) {
                double c = 0, r = 0, a = 0, b = 0;
                SREG(e, columns[j], columns[k], n, c, r, a, b);
                EXPECT_EQ(cov[pos], mcov == 2 ? r : c) << j << "," << k;
                EXPECT_NEAR(cov[pos], pairwiseMoment(columns[j], columns[k], missingCode, mcov == 2),
                            1e-13)
                    << j << "," << k;
            }
        }
    }
}

TEST_F(EngineStatistics, AShiftOfLocationChangesNoMoment)
{
    // Two columns of 250 rows on a scale of 1 to 10 with two decimals, the second with
    // missing values; each shifted by up to 1e9 must keep its deviation, covariances,
    // correlations, slope and standardised values (the intercept moves with the shift). Tolerances: a value near 1e9 carries
    // about 6e-8 of rounding, so the moments of the data at that offset agree within 1e-6,
    // at 1e7 within 1e-8.
    constexpr std::int32_t n = 250;
    const double missingCode = missing();
    std::vector<double> base(2 * n);
    for (std::int32_t i = 0; i < n; ++i) {
        base[static_cast<std::size_t>(i)] = std::round(100 * (5.5 + 4 * std::sin(0.71 * i))) / 100;
        base[static_cast<std::size_t>(n + i)] =
            i % 7 == 3 ? missingCode : std::round(100 * (5 + 3 * std::cos(0.53 * i + 1))) / 100;
    }
    const auto run = [&](double offset, std::vector<double>& mean, std::vector<double>& sd,
                         std::vector<double>& cov, std::vector<double>& scaled) {
        scaled = base;
        for (double& v : scaled)
            if (v != missingCode)
                v += offset;
        mean.assign(2, 0);
        sd.assign(2, 0);
        cov.assign(3, 0);
        std::vector<double> cor(3);
        std::vector<double> copy = scaled;
        STAR(e, copy, n, 2, 0, 1, mean, sd, cov);
        STAR(e, scaled, n, 2, 1, 2, mean, sd, cor);
        cov.insert(cov.end(), cor.begin(), cor.end());
    };
    std::vector<double> mean0, sd0, cov0, scaled0;
    run(0, mean0, sd0, cov0, scaled0);
    EXPECT_NEAR(cov0[0], pairwiseMoment(std::vector(base.begin(), base.begin() + n),
                                        std::vector(base.begin(), base.begin() + n), missingCode,
                                        false),
                1e-12);
    for (const auto& [offset, tolerance] : {std::pair{1e7, 1e-8}, std::pair{1e9, 1e-6}}) {
        std::vector<double> mean, sd, cov, scaled;
        run(offset, mean, sd, cov, scaled);
        for (std::size_t j = 0; j < 2; ++j) {
            EXPECT_NEAR(mean[j] - offset, mean0[j], tolerance) << offset;
            EXPECT_NEAR(sd[j], sd0[j], tolerance) << offset;
        }
        for (std::size_t p = 0; p < cov.size(); ++p)
            EXPECT_NEAR(cov[p], cov0[p], tolerance) << offset << " element " << p;
        for (std::size_t i = 0; i < scaled.size(); ++i)
            EXPECT_NEAR(scaled[i], scaled0[i], tolerance) << offset << " value " << i;
        std::vector<double> shiftedX(base.begin(), base.begin() + n), shiftedY(base.begin() + n, base.end());
        for (double& v : shiftedX)
            v += offset;
        for (double& v : shiftedY)
            if (v != missingCode)
                v += offset;
        double c0 = 0, r0 = 0, a0 = 0, b0 = 0, c = 0, r = 0, a = 0, b = 0, r2 = 0;
        SREG(e, std::span(base).first(n), std::span(base).subspan(n), n, c0, r0, a0, b0);
        SREG(e, shiftedX, shiftedY, n, c, r, a, b);
        SREG2(e, shiftedX, shiftedY, n, r2);
        EXPECT_NEAR(c, c0, tolerance) << offset;
        EXPECT_NEAR(r, r0, tolerance) << offset;
        EXPECT_NEAR(r2, r0, tolerance) << offset;
        EXPECT_NEAR(b, b0, tolerance) << offset;
    }
}

TEST_F(EngineStatistics, SimpleRegression)
{
    const double m = missing();
    const std::vector<double> x = {1, 2, 3, m, 4};
    const std::vector<double> y = {3, 5, 7, 100, m};
    double cov = 0, r = 0, a = 0, b = 0;
    SREG(e, x, y, 5, cov, r, a, b);
    EXPECT_NEAR(cov, 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_NEAR(a, 1.0, 1e-12);
    EXPECT_NEAR(b, 2.0, 1e-12);
    double r2 = 0;
    SREG2(e, x, y, 5, r2);
    EXPECT_NEAR(r2, 1.0, 1e-12);

    // A constant X: intercept is the mean of Y, no slope and no correlation.
    const std::vector<double> c = {2, 2, 2};
    SREG(e, c, y, 3, cov, r, a, b);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(r, 0.0);
    EXPECT_DOUBLE_EQ(a, 5.0);
    // No complete pairs.
    const std::vector<double> none = {m, m};
    SREG(e, none, y, 2, cov, r, a, b);
    EXPECT_EQ(cov + r + a + b, 0.0);
}

}  // namespace
}  // namespace kestrova::engine
