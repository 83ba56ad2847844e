#include "gui/diagram_export.h"

#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

#include "model/document.h"

namespace kestrova::gui {

namespace {

void paintPicture(QPainter& painter, const Document& document, const DiagramStyle& style,
                  const QRect& shown)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(-shown.left(), -shown.top());
    painter.fillRect(shown, Qt::white);
    paintDiagram(painter, document, style);
}

QString notWritten(const QString& path)
{
    return QStringLiteral("The picture <%1> could not be written.").arg(path);
}

QString writeSvg(const Document& document, const DiagramStyle& style, const QString& path,
                 const QRect& shown)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notWritten(path);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(100);  // one logical unit is 1/100 inch
        svg.setSize(shown.size());
        svg.setViewBox(QRect(QPoint(0, 0), shown.size()));
        svg.setTitle(QStringLiteral("Kestrova diagram"));
        QPainter painter;
        if (!painter.begin(&svg))
            return notWritten(path);
        paintPicture(painter, document, style, shown);
        painter.end();
    }
    return file.commit() ? QString() : notWritten(path);
}

QString writePng(const Document& document, const DiagramStyle& style, const QString& path)
{
    const QImage image = diagramImage(document, style);
    QSaveFile file(path);
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") ||
        !file.commit())
        return notWritten(path);
    return {};
}

}  // namespace

DiagramStyle paperStyle(const DiagramStyle& style)
{
    DiagramStyle paper = style;
    paper.background = Qt::white;
    paper.shapesOnly = false;
    paper.selection = false;
    paper.lineWidth = kPaperLineWidth;
    return paper;
}

QRect pictureRect(const Document& document, const DiagramStyle& style)
{
    const QRect extent = diagramExtent(document, style);
    if (extent.isEmpty())
        return {};
    return extent.adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, kPictureMargin);
}

QImage diagramImage(const Document& document, const DiagramStyle& style)
{
    const QRect shown = pictureRect(document, style);
    if (shown.isEmpty())
        return {};
    const int longest = std::max(shown.width(), shown.height());
    const double scale = std::min(kPicturePixelsPerUnit, double(kPictureMaxSide) / longest);
    QImage image(static_cast<int>(std::ceil(shown.width() * scale)),
                 static_cast<int>(std::ceil(shown.height() * scale)), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int dotsPerMeter = static_cast<int>(std::lround(scale * 100.0 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPicture(painter, document, style, shown);
    return image;
}

QString exportDiagram(const Document& document, const DiagramStyle& style, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        return QStringLiteral("A diagram is exported as a PNG (.png) or SVG (.svg) file; "
                              "<%1> is neither.")
            .arg(path);
    const QRect shown = pictureRect(document, style);
    if (shown.isEmpty())
        return QStringLiteral("The diagram is empty: there is nothing to export.");
    return suffix == QLatin1String("svg") ? writeSvg(document, style, path, shown)
                                          : writePng(document, style, path);
}

}  // namespace kestrova::gui
