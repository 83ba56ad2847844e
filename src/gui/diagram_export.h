// Pictures of the diagram outside the window: PNG and SVG files for papers, and the image
// the clipboard gets. Drawn on white by the canvas's own drawing routine, with a margin.
#pragma once

#include <QImage>
#include <QString>

#include "gui/diagram_painter.h"

namespace kestrova {
class Document;
}

namespace kestrova::gui {

// Logical units (1/100 inch) left around the drawing.
inline constexpr int kPictureMargin = 20;
// Pixels per logical unit of an image: 200 dots per inch.
inline constexpr double kPicturePixelsPerUnit = 2.0;
// Longest side of an image in pixels; a larger diagram is drawn at a smaller scale.
inline constexpr int kPictureMaxSide = 8000;

// The logical rectangle a picture of DOCUMENT drawn with STYLE shows: what is drawn, with
// the margin; empty when nothing is drawn.
QRect pictureRect(const Document& document, const DiagramStyle& style);

// The picture of what STYLE draws of DOCUMENT, on white; a null image when nothing is drawn.
QImage diagramImage(const Document& document, const DiagramStyle& style);

// Writes the picture of DOCUMENT to PATH, a PNG or an SVG file by its extension, replacing
// an earlier file only once the new one is complete. An empty text on success, else the
// message to show.
QString exportDiagram(const Document& document, const DiagramStyle& style, const QString& path);

// Width of the lines on paper and in pictures: 1/100 inch at zoom 1.0.
inline constexpr double kPaperLineWidth = 1.0;

// The style of a printed or exported diagram: STYLE's fonts on white with lines of
// kPaperLineWidth, no selection marked.
DiagramStyle paperStyle(const DiagramStyle& style);

}  // namespace kestrova::gui
