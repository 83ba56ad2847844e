// The canvas: the main window's central area on which the diagram is drawn and edited.
// For now it paints the empty background and keeps the current tool and zoom factor.
#pragma once

#include <QWidget>

namespace kestrova {
class Document;
}

namespace kestrova::gui {

// The drawing tools of the tool bar, in command order (3001-3005).
enum class Tool { Select = 1, Zoom, Construct, Link, Text };

class CanvasView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasView(QWidget* parent = nullptr);

    // The document drawn; null while there is none.
    void setDocument(Document* document);
    Document* document() const { return document_; }

    Tool tool() const { return tool_; }
    void setTool(Tool tool);

    // White (true) or light-gray (false) background.
    bool whiteBackground() const { return white_; }
    void setWhiteBackground(bool white);

    double zoom() const { return zoom_; }
    void setZoom(double zoom);

    QSize sizeHint() const override { return {640, 480}; }

signals:
    void toolChanged(kestrova::gui::Tool tool);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Document* document_ = nullptr;
    Tool tool_ = Tool::Select;
    bool white_ = false;
    double zoom_ = 1.0;
};

// The zoom map: a reduced view of the whole diagram in a small tool window.
class ZoomMapView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomMapView(const CanvasView& canvas, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {180, 135}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CanvasView& canvas_;
};

}  // namespace kestrova::gui
