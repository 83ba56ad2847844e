#include "gui/clipboard.h"

#include <QClipboard>
#include <QMimeData>

#include "gui/diagram_export.h"
#include "model/document.h"
#include "model/object_text.h"

namespace kestrova::gui {

void copySelection(const Document& document, const DiagramStyle& style, QClipboard& clipboard)
{
    if (document.selection().empty())
        return;
    // Labels and names are UTF-8, as everywhere in the program.
    const std::string text = objectText(document);
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    DiagramStyle picture = paperStyle(style);
    picture.selectionOnly = true;
    const QImage image = diagramImage(document, picture);
    if (!image.isNull())
        data->setImageData(image);
    clipboard.setMimeData(data);
}

int pasteObjects(Document& document, const QClipboard& clipboard)
{
    const QMimeData* data = clipboard.mimeData();
    if (data == nullptr || !data->hasText())
        return kFailed;
    const QByteArray text = data->text().toUtf8();
    return pasteObjectText(document, std::string_view(text.constData(), text.size()));
}

}  // namespace kestrova::gui
