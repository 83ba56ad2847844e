// Printing the diagram on paper or into a PDF file: 100 logical units per inch times the
// zoom factor, inside margins of 0.75 inch left and right and 1 inch top and bottom, the
// diagram's extent tiled over as many page columns and rows as it needs, printed column by
// column and, within a column, row by row. Each page shows only its own tile, so every page
// keeps the same margins. Or fitted to one page, turned to landscape for a wide diagram.
#pragma once

#include <QRect>
#include <QSizeF>

#include <functional>

#include "gui/diagram_painter.h"

class QPagedPaintDevice;

namespace kestrova {
class Document;
}

namespace kestrova::gui {

inline constexpr double kPrintMarginLeftRight = 0.75;  // inches
inline constexpr double kPrintMarginTopBottom = 1.0;   // inches

// How a diagram extent is cut into pages.
struct PrintTiling {
    QRectF extent;        // logical units
    QSizeF tile;          // logical units one page shows
    int columns = 0;
    int rows = 0;

    int pages() const { return columns * rows; }
    // The logical top-left corner of the page in COLUMN and ROW.
    QPointF origin(int column, int row) const
    {
        return {extent.left() + column * tile.width(), extent.top() + row * tile.height()};
    }
};

// The tiling of EXTENT on paper of PAPER inches at ZOOM; no pages when EXTENT is empty or
// the paper has no room inside the margins.
PrintTiling printTiling(const QRect& extent, QSizeF paper, double zoom);

enum class PrintOutcome {
    Printed,
    NothingToPrint,  // the diagram is empty; no page was started
    NotStarted,      // the device could not be opened for drawing
    PageFailed,      // a new page could not be started; the job was abandoned
    Cancelled,       // KEEP_GOING said stop; the pages printed so far stand
};

// Prints what STYLE draws of DOCUMENT on DEVICE at ZOOM. Before each page after the first
// asks KEEP_GOING (may be empty) and stops when it answers false.
PrintOutcome printDiagram(QPagedPaintDevice& device, const Document& document,
                          const DiagramStyle& style, double zoom,
                          const std::function<bool()>& keepGoing);

// The zoom at which EXTENT fits inside the margins of one page of PAPER inches, at most the
// normal size (1.0); 0 when EXTENT is empty or the paper has no room inside the margins.
double onePageZoom(const QRect& extent, QSizeF paper);

// "Fit to one page": prints what STYLE draws of DOCUMENT on one page of DEVICE, in landscape
// when the diagram is wider than tall (else portrait), at the zoom that fits it there.
PrintOutcome printDiagramOnOnePage(QPagedPaintDevice& device, const Document& document,
                                   const DiagramStyle& style);

}  // namespace kestrova::gui
