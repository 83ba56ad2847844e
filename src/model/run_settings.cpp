#include "model/run_settings.h"

#include <algorithm>

namespace kestrova {

void setBlindfoldBlock(RunSettings& settings, std::int16_t block)
{
    settings.blindfoldBlock = block;
    if (block == 0) {
        settings.blindfoldConstruct = 0;
        settings.blindfoldDistance = kDefaultBlindfoldDistance;
    }
}

void chooseBlindfoldConstruct(RunSettings& settings, std::int16_t constructIndex,
                              std::int16_t distance)
{
    settings.blindfoldConstruct = constructIndex;
    settings.blindfoldDistance = distance;
    if (settings.blindfoldBlock == 0)
        settings.blindfoldBlock = 1;
}

std::int16_t offeredBlindfoldDistance(const RunSettings& settings, int constructIndex)
{
    return settings.blindfoldConstruct == constructIndex ? settings.blindfoldDistance
                                                         : kDefaultBlindfoldDistance;
}

std::int16_t holdDimensions(long long value)
{
    if (value < 1)
        return 1;
    return static_cast<std::int16_t>(value > kMaxDimensions ? kMaxDimensions : value);
}

int bootstrapSampleCount(const RunSettings& settings)
{
    return settings.bootstrapDecks == 0 ? 100 : settings.bootstrapDecks;
}

std::string dataFormatProblem(const RunSettings& settings)
{
    if (settings.decimalPrecision < 0 || settings.decimalPrecision > 24)
        return "The decimal places of a data value (DECIMAL_PRECISION) are " +
               std::to_string(settings.decimalPrecision) + "; they must lie between 0 and 24.\r\n";
    const int narrowest = std::max(2, settings.decimalPrecision + 2);
    if (settings.outputFieldWidth < narrowest || settings.outputFieldWidth > 100)
        return "The width of a data value (OUTPUT_FIELD_WIDTH) is " +
               std::to_string(settings.outputFieldWidth) + "; it must lie between " +
               std::to_string(narrowest) + " and 100.\r\n";
    return {};
}

std::string resamplingCountProblem(const RunSettings& settings, bool bootstrap)
{
    const auto outside = [](const char* what, const char* key, long long value,
                            long long most, const char* zero) {
        return "The " + std::string(what) + " (" + key + ") is " + std::to_string(value) +
               "; it must lie between 0 and " + std::to_string(most) + " (0 means " + zero +
               ").\r\n";
    };
    if (!bootstrap) {
        if (settings.jackknifeNumber < 0)
            return "The jackknife number (JACKKNIFE_NUMBER) is " +
                   std::to_string(settings.jackknifeNumber) +
                   "; it must be 0 or more (0 means 1).\r\n";
        return {};
    }
    if (settings.bootstrapDecks < 0 || settings.bootstrapDecks > kMaxBootstrapDecks)
        return outside("number of bootstrap samples", "BOOTSTRAP_DECKS", settings.bootstrapDecks,
                       kMaxBootstrapDecks, "100");
    if (settings.bootstrapCases < 0 || settings.bootstrapCases > kMaxBootstrapCases)
        return outside("number of cases per bootstrap sample", "BOOTSTRAP_CASES",
                       settings.bootstrapCases, kMaxBootstrapCases, "the number of cases");
    return {};
}

}  // namespace kestrova
