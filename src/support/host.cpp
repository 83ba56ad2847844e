#include "support/host.h"

#include <string>

namespace kestrova {

Answer defaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    }
    return Answer::Ok;
}

std::string deckGenerationSummaryText(const DeckGenerationSummary& summary)
{
    std::string text = "Constructs Used: " + std::to_string(summary.constructsUsed) +
                       "\r\nIndicators Available: " + std::to_string(summary.indicatorsAvailable) +
                       "\r\nIndicators Used: " + std::to_string(summary.indicatorsUsed) +
                       "\r\nTotal Raw Cases: " + std::to_string(summary.totalRawCases);
    if (summary.widenedFieldWidth > 0)
        text += "\r\nData Field Width: " + std::to_string(summary.widenedFieldWidth) +
                " (widened from the Output Value Field Width to hold every raw value)";
    if (summary.widenedDecimals > 0)
        text += "\r\nData Decimals: " + std::to_string(summary.widenedDecimals) +
                " (widened from the Output Value Decimal Places to hold every raw value)";
    if (summary.deckNotWritten)
        text += "\r\n" + std::string(kDeckNotWrittenText);
    return text;
}

void showError(Host& host, std::string_view caption, std::string_view text)
{
    host.messageBox(caption, text, Icon::Error, Buttons::Ok);
}

void showWarning(Host& host, std::string_view caption, std::string_view text)
{
    host.messageBox(caption, text, Icon::Exclamation, Buttons::Ok);
}

void Host::deckGenerationResults(const DeckGenerationSummary& summary)
{
    messageBox("PLS Deck Generation Results", deckGenerationSummaryText(summary),
               Icon::Information, Buttons::Ok);
}

void Host::deckGenerationErrors(std::string_view text)
{
    messageBox("Deck Generation Errors", text, Icon::None, Buttons::Ok);
}

std::string engineErrorsText(int count, std::string_view listing)
{
    return "The engine reported " + std::to_string(count) +
           (count == 1 ? " error" : " errors") +
           " for this run; its estimates may be wrong.\r\nRead the listing <" +
           std::string(listing) + "> for details.";
}

void Host::engineErrors(int count, std::string_view listing)
{
    messageBox("PLS Engine Errors", engineErrorsText(count, listing), Icon::Exclamation,
               Buttons::Ok);
}

void Host::setCaption(std::string_view) {}

}  // namespace kestrova
