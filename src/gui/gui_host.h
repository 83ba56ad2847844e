// The host of the window front end: message boxes over the main window, the help line,
// event dispatch during long runs and the window caption. Tests answer the boxes and the
// file choices through hooks instead of showing them.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "gui/file_choices.h"
#include "support/host.h"

class QPageLayout;
class QPrinter;
class QDialog;
class QWidget;

namespace kestrova::gui {

// A message box as the core asked for it.
struct BoxRequest {
    std::string caption;
    std::string text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

class GuiHost : public QObject, public Host {
    Q_OBJECT
public:
    explicit GuiHost(QObject* parent = nullptr);

    // The window the boxes and file dialogs belong to.
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

    Answer messageBox(std::string_view caption, std::string_view text, Icon icon,
                      Buttons buttons) override;
    void helpLine(std::string_view text) override;
    void dispatchPendingEvents() override;
    void setCaption(std::string_view caption) override;
    // The "PLS Deck Generation Results" and "Deck Generation Errors" dialogs, modal over the
    // window.
    void deckGenerationResults(const DeckGenerationSummary& summary) override;
    void deckGenerationErrors(std::string_view text) override;

    // Asks for the file of CHOICE, starting in DIRECTORY (or at the file it names); empty
    // when the user cancelled.
    std::string chooseFile(FileChoice choice, const std::string& directory);

    // Shows the print dialog (no page ranges, no selection) for PRINTER, with a "Fit to one
    // page" choice that ONE_PAGE starts from and is set to; false when the user cancelled.
    bool choosePrinter(QPrinter& printer, bool& onePage);
    // Shows the page set-up dialog starting at LAYOUT and sets LAYOUT to what was chosen;
    // false when the user cancelled.
    bool choosePageLayout(QPageLayout& layout);
    // Shows the font dialog titled TITLE starting at CURRENT; nothing when the user cancelled.
    std::optional<QFont> chooseFont(const QFont& current, const QString& title);

    // When set, boxes are answered by this instead of being shown.
    std::function<Answer(const BoxRequest&)> answerBox;
    // When set, file choices are answered by this instead of a file dialog.
    std::function<std::string(FileChoice)> answerFileChoice;
    // When set, sets up the printer and the one-page choice instead of the print dialog.
    std::function<bool(QPrinter&, bool& onePage)> answerPrintDialog;
    // When set, answers the page set-up dialog.
    std::function<bool(QPageLayout&)> answerPageSetup;
    // When set, answers the font dialog.
    std::function<std::optional<QFont>(const QFont&)> answerFont;
    // When set, the deck-generation dialogs are handed to this, shown but not run modally,
    // and closed when it returns. Without it, and with answerBox set, they come to answerBox
    // as boxes of their captions.
    std::function<void(QDialog&)> runDialog;

signals:
    void helpLineChanged(const QString& text);
    void captionChanged(const QString& caption);

private:
    // Runs DIALOG modally, or hands it to runDialog.
    void run(QDialog& dialog);

    QWidget* dialogParent_ = nullptr;
};

}  // namespace kestrova::gui
