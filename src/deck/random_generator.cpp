#include "deck/random_generator.h"

#include <algorithm>

namespace kestrova {

namespace {

constexpr std::int32_t kDefaultMwcSeed = 987711;

// The starting table of the lagged Fibonacci generator.
constexpr std::array<std::uint32_t, 55> kFibonacciTable = {
    1410651636u, 3012776752u, 3497475623u, 2892145026u, 1571949714u, 3253082284u, 3489895018u,
    387949491u,  2597396737u, 1981903553u, 3160251843u, 129444464u,  1851443344u, 4156445905u,
    224604922u,  1455067070u, 3953493484u, 1460937157u, 2528362617u, 317430674u,  3229354360u,
    117491133u,  832845075u,  1961600170u, 1321557429u, 747750121u,  545747446u,  810476036u,
    503334515u,  4088144633u, 2824216555u, 3738252341u, 3493754131u, 3672533954u, 29494241u,
    1180928407u, 4213624418u, 33062851u,   3221315737u, 1145213552u, 2957984897u, 4078668503u,
    2262661702u, 65478801u,   2527208841u, 1960622036u, 315685891u,  1196037864u, 804614524u,
    1421733266u, 2017105031u, 3882325900u, 810735053u,  384606609u,  2393861397u};

// One lag-8 multiply-with-carry step over WORDS with the eight MULTIPLIERS of words 2-9.
void stepMwc(std::array<std::uint16_t, 10>& words, const std::array<std::uint32_t, 8>& multipliers)
{
    std::copy_backward(words.begin() + 1, words.begin() + 9, words.begin() + 10);
    auto signedWord = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(words[i])));
    };
    std::uint32_t sum = signedWord(0);
    for (int i = 0; i < 8; ++i)
        sum += multipliers[i] * signedWord(i + 2);
    words[0] = static_cast<std::uint16_t>(sum >> 16);
    words[1] = static_cast<std::uint16_t>(sum & 0xFFFFu);
}

}  // namespace

CaseSampler::CaseSampler(int function) : function_(function) {}

void CaseSampler::reseed()
{
    reseed_ = true;
}

int CaseSampler::draw(std::int32_t& seed, int cases)
{
    if (cases < 1)
        return 1;
    switch (function_) {
    case kMultiplyWithCarry:
        return drawMultiplyWithCarry(seed, cases);
    case kLinearCongruential:
        return drawLinearCongruential(seed, cases);
    case kLaggedFibonacci:
        return drawLaggedFibonacci(cases);
    default:
        return 1;
    }
}

int CaseSampler::drawMultiplyWithCarry(std::int32_t& seed, int cases)
{
    if (reseed_) {
        reseed_ = false;
        if (seed == 0)
            seed = kDefaultMwcSeed;
        // The low 16 bits of the seed, sign-extended, start a 16-bit multiply-with-carry
        // sequence whose outputs fill words 0-8 of both arrays.
        auto v = static_cast<std::uint32_t>(
            static_cast<std::int32_t>(static_cast<std::int16_t>(seed & 0xFFFF)));
        for (int n = 0; n < 18; ++n) {
            std::uint32_t x = v & 0xFFFFu;
            v = (v >> 16) + 30903u * x;
            auto& words = n < 9 ? mwc1_ : mwc2_;
            words[n % 9] = static_cast<std::uint16_t>(v & 0xFFFFu);
        }
        mwc1_[0] &= 0x7FFF;
        mwc2_[0] &= 0x7FFF;
    }
    stepMwc(mwc1_, {1941, 1860, 1812, 1776, 1492, 1215, 1066, 12013});
    stepMwc(mwc2_, {1111, 2222, 3333, 4444, 5555, 6666, 7777, 9272});
    auto high = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(mwc1_[1])));
    auto low = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(mwc2_[1])));
    std::uint32_t r = (high << 16) + low;
    seed = static_cast<std::int32_t>(r);
    // The scale is 1 / (2^32 - 1), so the largest r would give cases + 1: keep it in range.
    auto drawn = static_cast<int>(static_cast<double>(r) * 2.3283064370807974e-10 * cases) + 1;
    return std::min(drawn, cases);
}

int CaseSampler::drawLinearCongruential(std::int32_t& seed, int cases)
{
    std::uint32_t next = static_cast<std::uint32_t>(seed) * 1103515245u + 12345u;
    seed = static_cast<std::int32_t>(next);
    return static_cast<int>(next % static_cast<std::uint32_t>(cases)) + 1;
}

int CaseSampler::drawLaggedFibonacci(int cases)
{
    if (reseed_) {
        reseed_ = false;
        table_ = kFibonacciTable;
        j_ = 23;
        k_ = 54;
    }
    table_[k_] += table_[j_];
    std::uint32_t sum = table_[k_];
    j_ = j_ == 0 ? 54 : j_ - 1;
    k_ = k_ == 0 ? 54 : k_ - 1;
    return static_cast<int>(sum % static_cast<std::uint32_t>(cases)) + 1;
}

}  // namespace kestrova
