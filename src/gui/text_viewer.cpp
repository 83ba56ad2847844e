#include "gui/text_viewer.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>

namespace kestrova::gui {

TextViewer::TextViewer(QWidget* parent)
    : QDockWidget(QStringLiteral("PLS Text Viewer"), parent), edit_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("resultsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setWidget(edit_);
}

void TextViewer::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        edit_->clear();
        return;
    }
    // Listings end their lines with CR LF, CR or LF.
    QString content = QString::fromUtf8(file.readAll());
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    edit_->setPlainText(content);
}

QString TextViewer::text() const
{
    return edit_->toPlainText();
}

}  // namespace kestrova::gui
