#include "gui/processing_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialog_support.h"

namespace kestrova::gui {

ProcessingDialog::ProcessingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PLS Processing"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 12);
    layout->setSpacing(14);
    auto* text = new QLabel(QStringLiteral("PLS Deck Processing ..."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumWidth(220);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProcessingDialog::cancel);
    layout->addWidget(buttons);
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProcessingDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        cancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ProcessingDialog::closeEvent(QCloseEvent* event)
{
    if (!cancelled_) {
        cancelled_ = true;
        emit cancelRequested();
    }
    QDialog::closeEvent(event);
}

void ProcessingDialog::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    emit cancelRequested();
    hide();
}

}  // namespace kestrova::gui
