#include "gui/gui_host.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "gui/deck_generation_dialogs.h"

namespace kestrova::gui {

namespace {

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

}  // namespace

GuiHost::GuiHost(QObject* parent) : QObject(parent) {}

Answer GuiHost::messageBox(std::string_view caption, std::string_view body, Icon icon,
                           Buttons buttons)
{
    if (answerBox)
        return answerBox(BoxRequest{std::string(caption), std::string(body), icon, buttons});
    // The core writes CR LF line breaks; a box wants plain ones.
    QString shown = text(body);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(boxIcon(icon), text(caption), shown, boxButtons(buttons), dialogParent_);
    // A box shown while the wait cursor is up gets the arrow back for its buttons.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int button = box.exec();
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    return answerOf(button);
}

void GuiHost::helpLine(std::string_view line)
{
    emit helpLineChanged(text(line));
}

void GuiHost::dispatchPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void GuiHost::setCaption(std::string_view caption)
{
    emit captionChanged(text(caption));
}

void GuiHost::deckGenerationResults(const DeckGenerationSummary& summary)
{
    if (answerBox && !runDialog) {
        Host::deckGenerationResults(summary);
        return;
    }
    DeckGenerationResultsDialog dialog(summary, dialogParent_);
    run(dialog);
}

void GuiHost::deckGenerationErrors(std::string_view errors)
{
    if (answerBox && !runDialog) {
        Host::deckGenerationErrors(errors);
        return;
    }
    DeckGenerationErrorsDialog dialog(errors, dialogParent_);
    run(dialog);
}

void GuiHost::run(QDialog& dialog)
{
    if (!runDialog) {
        dialog.exec();
        return;
    }
    dialog.open();
    runDialog(dialog);
    dialog.close();
}

std::string GuiHost::chooseFile(FileChoice choice, const std::string& directory)
{
    if (answerFileChoice)
        return answerFileChoice(choice);
    const FileDialogSpec spec = fileDialogSpec(choice);
    QFileDialog::Options options;
    if (!spec.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString start = text(directory);
    if (spec.folder)
        return QFileDialog::getExistingDirectory(dialogParent_, spec.title, start).toStdString();
    const QString chosen =
        spec.save ? QFileDialog::getSaveFileName(dialogParent_, spec.title, start, spec.filter,
                                                 nullptr, options)
                  : QFileDialog::getOpenFileName(dialogParent_, spec.title, start, spec.filter,
                                                 nullptr, options);
    return chosen.toStdString();
}

std::optional<QFont> GuiHost::chooseFont(const QFont& current, const QString& title)
{
    if (answerFont)
        return answerFont(current);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, dialogParent_, title);
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

bool GuiHost::choosePrinter(QPrinter& printer, bool& onePage)
{
    if (answerPrintDialog)
        return answerPrintDialog(printer, onePage);
    QPrintDialog dialog(&printer, dialogParent_);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    auto* layout = new QWidget;
    layout->setWindowTitle(QStringLiteral("Diagram"));
    auto* fit = new QCheckBox(QStringLiteral("&Fit to one page (landscape when the diagram is wider than tall)"),
                              layout);
    fit->setObjectName(QStringLiteral("fitToOnePage"));
    fit->setChecked(onePage);
    auto* column = new QVBoxLayout(layout);
    column->addWidget(fit);
    column->addStretch(1);
    dialog.setOptionTabs({layout});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    onePage = fit->isChecked();
    return true;
}

bool GuiHost::choosePageLayout(QPageLayout& layout)
{
    if (answerPageSetup)
        return answerPageSetup(layout);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, dialogParent_);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    layout = printer.pageLayout();
    return true;
}

}  // namespace kestrova::gui
