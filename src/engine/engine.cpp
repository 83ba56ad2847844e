/*
 * Supplies the clock, card input, listing output and progress messages that the engine's routines
 * use, and finds files by the unit numbers in the common area.
 */
#include "engine/engine.h"

#include <chrono>
#include <ctime>

namespace kestrova::engine {

TimeOfDay systemTimeOfDay()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The part below one second is lost in to_time_t, so it is taken from the difference: 678 ms
    // give 678 / 10 % 100 = 67 hundredths.
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    TimeOfDay t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.hundredths = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10 % 100);
    return t;
}

Engine::Engine(ProgressSink* window_, std::int32_t messageId_)
    : window(window_), messageId(messageId_)
{
}

CardFile* Engine::cardUnit(std::int32_t unit)
{
    // Unit 0 is replaced before the comparisons, so with the default input unit 5 it yields the
    // deck.
    if (unit == 0)
        unit = cm.inputUnit;
    if (unit == 5)
        return &deck;
    if (unit == 4) {
        dataUnitUsed = true;
        return &data;
    }
    return nullptr;
}

void Engine::write(std::int32_t unit, std::string_view line)
{
    if (unit == 6)
        listing.writeLine(line);
}

bool Engine::readCard(std::string& card)
{
    CardFile* file = cardUnit(cm.inputUnit);
    if (!file || !file->readLine(card))
        return false;
    // Command handling cuts fixed columns, so short cards need the padding.
    card.resize(72, ' ');
    return true;
}

void Engine::send(std::int32_t first, std::int32_t second)
{
    if (window)
        window->engineProgress(messageId, first, second);
}

}  // namespace kestrova::engine
