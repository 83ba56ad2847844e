// Printing from the window: the print dialog, the job "Kestrova" and, while pages are
// printed, the "Print Kestrova" dialog whose Cancel stops after the current page.
#pragma once

#include <QDialog>
#include <QPageLayout>

#include <optional>

#include "gui/diagram_painter.h"

namespace kestrova {
class Document;
}

namespace kestrova::gui {

class GuiHost;

class PrintingDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintingDialog(QWidget* parent);
    bool cancelled() const { return cancelled_; }

    // Cancel, Escape and the close box: printing stops after the current page.
    void reject() override;

private:
    bool cancelled_ = false;
};

// Prints DOCUMENT as STYLE draws it at ZOOM on the printer HOST's print dialog chooses,
// starting from PAGE (of File > Print setup...) when set, over WINDOW, which ignores input
// meanwhile. Every failure is shown once. kOk, -12 when the dialog was cancelled, or kFailed.
int printFromWindow(QWidget& window, GuiHost& host, const Document& document,
                    const DiagramStyle& style, double zoom, const std::optional<QPageLayout>& page);

}  // namespace kestrova::gui
