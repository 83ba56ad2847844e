#include "model/run_settings.h"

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

}  // namespace kestrova
