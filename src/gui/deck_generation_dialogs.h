// The two dialogs of deck generation: "PLS Deck Generation Results" with the counts of a
// deck just written, and "Deck Generation Errors" with the messages of one that failed.
#pragma once

#include <QDialog>

#include <string_view>

#include "support/host.h"

namespace kestrova::gui {

class DeckGenerationResultsDialog : public QDialog {
    Q_OBJECT
public:
    DeckGenerationResultsDialog(const DeckGenerationSummary& summary, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
};

class DeckGenerationErrorsDialog : public QDialog {
    Q_OBJECT
public:
    // TEXT is the collected generation errors, its lines ended by CR LF.
    DeckGenerationErrorsDialog(std::string_view text, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace kestrova::gui
