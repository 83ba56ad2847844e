#include "gui/deck_generation_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialog_support.h"

namespace kestrova::gui {

namespace {

// A count of the results dialog, named NAME.
void addCount(QGridLayout& grid, const QString& text, int value, const QString& name)
{
    QWidget* parent = grid.parentWidget();
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(text, parent), row, 0);
    auto* number = new QLabel(QString::number(value), parent);
    number->setObjectName(name);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid.addWidget(number, row, 1);
}

}  // namespace

DeckGenerationResultsDialog::DeckGenerationResultsDialog(const DeckGenerationSummary& summary,
                                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deckGenerationResults"));
    setWindowTitle(QStringLiteral("PLS Deck Generation Results"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->setHorizontalSpacing(24);
    addCount(*grid, QStringLiteral("Constructs Used:"), summary.constructsUsed,
             QStringLiteral("constructsUsed"));
    addCount(*grid, QStringLiteral("Indicators Available:"), summary.indicatorsAvailable,
             QStringLiteral("indicatorsAvailable"));
    addCount(*grid, QStringLiteral("Indicators Used:"), summary.indicatorsUsed,
             QStringLiteral("indicatorsUsed"));
    addCount(*grid, QStringLiteral("Total Raw Cases:"), summary.totalRawCases,
             QStringLiteral("totalRawCases"));
    if (summary.widenedFieldWidth > 0) {
        addCount(*grid, QStringLiteral("Data Field Width:"), summary.widenedFieldWidth,
                 QStringLiteral("dataFieldWidth"));
        auto* note = new QLabel(
            QStringLiteral("(widened from the Output Value Field Width to hold every raw value)"),
            this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    if (summary.widenedDecimals > 0) {
        addCount(*grid, QStringLiteral("Data Decimals:"), summary.widenedDecimals,
                 QStringLiteral("dataDecimals"));
        auto* note = new QLabel(
            QStringLiteral(
                "(widened from the Output Value Decimal Places to hold every raw value)"),
            this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    if (summary.deckNotWritten) {
        auto* note = new QLabel(QString::fromUtf8(kDeckNotWrittenText.data(),
                                                  static_cast<qsizetype>(kDeckNotWrittenText.size())),
                                this);
        note->setObjectName(QStringLiteral("deckNotWritten"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DeckGenerationResultsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnParent(*this);
}

DeckGenerationErrorsDialog::DeckGenerationErrorsDialog(std::string_view text, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deckGenerationErrors"));
    setWindowTitle(QStringLiteral("Deck Generation Errors"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* errors = new QPlainTextEdit(this);
    errors->setObjectName(QStringLiteral("errors"));
    errors->setReadOnly(true);
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    errors->setPlainText(shown);
    errors->setMinimumSize(errors->fontMetrics().averageCharWidth() * 60,
                           errors->fontMetrics().lineSpacing() * 8);
    layout->addWidget(errors);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    // Whichever button ends it, the dialog only closes.
    connect(buttons, &QDialogButtonBox::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void DeckGenerationErrorsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnParent(*this);
}

}  // namespace kestrova::gui
