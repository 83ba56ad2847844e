// The host of the headless runner: message boxes and, when verbose, help-line texts go to a
// text stream (standard error), and every box is answered with its default button.
#pragma once

#include <iosfwd>

#include "support/host.h"

namespace kestrova {

class ConsoleHost : public Host {
public:
    // Writes to standard error; help-line texts only when VERBOSE.
    explicit ConsoleHost(bool verbose = false);
    // Writes to OUT, which must outlive the host.
    explicit ConsoleHost(std::ostream& out, bool verbose = false);

    // Prints "CAPTION: TEXT" (CR LF and CR in TEXT become line breaks) and answers with
    // defaultAnswer(BUTTONS).
    Answer messageBox(std::string_view caption, std::string_view text, Icon icon,
                      Buttons buttons) override;
    void helpLine(std::string_view text) override;
    void dispatchPendingEvents() override {}
    // Prints the dialog's caption and numbers, one "label: number" per line.
    void deckGenerationResults(const DeckGenerationSummary& summary) override;
    // Prints "Deck Generation Errors: TEXT".
    void deckGenerationErrors(std::string_view text) override;
    // Prints the caption when VERBOSE.
    void setCaption(std::string_view caption) override;

private:
    std::ostream& out_;
    bool verbose_;
};

}  // namespace kestrova
