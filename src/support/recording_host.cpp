#include "support/recording_host.h"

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

}  // namespace kestrova
