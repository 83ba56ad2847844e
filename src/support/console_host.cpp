#include "support/console_host.h"

#include <iostream>
#include <string>

namespace kestrova {

namespace {

// TEXT with CR LF and lone CR turned into LF.
std::string plainLineBreaks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
            continue;
        }
        result += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return result;
}

}  // namespace

ConsoleHost::ConsoleHost(bool verbose) : ConsoleHost(std::cerr, verbose) {}

ConsoleHost::ConsoleHost(std::ostream& out, bool verbose) : out_(out), verbose_(verbose) {}

Answer ConsoleHost::messageBox(std::string_view caption, std::string_view text, Icon,
                               Buttons buttons)
{
    out_ << caption << ": " << plainLineBreaks(text) << '\n' << std::flush;
    return defaultAnswer(buttons);
}

void ConsoleHost::helpLine(std::string_view text)
{
    if (verbose_)
        out_ << plainLineBreaks(text) << '\n' << std::flush;
}

void ConsoleHost::deckGenerationResults(const DeckGenerationSummary& summary)
{
    out_ << "PLS Deck Generation Results:\n" << plainLineBreaks(deckGenerationSummaryText(summary))
         << '\n' << std::flush;
}

void ConsoleHost::deckGenerationErrors(std::string_view text)
{
    out_ << "Deck Generation Errors: " << plainLineBreaks(text) << '\n' << std::flush;
}

void ConsoleHost::setCaption(std::string_view caption)
{
    if (verbose_)
        out_ << caption << '\n' << std::flush;
}

}  // namespace kestrova
