// Bootstrap draws files for tests and benchmarks: samples drawn by a generator of the
// tests' own (std::mt19937, whose output the C++ standard fixes, with case k + 1 for the
// output modulo the number of cases), written one sample a line, so that a run's resamples
// are known to the test independently of the product's generators.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace kestrova::testing {

// The seed the draws files of the tests are drawn from unless a test names another.
inline constexpr std::uint32_t kDrawsFileSeed = 20240529;

// SAMPLES samples of PER_SAMPLE 1-based case numbers out of CASES, drawn with replacement
// from std::mt19937 seeded with SEED.
inline std::vector<std::vector<std::int32_t>> drawnSamples(int samples, int perSample, int cases,
                                                           std::uint32_t seed = kDrawsFileSeed)
{
    std::mt19937 generator(seed);
    std::vector<std::vector<std::int32_t>> drawn(static_cast<std::size_t>(samples));
    for (std::vector<std::int32_t>& sample : drawn) {
        sample.reserve(static_cast<std::size_t>(perSample));
        for (int d = 0; d < perSample; ++d)
            sample.push_back(static_cast<std::int32_t>(generator() % static_cast<std::uint32_t>(cases)) + 1);
    }
    return drawn;
}

// Writes SAMPLES to PATH, one sample a line, its case numbers separated by one space, each
// line ended by LF.
inline void writeDrawsFile(const std::filesystem::path& path,
                           const std::vector<std::vector<std::int32_t>>& samples)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::vector<std::int32_t>& sample : samples) {
        for (std::size_t d = 0; d < sample.size(); ++d)
            out << (d == 0 ? "" : " ") << sample[d];
        out << '\n';
    }
}

// Writes a draws file of SAMPLES samples of PER_SAMPLE cases out of CASES drawn from SEED
// to PATH and returns the samples written.
inline std::vector<std::vector<std::int32_t>> writeDrawsFile(const std::filesystem::path& path,
                                                             int samples, int perSample,
                                                             int cases,
                                                             std::uint32_t seed = kDrawsFileSeed)
{
    std::vector<std::vector<std::int32_t>> drawn = drawnSamples(samples, perSample, cases, seed);
    writeDrawsFile(path, drawn);
    return drawn;
}

}  // namespace kestrova::testing
