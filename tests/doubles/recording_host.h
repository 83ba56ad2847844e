// A host for tests: records every message box, dialog, caption, help-line text and dispatch, answers boxes
// from a script, and can run a hook on dispatch (to press Cancel in the middle of a run).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/host.h"

namespace kestrova {

struct RecordedBox {
    std::string caption;
    std::string text;
    Icon icon;
    Buttons buttons;
};

class RecordingHost : public Host {
public:
    // Records the box and answers with the first scripted answer, else defaultAnswer(BUTTONS).
    Answer messageBox(std::string_view caption, std::string_view text, Icon icon,
                      Buttons buttons) override;
    void helpLine(std::string_view text) override;
    // Counts the dispatch and then runs onDispatch when set.
    void dispatchPendingEvents() override;
    void deckGenerationResults(const DeckGenerationSummary& summary) override;
    void deckGenerationErrors(std::string_view text) override;
    void setCaption(std::string_view caption) override;
    void engineErrors(int count, std::string_view listing) override;

    std::vector<RecordedBox> boxes;
    std::vector<std::string> helpLines;
    int dispatchCount = 0;
    std::vector<DeckGenerationSummary> deckResults;  // one per results dialog
    std::vector<std::string> deckErrors;             // the text of each errors dialog
    std::vector<std::string> captions;               // every caption set, in order
    std::vector<std::string> engineErrorReports;     // engineErrorsText of each report
    // Every call but the dispatches, in order: "box <caption>: <text>", "help <text>",
    // "results <summary text>", "errors <text>", "caption <text>", "engine errors <text>".
    std::vector<std::string> calls;
    std::deque<Answer> answers;       // taken from the front, one per box
    std::function<void()> onDispatch;  // e.g. sets a cancel flag after N dispatches
};

}  // namespace kestrova
