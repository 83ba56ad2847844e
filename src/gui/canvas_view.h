// The canvas: the main window's central area on which the diagram is drawn and edited with
// five tools, and the zoom map that shows the whole diagram with the part the canvas shows.
// Positions are logical units (1/100 inch at zoom 1.0); the scroll position is the logical
// point at the canvas's top-left corner.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "gui/diagram_painter.h"
#include "gui/object_place.h"
#include "model/diagram_geometry.h"
#include "model/document_observer.h"
#include "model/selection.h"

class QScrollBar;

namespace kestrova {
class Document;
}

namespace kestrova::gui {

// The drawing tools of the tool bar, in command order (3001-3005).
enum class Tool { Select = 1, Zoom, Construct, Link, Text };

// Commands of the pop-up menus and double clicks whose dialogs belong to the window.
enum class ObjectCommand { Label, Indicators, Font, Blindfold, Deflate, MissingValue };

// The canvas repaints whenever the document reports a change, whoever made it.
class CanvasView : public QWidget, private DocumentObserver {
    Q_OBJECT
public:
    explicit CanvasView(QWidget* parent = nullptr);

    // The document drawn and observed; null while there is none.
    void setDocument(Document* document);
    Document* document() const { return document_; }

    Tool tool() const { return tool_; }
    void setTool(Tool tool);
    // "Select On": after every completed mouse action the tool returns to select.
    void setReturnToSelect(bool on) { returnToSelect_ = on; }

    // White (true) or light-gray (false) background.
    bool whiteBackground() const { return white_; }
    void setWhiteBackground(bool white);
    // The fonts chosen in the Preferences, and whether to ignore them ("Default Font").
    void setFonts(const DiagramFonts& fonts);
    // Draws TEXTS on the links in place of their estimates; null: the estimates.
    void setLinkTexts(std::shared_ptr<const LinkTexts> texts);
    void setUseDefaultFont(bool on);
    // Draws the values of the last run grey: the model changed since.
    void setValuesOutOfDate(bool outOfDate);
    const DiagramStyle& style() const { return style_; }

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    QPoint scrollPosition() const { return scroll_; }
    // Scrolls to X, Y (each held to 0..4999).
    void setScrollPosition(int x, int y);
    // "Normal size" and "Fit To Window".
    void normalSize() { setZoom(1.0); }
    void fitToWindow();
    // The whole diagram in view, at the normal size or smaller: done when a model is opened,
    // imported or arranged.
    void showWholeDiagram();
    // The same when the view the model was saved with does not show all of it.
    void showWholeDiagramUnlessInView();

    // The logical rectangle the canvas shows.
    QRect visibleRect() const;
    // Pixels per logical unit at the current zoom.
    double pixelsPerUnit() const;
    // The logical point under the widget point P, and the widget point of logical point P.
    QPoint toLogical(QPointF p) const;
    QPointF toWidget(QPoint p) const;

    QSize sizeHint() const override { return {640, 480}; }

    // The object pop-up menu open now, or null; closePopup() closes it.
    QMenu* popup() const { return popup_; }
    void closePopup();

signals:
    void toolChanged(kestrova::gui::Tool tool);
    // The zoom factor, the scroll position or the drawing changed.
    void viewChanged();
    // A mouse action ended; it may have changed the selection.
    void selectionChanged();
    // A pop-up or double-click command that opens a dialog of the window, for ENTRY.
    void objectCommand(kestrova::gui::ObjectCommand command, const kestrova::SelectionEntry& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag { None, Move, Area, ZoomRectangle, LinkLine };

    std::optional<SelectionEntry> hitAt(QPoint logical) const;
    void pressSelect(QPoint logical, bool shift);
    void pressLink(QPoint logical);
    void releaseLeft(QPoint logical, bool shift);
    void releaseRight(QPoint logical, QPoint globalPoint);
    void finishLink(QPoint logical);
    // Zooms to ZOOM with the logical point LOGICAL in the middle of the canvas.
    void zoomAround(double zoom, QPoint logical);
    void moveSelection(geometry::Point offset);
    void selectAlone(const SelectionEntry& entry);
    void runDoubleClick(const SelectionEntry& entry);
    void openPopup(const SelectionEntry& entry, QPoint globalPoint);
    std::optional<SelectionEntry> entryAt(const ObjectPlace& place) const;
    void toggleValueDisplay(const SelectionEntry& entry);
    void scrollStep(int dx, int dy);
    void documentChanged(const DocumentChange& change) override;
    void documentClosed() override;
    void paintFeedback(QPainter& painter) const;
    void syncScrollBars();
    QRect viewportRect() const;

    Document* document_ = nullptr;
    Tool tool_ = Tool::Select;
    bool returnToSelect_ = true;
    bool white_ = false;
    double zoom_ = 1.0;
    QPoint scroll_;
    // The view was last set to show the whole diagram: a resize shows it whole again.
    bool wholeDiagram_ = false;
    DiagramStyle style_;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;

    // The mouse action under way.
    Drag drag_ = Drag::None;
    bool rightButton_ = false;
    QPoint press_;    // logical
    QPoint current_;  // logical
    geometry::Point offset_;  // of a move: the last offset that kept everything inside
    std::vector<geometry::Point> moved_;
    std::optional<SelectionEntry> linkSource_;
    QPointer<QMenu> popup_;
};

// The zoom map: the whole diagram reduced, with the rectangle the canvas shows; dragging
// the rectangle scrolls the canvas, dragging its corners zooms, a click beside it pages.
class ZoomMapView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomMapView(CanvasView& canvas, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {180, 180}; }

    // Logical units per map pixel and the logical size of the map square.
    double unitsPerPixel() const;
    // The visible rectangle in map pixels.
    QRectF visibleInMap() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Corner { None, TopLeft, TopRight, BottomLeft, BottomRight };

    CanvasView& canvas_;
    bool dragging_ = false;
    Corner corner_ = Corner::None;
    QPointF press_;
    QPointF current_;
};

}  // namespace kestrova::gui
