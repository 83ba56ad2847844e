// What a stage of the pipeline has to tell the user, as a value: its status and its messages,
// each one message box. The stages fill it; showMessages is the one place where they reach
// the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/file_stream.h"
#include "support/host.h"

namespace kestrova {

// One message box: its caption, its text and the icon of its severity.
struct Message {
    std::string caption;
    std::string text;
    Icon icon = Icon::Error;
};

// The outcome of a stage: its status code and its messages in the order they are shown.
struct StageOutcome {
    int status = kOk;
    std::vector<Message> messages;

    // Adds an error message (a stage that failed).
    void error(std::string_view caption, std::string_view text)
    {
        messages.push_back({std::string(caption), std::string(text), Icon::Error});
    }
    // Adds a warning (a run that goes on or was cancelled).
    void warning(std::string_view caption, std::string_view text)
    {
        messages.push_back({std::string(caption), std::string(text), Icon::Exclamation});
    }
    // Fails with STATUS after an error message; returns STATUS.
    int fail(int failure, std::string_view caption, std::string_view text)
    {
        error(caption, text);
        status = failure;
        return failure;
    }
};

// Shows MESSAGES through HOST in their order, one box each, and empties them.
void showMessages(Host& host, std::vector<Message>& messages);

// Shows OUTCOME's messages through HOST and returns its status.
int showOutcome(Host& host, StageOutcome&& outcome);

}  // namespace kestrova
