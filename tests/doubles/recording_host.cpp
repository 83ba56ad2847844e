#include "doubles/recording_host.h"

namespace kestrova {

Answer RecordingHost::messageBox(std::string_view caption, std::string_view text, Icon icon,
                                 Buttons buttons)
{
    boxes.push_back({std::string(caption), std::string(text), icon, buttons});
    if (answers.empty())
        return defaultAnswer(buttons);
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingHost::helpLine(std::string_view text)
{
    helpLines.emplace_back(text);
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
}

void RecordingHost::deckGenerationErrors(std::string_view text)
{
    deckErrors.emplace_back(text);
}

void RecordingHost::setCaption(std::string_view caption)
{
    captions.emplace_back(caption);
}

void RecordingHost::engineErrors(int count, std::string_view listing)
{
    engineErrorReports.push_back(engineErrorsText(count, listing));
}

}  // namespace kestrova
