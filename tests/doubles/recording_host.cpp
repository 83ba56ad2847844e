#include "doubles/recording_host.h"

namespace kestrova {

Answer RecordingHost::messageBox(std::string_view caption, std::string_view text, Icon icon,
                                 Buttons buttons)
{
    boxes.push_back({std::string(caption), std::string(text), icon, buttons});
    calls.push_back("box " + std::string(caption) + ": " + std::string(text));
    if (answers.empty())
        return defaultAnswer(buttons);
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingHost::helpLine(std::string_view text)
{
    helpLines.emplace_back(text);
    calls.push_back("help " + std::string(text));
}

void RecordingHost::dispatchPendingEvents()
{
    ++dispatchCount;
    if (onDispatch)
        onDispatch();
}

void RecordingHost::deckGenerationResults(const DeckGenerationSummary& summary)
{
    deckResults.push_back(summary);
    calls.push_back("results " + deckGenerationSummaryText(summary));
}

void RecordingHost::deckGenerationErrors(std::string_view text)
{
    deckErrors.emplace_back(text);
    calls.push_back("errors " + std::string(text));
}

void RecordingHost::setCaption(std::string_view caption)
{
    captions.emplace_back(caption);
    calls.push_back("caption " + std::string(caption));
}

void RecordingHost::engineErrors(int count, std::string_view listing)
{
    engineErrorReports.push_back(engineErrorsText(count, listing));
    calls.push_back("engine errors " + engineErrorReports.back());
}

}  // namespace kestrova
