// The host: how the core talks to the user. The Qt front end shows real boxes and a
// status line; the console host prints to standard error; tests record every call.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

enum class Icon { None, Information, Exclamation, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The button a box answers with when nobody is there to press one.
Answer defaultAnswer(Buttons buttons);

// The four numbers of the "PLS Deck Generation Results" dialog.
struct DeckGenerationSummary {
    int constructsUsed = 0;
    int indicatorsAvailable = 0;  // entries of the indicator-name table
    int indicatorsUsed = 0;       // attached indicators written to the deck
    int totalRawCases = 0;        // cases in the raw data file
    // The data field width of the deck when a raw value needed more columns than
    // OUTPUT_FIELD_WIDTH gives; 0 when the setting was used.
    int widenedFieldWidth = 0;
    // The decimals of the deck's data fields when a raw value held more decimals than
    // DECIMAL_PRECISION gives; 0 when the setting was used.
    int widenedDecimals = 0;
    // The resampling deck was not written: its decks went straight to the engine
    // (KEEP_RESAMPLING_DECK).
    bool deckNotWritten = false;

    friend bool operator==(const DeckGenerationSummary&, const DeckGenerationSummary&) = default;
};

// The numbers of SUMMARY as labelled lines (CR LF between them), as a plain box shows them;
// a widened data field, widened decimals and a resampling deck that was not written each
// add a line saying so.
std::string deckGenerationSummaryText(const DeckGenerationSummary& summary);

// The line of the summary that tells of a resampling deck that was not written.
inline constexpr std::string_view kDeckNotWrittenText =
    "Deck File: not written; its decks went straight to the engine (KEEP_RESAMPLING_DECK)";

// The text that tells of COUNT engine errors in a run whose listing is LISTING.
std::string engineErrorsText(int count, std::string_view listing);

class Host;

// Shows TEXT in a box of CAPTION with the severity of an error (the headless front end
// counts these for its exit status) and an OK button.
void showError(Host& host, std::string_view caption, std::string_view text);
// Shows TEXT in a box of CAPTION as a warning: about something that goes on or was cancelled.
void showWarning(Host& host, std::string_view caption, std::string_view text);

class Host {
public:
    virtual ~Host() = default;

    // Shows a message box with CAPTION, TEXT and ICON and returns the button pressed.
    virtual Answer messageBox(std::string_view caption, std::string_view text, Icon icon,
                              Buttons buttons) = 0;
    // Sets the text of the help line (the status line of the main window).
    virtual void helpLine(std::string_view text) = 0;
    // Lets the user interface handle what is waiting (repaints, the Cancel button).
    virtual void dispatchPendingEvents() = 0;
    // Shows the "PLS Deck Generation Results" dialog with SUMMARY. A host without the dialog
    // shows the numbers in an information box of that caption.
    virtual void deckGenerationResults(const DeckGenerationSummary& summary);
    // Shows the "Deck Generation Errors" dialog: a read-only text box holding TEXT. A host
    // without the dialog shows TEXT in a box of that caption.
    virtual void deckGenerationErrors(std::string_view text);
    // Tells the user that the engine reported COUNT errors in a run whose estimates were
    // kept, and names the LISTING to read. A host without its own way shows a warning box.
    virtual void engineErrors(int count, std::string_view listing);
    // Sets the caption of the main window. A host without a window ignores it.
    virtual void setCaption(std::string_view caption);
};

}  // namespace kestrova
