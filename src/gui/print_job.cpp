#include "gui/print_job.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QVBoxLayout>

#include "gui/diagram_export.h"
#include "gui/diagram_printer.h"
#include "gui/dialog_support.h"
#include "gui/gui_host.h"
#include "model/document.h"

namespace kestrova::gui {

namespace {

constexpr int kUserCancelled = -12;

void printError(GuiHost& host, const char* text)
{
    host.messageBox("Kestrova Print Error", text, Icon::Error, Buttons::Ok);
}

}  // namespace

PrintingDialog::PrintingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Print Kestrova"));
    setObjectName(QStringLiteral("printing"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 12);
    auto* text = new QLabel(QStringLiteral("Press cancel to stop print of graph..."), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintingDialog::reject);
    layout->addWidget(buttons);
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PrintingDialog::reject()
{
    cancelled_ = true;
    QDialog::reject();
}

int printFromWindow(QWidget& window, GuiHost& host, const Document& document,
                    const DiagramStyle& style, double zoom, const std::optional<QPageLayout>& page)
{
    QPrinter printer(QPrinter::HighResolution);
    if (page)
        printer.setPageLayout(*page);
    printer.setDocName(QStringLiteral("Kestrova"));
    printer.setCreator(QStringLiteral("Kestrova"));
    bool onePage = false;
    if (!host.choosePrinter(printer, onePage))
        return kUserCancelled;
    host.helpLine("Printing File...");

    // Modal to the application but not run in a loop of its own: the pages are printed here
    // while it shows, and only its Cancel button takes input.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    PrintingDialog dialog(&window);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    const PrintOutcome outcome =
        onePage ? printDiagramOnOnePage(printer, document, paperStyle(style))
                : printDiagram(printer, document, paperStyle(style), zoom, [&dialog] {
                      QCoreApplication::processEvents(QEventLoop::AllEvents);
                      return !dialog.cancelled();
                  });
    dialog.hide();
    QGuiApplication::restoreOverrideCursor();
    switch (outcome) {
    case PrintOutcome::Printed:
    case PrintOutcome::Cancelled:
        return kOk;
    case PrintOutcome::NothingToPrint:
        printError(host, "The diagram is empty: there is nothing to print.");
        return kFailed;
    case PrintOutcome::NotStarted:
        printError(host, "Unable to start print job");
        return kFailed;
    case PrintOutcome::PageFailed:
        printError(host, "Printing stopped: the printer did not take the next page.");
        return kFailed;
    }
    return kFailed;
}

}  // namespace kestrova::gui
