// Random case numbers for bootstrap samples: the three generators a run can choose by its
// RANDOM_FUNCTION code. Every draw returns a case number from 1 to the number of cases.
#pragma once

#include <array>
#include <cstdint>

namespace kestrova {

enum RandomFunction : int {
    kMultiplyWithCarry = 111,
    kLinearCongruential = 112,
    kLaggedFibonacci = 113,
};

class CaseSampler {
public:
    // A sampler using generator FUNCTION (111, 112 or 113; any other code always draws
    // case 1). The first draw starts the generator afresh.
    explicit CaseSampler(int function);

    // Makes the next draw start generators 111 and 113 afresh: 111 from SEED, 113 from
    // its fixed table. Generator 112 always continues from SEED.
    void reseed();

    // Draws a case number from 1 to CASES. SEED is the run's random seed: generators 111
    // and 112 read and advance it, 113 leaves it alone.
    int draw(std::int32_t& seed, int cases);

private:
    int drawMultiplyWithCarry(std::int32_t& seed, int cases);
    int drawLinearCongruential(std::int32_t& seed, int cases);
    int drawLaggedFibonacci(int cases);

    int function_;
    bool reseed_ = true;
    std::array<std::uint16_t, 10> mwc1_{};
    std::array<std::uint16_t, 10> mwc2_{};
    std::array<std::uint32_t, 55> table_{};
    int j_ = 0;
    int k_ = 0;
};

}  // namespace kestrova
