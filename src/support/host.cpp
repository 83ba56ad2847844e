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
    return "Constructs Used: " + std::to_string(summary.constructsUsed) +
           "\r\nIndicators Available: " + std::to_string(summary.indicatorsAvailable) +
           "\r\nIndicators Used: " + std::to_string(summary.indicatorsUsed) +
           "\r\nTotal Raw Cases: " + std::to_string(summary.totalRawCases);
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

void Host::setCaption(std::string_view) {}

}  // namespace kestrova
