/*
 * Shows a stage's messages in the order they were added and empties the list, so a repeated call
 * shows nothing twice.
 */
#include "pipeline/stage_outcome.h"

#include <utility>

namespace kestrova {

void showMessages(Host& host, std::vector<Message>& messages)
{
    for (const Message& message : messages)
        host.messageBox(message.caption, message.text, message.icon, Buttons::Ok);
    messages.clear();
}

int showOutcome(Host& host, StageOutcome&& outcome)
{
    showMessages(host, outcome.messages);
    return outcome.status;
}

}  // namespace kestrova
