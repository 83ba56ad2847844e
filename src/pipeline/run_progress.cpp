#include "pipeline/run_progress.h"

#include <algorithm>
#include <charconv>

#include "results/listing_reader.h"
#include "support/host.h"
#include "support/run_state.h"

namespace kestrova {

std::string formatWithNumber(std::string_view format, std::int32_t number)
{
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    const std::string_view numberText(digits, ec == std::errc() ? end - digits : 0);

    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 'd') {
                text += numberText;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

std::string engineProgressText(std::int32_t number, std::int32_t phase)
{
    const char* format = "PLS internal error %d";
    switch (phase) {
    case 0:
        format = "PLS internal processing error %d";
        break;
    case 1:
        format = "Computation begins - initializing parameters(%d)";
        break;
    case 2:
        format = "Reading data - computing means, sds and covariances (%d)";
        break;
    case 3:
        format = "Computing inner and outer model weights - iteration cycle number: %d";
        break;
    case 4:
        format = "Calculating paths, loadings, and locations(%d)";
        break;
    case 5:
        format = "No error - processing clean  , (%d)";
        break;
    case 6:
        format = "Error detected during this run, (%d)";
        break;
    default:
        break;
    }
    return formatWithNumber(format, number);
}

std::string deckProgressText(std::int32_t number, const char* format)
{
    std::string text;
    if (format != nullptr)
        text = formatWithNumber(format, number);
    if (text.empty())
        text = formatWithNumber("PGEN DLL internal error %d", number);
    return text;
}

RunProgress::RunProgress(RunState& run, Host& host) : run_(run), host_(host) {}

void RunProgress::engineProgress(std::int32_t, std::int32_t number, std::int32_t phase)
{
    if (phase == 5 || phase == 6) {
        RunState& state = run_;
        // The array holds the decks the run expects; a deck beyond them is counted (so the
        // pipeline sees the mismatch) but never written past the end.
        if (!state.deckStatus.empty()) {
            if (state.decksReported >= 0
                && static_cast<std::size_t>(state.decksReported) < state.deckStatus.size())
                state.deckStatus[static_cast<std::size_t>(state.decksReported)] = phase;
            ++state.decksReported;
        }
    }
    show(engineProgressText(number, phase));
}

void recordDeckOutcomes(RunState& run, const std::vector<engine::DeckOutcome>& decks)
{
    run.decksReported = static_cast<std::int32_t>(decks.size());
    const std::size_t recorded = std::min(decks.size(), run.deckStatus.size());
    for (std::size_t deck = 0; deck < recorded; ++deck)
        run.deckStatus[deck] = decks[deck] == engine::DeckOutcome::Clean ? kDeckGood : kDeckFailed;
}

void RunProgress::deckProgress(std::int32_t number, const char* format)
{
    show(deckProgressText(number, format));
}

void RunProgress::show(const std::string& text)
{
    host_.helpLine(std::string_view(text).substr(0, kHelpLineLength));
    host_.dispatchPendingEvents();
}

}  // namespace kestrova
