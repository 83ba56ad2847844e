#include "gui/canvas_view.h"

#include <QPainter>
#include <QPalette>

namespace kestrova::gui {

namespace {

QColor backgroundColour(bool white)
{
    return white ? QColor(255, 255, 255) : QColor(192, 192, 192);
}

}  // namespace

CanvasView::CanvasView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void CanvasView::setDocument(Document* document)
{
    document_ = document;
    update();
}

void CanvasView::setTool(Tool tool)
{
    if (tool == tool_)
        return;
    tool_ = tool;
    emit toolChanged(tool);
}

void CanvasView::setWhiteBackground(bool white)
{
    white_ = white;
    update();
}

void CanvasView::setZoom(double zoom)
{
    zoom_ = zoom;
    update();
}

void CanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColour(white_));
}

ZoomMapView::ZoomMapView(const CanvasView& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas)
{
}

void ZoomMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColour(canvas_.whiteBackground()));
    // The part of the diagram the canvas shows.
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawRect(rect().adjusted(4, 4, -5, -5));
}

}  // namespace kestrova::gui
