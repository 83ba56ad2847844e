#include "gui/diagram_printer.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "model/document.h"

namespace kestrova::gui {

namespace {

// Pages along a side of LENGTH units when one page shows TILE units of it.
int pagesAlong(double length, double tile)
{
    return std::max(1, static_cast<int>(std::ceil(length / tile - 1e-9)));
}

}  // namespace

PrintTiling printTiling(const QRect& extent, QSizeF paper, double zoom)
{
    PrintTiling tiling;
    const double width = paper.width() - 2 * kPrintMarginLeftRight;
    const double height = paper.height() - 2 * kPrintMarginTopBottom;
    if (extent.isEmpty() || width <= 0 || height <= 0 || zoom <= 0)
        return tiling;
    tiling.extent = QRectF(extent);
    // 100 logical units take one inch at zoom 1.0.
    tiling.tile = QSizeF(width * 100.0 / zoom, height * 100.0 / zoom);
    tiling.columns = pagesAlong(extent.width(), tiling.tile.width());
    tiling.rows = pagesAlong(extent.height(), tiling.tile.height());
    return tiling;
}

PrintOutcome printDiagram(QPagedPaintDevice& device, const Document& document,
                          const DiagramStyle& style, double zoom,
                          const std::function<bool()>& keepGoing)
{
    // The margins are measured from the paper's edge.
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setFullPage(true);
    else
        device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    const QSizeF paper = device.pageLayout().fullRect(QPageLayout::Inch).size();
    const PrintTiling tiling = printTiling(diagramExtent(document, style), paper, zoom);
    if (tiling.pages() == 0)
        return PrintOutcome::NothingToPrint;

    QPainter painter;
    if (!painter.begin(&device))
        return PrintOutcome::NotStarted;
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    const QRectF printable(kPrintMarginLeftRight * dpiX, kPrintMarginTopBottom * dpiY,
                           tiling.tile.width() * dpiX / 100.0 * zoom,
                           tiling.tile.height() * dpiY / 100.0 * zoom);
    bool first = true;
    for (int column = 0; column < tiling.columns; ++column) {
        for (int row = 0; row < tiling.rows; ++row) {
            if (!first) {
                if (keepGoing && !keepGoing()) {
                    painter.end();
                    return PrintOutcome::Cancelled;
                }
                if (!device.newPage()) {
                    if (auto* printer = dynamic_cast<QPrinter*>(&device))
                        printer->abort();
                    painter.end();
                    return PrintOutcome::PageFailed;
                }
            }
            first = false;
            painter.resetTransform();
            painter.setClipRect(printable);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.translate(printable.topLeft());
            painter.scale(dpiX / 100.0 * zoom, dpiY / 100.0 * zoom);
            const QPointF origin = tiling.origin(column, row);
            painter.translate(-origin);
            paintDiagram(painter, document, style);
        }
    }
    painter.end();
    return PrintOutcome::Printed;
}

double onePageZoom(const QRect& extent, QSizeF paper)
{
    const double width = paper.width() - 2 * kPrintMarginLeftRight;
    const double height = paper.height() - 2 * kPrintMarginTopBottom;
    if (extent.isEmpty() || width <= 0 || height <= 0)
        return 0.0;
    // A hair below the exact fit, so that rounding never starts a second page.
    const double fit = std::min(width * 100.0 / extent.width(), height * 100.0 / extent.height());
    return std::min(1.0, fit * (1.0 - 1e-6));
}

PrintOutcome printDiagramOnOnePage(QPagedPaintDevice& device, const Document& document,
                                   const DiagramStyle& style)
{
    const QRect extent = diagramExtent(document, style);
    if (extent.isEmpty())
        return PrintOutcome::NothingToPrint;
    device.setPageOrientation(extent.width() > extent.height() ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
    const QSizeF paper = device.pageLayout().fullRect(QPageLayout::Inch).size();
    const double zoom = onePageZoom(extent, paper);
    if (zoom <= 0)
        return PrintOutcome::NothingToPrint;
    return printDiagram(device, document, style, zoom, {});
}

}  // namespace kestrova::gui
