// Column statistics of the engine with pairwise deletion of missing values: means,
// population standard deviations, covariances and correlations, simple regression.
#pragma once

#include <cstdint>
#include <span>

#include "engine/engine.h"

namespace kestrova::engine {

// Column means MEAN(1..M) and standard deviations SD(1..M) (divisor n; SD holds the
// variance when it is not above 0) of the N by M column-major X over its values that are
// not the missing-value code; a column with no such value gets mean 0 and SD 0. MCOV 1
// fills the packed M by M COV with covariances, MCOV 2 with correlations, pairwise over
// the rows where both columns are present. MSCALE 1 to 3 then centres each present value
// and divides it by SD when SD is above the zero tolerance, 4 only centres, 5 scales and
// turns negative results into 0 and positive ones into 1.
void STAR(Engine& e, std::span<double> x, std::int32_t n, std::int32_t m, std::int32_t mscale,
          std::int32_t mcov, std::span<double> mean, std::span<double> sd,
          std::span<double> cov);
// Covariance COV, correlation R, intercept A and slope B of Y on X over the N pairs where
// neither is missing; all 0 without pairs, R and B 0 without variance.
void SREG(Engine& e, std::span<const double> x, std::span<const double> y, std::int32_t n,
          double& cov, double& r, double& a, double& b);
// Correlation R of X and Y over the N pairs where neither is missing (0 when undefined).
void SREG2(Engine& e, std::span<const double> x, std::span<const double> y, std::int32_t n,
           double& r);

}  // namespace kestrova::engine
