#include "gui/canvas_view.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "model/document.h"
#include "support/host.h"

namespace kestrova::gui {

namespace {

using geometry::Point;

QColor backgroundColour(bool white)
{
    return white ? QColor(255, 255, 255) : QColor(192, 192, 192);
}

Point point(QPoint p) { return {p.x(), p.y()}; }

int clampScroll(double v)
{
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(geometry::kMaxScroll)));
}

bool selectable(const std::optional<SelectionEntry>& hit)
{
    return hit && (hit->kind == SelectionKind::Construct ||
                   hit->kind == SelectionKind::UnattachedIndicator);
}

}  // namespace

CanvasView::CanvasView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        bar->setRange(0, geometry::kMaxScroll);
        bar->setSingleStep(geometry::kScrollLine);
        bar->setPageStep(geometry::kScrollPage);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    connect(horizontal_, &QScrollBar::valueChanged, this,
            [this](int x) { setScrollPosition(x, scroll_.y()); });
    connect(vertical_, &QScrollBar::valueChanged, this,
            [this](int y) { setScrollPosition(scroll_.x(), y); });
    style_.background = backgroundColour(white_);
}

void CanvasView::setDocument(Document* document)
{
    if (document != nullptr && document != document_) {
        // A document brings the view it was saved with.
        wholeDiagram_ = false;
        zoom_ = document->zoomPercent > 0
                    ? std::clamp(document->zoomPercent / 100.0, geometry::kMinZoom, geometry::kMaxFitZoom)
                    : 1.0;
        scroll_ = QPoint(std::clamp<int>(document->scrollX, 0, geometry::kMaxScroll),
                         std::clamp<int>(document->scrollY, 0, geometry::kMaxScroll));
        syncScrollBars();
    }
    if (document != document_) {
        closePopup();
        if (document_ != nullptr)
            document_->removeObserver(*this);
        if (document != nullptr)
            document->addObserver(*this);
    }
    document_ = document;
    drag_ = Drag::None;
    linkSource_.reset();
    update();
    emit viewChanged();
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
    style_.background = backgroundColour(white);
    update();
    emit viewChanged();
}

void CanvasView::setFonts(const DiagramFonts& fonts)
{
    style_.fonts = fonts;
    update();
}

void CanvasView::setLinkTexts(std::shared_ptr<const LinkTexts> texts)
{
    style_.linkTexts = std::move(texts);
    update();
}

void CanvasView::setUseDefaultFont(bool on)
{
    style_.useDefaultFont = on;
    update();
}

void CanvasView::setValuesOutOfDate(bool outOfDate)
{
    if (style_.valuesOutOfDate == outOfDate)
        return;
    style_.valuesOutOfDate = outOfDate;
    update();
}

void CanvasView::setZoom(double zoom)
{
    wholeDiagram_ = false;
    zoom_ = zoom;
    update();
    emit viewChanged();
}

void CanvasView::setScrollPosition(int x, int y)
{
    wholeDiagram_ = false;
    const QPoint wanted(std::clamp(x, 0, geometry::kMaxScroll),
                        std::clamp(y, 0, geometry::kMaxScroll));
    if (wanted == scroll_)
        return;
    scroll_ = wanted;
    syncScrollBars();
    update();
    emit viewChanged();
}

void CanvasView::fitToWindow()
{
    setScrollPosition(0, 0);
    const QRect extent = document_ != nullptr ? diagramExtent(*document_, style_) : QRect();
    const QRect view = viewportRect();
    if (!extent.isEmpty())
        setZoom(geometry::fitZoom(view.width(), view.height(), pixelsPerUnit() / zoom_,
                                  extent.left() + extent.width(), extent.top() + extent.height()));
    else
        setZoom(1.0);
}

void CanvasView::showWholeDiagram()
{
    const QRect extent = document_ != nullptr ? diagramExtent(*document_, style_) : QRect();
    if (extent.isEmpty()) {
        setScrollPosition(0, 0);
        setZoom(1.0);
        return;
    }
    // A margin of a quarter inch around the diagram; never larger than the normal size.
    constexpr int kMargin = 25;
    const QRect wanted = extent.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    const QRect view = viewportRect();
    const double unitPixels = pixelsPerUnit() / zoom_;
    const double fit = std::min(view.width() / (wanted.width() * unitPixels),
                                view.height() / (wanted.height() * unitPixels));
    setZoom(std::clamp(fit, geometry::kMinZoom, 1.0));
    setScrollPosition(std::max(0, wanted.left()), std::max(0, wanted.top()));
    wholeDiagram_ = true;
}

void CanvasView::showWholeDiagramUnlessInView()
{
    const QRect extent = document_ != nullptr ? diagramExtent(*document_, style_) : QRect();
    if (!extent.isEmpty() && !visibleRect().contains(extent))
        showWholeDiagram();
}

double CanvasView::pixelsPerUnit() const { return logicalDpiX() / 100.0 * zoom_; }

QRect CanvasView::viewportRect() const
{
    return {0, 0, std::max(1, width() - vertical_->sizeHint().width()),
            std::max(1, height() - horizontal_->sizeHint().height())};
}

QRect CanvasView::visibleRect() const
{
    const QRect view = viewportRect();
    const double ppu = pixelsPerUnit();
    return {scroll_.x(), scroll_.y(), static_cast<int>(std::ceil(view.width() / ppu)),
            static_cast<int>(std::ceil(view.height() / ppu))};
}

QPoint CanvasView::toLogical(QPointF p) const
{
    const double ppu = pixelsPerUnit();
    return {static_cast<int>(std::floor(p.x() / ppu)) + scroll_.x(),
            static_cast<int>(std::floor(p.y() / ppu)) + scroll_.y()};
}

QPointF CanvasView::toWidget(QPoint p) const
{
    const double ppu = pixelsPerUnit();
    return {(p.x() - scroll_.x() + 0.5) * ppu, (p.y() - scroll_.y() + 0.5) * ppu};
}

void CanvasView::syncScrollBars()
{
    const QSignalBlocker h(horizontal_);
    const QSignalBlocker v(vertical_);
    horizontal_->setValue(scroll_.x());
    vertical_->setValue(scroll_.y());
}

void CanvasView::resizeEvent(QResizeEvent*)
{
    const QRect view = viewportRect();
    horizontal_->setGeometry(0, view.height(), view.width(), height() - view.height());
    vertical_->setGeometry(view.width(), 0, width() - view.width(), view.height());
    // A diagram shown whole stays whole when the view grows or shrinks (the window resized,
    // the results tables opened or closed beside it).
    if (wholeDiagram_)
        showWholeDiagram();
    emit viewChanged();
}

void CanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect view = viewportRect();
    painter.fillRect(view, style_.background);
    if (document_ == nullptr)
        return;
    painter.setClipRect(view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double ppu = pixelsPerUnit();
    painter.scale(ppu, ppu);
    painter.translate(-scroll_.x(), -scroll_.y());
    paintDiagram(painter, *document_, style_);
    paintFeedback(painter);
}

void CanvasView::paintFeedback(QPainter& painter) const
{
    if (drag_ == Drag::None)
        return;
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    const QRect rubber = QRect(press_, current_).normalized();
    switch (drag_) {
    case Drag::Area:
    case Drag::ZoomRectangle:
        painter.drawRect(rubber);
        break;
    case Drag::LinkLine:
        painter.drawLine(press_, current_);
        break;
    case Drag::Move: {
        const DiagramTexts texts(style_);
        const QPoint by(offset_.x, offset_.y);
        for (const SelectionEntry& entry : document_->selection()) {
            if (const Construct* c = entry.construct(); c != nullptr) {
                painter.drawEllipse(QPoint(c->x, c->y) + by, geometry::kConstructRadius,
                                    geometry::kConstructRadius);
                painter.drawRect(texts.labelBox(*c).translated(by));
            } else if (entry.kind == SelectionKind::AttachedIndicator ||
                       entry.kind == SelectionKind::UnattachedIndicator) {
                const Indicator& i = *entry.indicator();
                const geometry::Rect r = geometry::indicatorSquare({i.x, i.y});
                painter.drawRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(by));
                painter.drawRect(texts.nameBox(*document_, i, entry.owner).translated(by));
            } else if (const TextItem* t = entry.textItem(); t != nullptr) {
                painter.drawRect(texts.textItemBox(*t).translated(by));
            }
        }
        break;
    }
    case Drag::None:
        break;
    }
}

std::optional<SelectionEntry> CanvasView::hitAt(QPoint logical) const
{
    if (document_ == nullptr)
        return std::nullopt;
    const DiagramTexts texts(style_);
    return geometry::hitTest(*document_, point(logical),
                             [&texts](const TextItem& t) { return texts.textItemRect(t); });
}

void CanvasView::selectAlone(const SelectionEntry& entry)
{
    document_->selection().clear();
    document_->select(entry);
}

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    if (document_ == nullptr || drag_ != Drag::None)
        return;
    const bool control = event->modifiers() & Qt::ControlModifier;
    rightButton_ = event->button() == Qt::RightButton ||
                   (event->button() == Qt::LeftButton && control);
    if (!rightButton_ && event->button() != Qt::LeftButton)
        return;
    press_ = current_ = toLogical(event->position());
    offset_ = {};
    if (rightButton_)
        return;
    switch (tool_) {
    case Tool::Select:
        pressSelect(press_, event->modifiers() & Qt::ShiftModifier);
        break;
    case Tool::Zoom:
        drag_ = Drag::ZoomRectangle;
        break;
    case Tool::Link:
        pressLink(press_);
        break;
    case Tool::Construct:
    case Tool::Text:
        break;
    }
    update();
}

void CanvasView::pressSelect(QPoint logical, bool shift)
{
    const std::optional<SelectionEntry> hit = hitAt(logical);
    if (!hit) {
        drag_ = Drag::Area;
        return;
    }
    if (shift) {
        if (!document_->selection().remove(*hit))
            document_->select(*hit);
    } else if (!document_->selection().contains(*hit)) {
        selectAlone(*hit);
    }
    drag_ = Drag::Move;
    moved_ = geometry::movedPositions(*document_);
}

void CanvasView::pressLink(QPoint logical)
{
    const std::optional<SelectionEntry> hit = hitAt(logical);
    if (!selectable(hit))
        return;
    selectAlone(*hit);
    linkSource_ = hit;
    drag_ = Drag::LinkLine;
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (document_ == nullptr || drag_ == Drag::None)
        return;
    current_ = toLogical(event->position());
    if (drag_ == Drag::Move)
        offset_ = geometry::limitOffset(moved_, point(current_ - press_));
    update();
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (document_ == nullptr)
        return;
    const bool released = rightButton_ ? (event->button() == Qt::RightButton ||
                                          event->button() == Qt::LeftButton)
                                       : event->button() == Qt::LeftButton;
    if (!released)
        return;
    const QPoint logical = toLogical(event->position());
    current_ = logical;
    if (rightButton_)
        releaseRight(logical, event->globalPosition().toPoint());
    else
        releaseLeft(logical, event->modifiers() & Qt::ShiftModifier);
    drag_ = Drag::None;
    linkSource_.reset();
    rightButton_ = false;
    update();
    if (returnToSelect_)
        setTool(Tool::Select);
    emit selectionChanged();
}

void CanvasView::releaseLeft(QPoint logical, bool shift)
{
    switch (tool_) {
    case Tool::Select:
        if (drag_ == Drag::Move) {
            const Point offset = geometry::limitOffset(moved_, point(logical - press_));
            if (geometry::movesObjects(offset))
                moveSelection(offset);
        } else if (drag_ == Drag::Area) {
            if (!shift)
                document_->selection().clear();
            document_->selectArea(press_.x(), press_.y(), logical.x(), logical.y());
        }
        break;
    case Tool::Zoom: {
        const QPoint extent = logical - press_;
        if (extent.x() <= geometry::kMoveThreshold && extent.y() <= geometry::kMoveThreshold) {
            // A click zooms in, with Shift out (as the right button does).
            zoomAround(shift ? geometry::zoomOut(zoom_) : geometry::zoomIn(zoom_), logical);
        } else if (extent.x() > 0 && extent.y() > 0) {
            const QRect view = visibleRect();
            setZoom(geometry::zoomToRectangle(zoom_, view.width(), view.height(), extent.x(),
                                              extent.y()));
            setScrollPosition(press_.x(), press_.y());
        }
        break;
    }
    case Tool::Construct:
        if (geometry::constructAllowedAt(point(logical))) {
            Construct prototype;
            prototype.x = logical.x();
            prototype.y = logical.y();
            document_->addConstruct(&prototype, kKeepPosition);
        }
        break;
    case Tool::Link:
        if (drag_ == Drag::LinkLine)
            finishLink(logical);
        break;
    case Tool::Text: {
        TextItem prototype;
        prototype.x = logical.x();
        prototype.y = logical.y();
        document_->addTextItem(&prototype, kKeepPosition);
        break;
    }
    }
}

void CanvasView::releaseRight(QPoint logical, QPoint globalPoint)
{
    if (tool_ == Tool::Zoom) {
        zoomAround(geometry::zoomOut(zoom_), logical);
        return;
    }
    if (tool_ != Tool::Select)
        return;
    if (const std::optional<SelectionEntry> hit = hitAt(logical)) {
        selectAlone(*hit);
        update();
        openPopup(*hit, globalPoint);
    }
}

void CanvasView::zoomAround(double zoom, QPoint logical)
{
    const QRect view = viewportRect();
    zoom_ = zoom;
    const double ppu = pixelsPerUnit();
    setScrollPosition(clampScroll(logical.x() - view.width() / 2.0 / ppu),
                      clampScroll(logical.y() - view.height() / 2.0 / ppu));
    update();
    emit viewChanged();
}

void CanvasView::finishLink(QPoint logical)
{
    const std::optional<SelectionEntry> target = hitAt(logical);
    if (!linkSource_ || !selectable(target))
        return;
    Construct* sourceConstruct = linkSource_->construct();
    Construct* targetConstruct = target->construct();
    if (sourceConstruct != nullptr && targetConstruct != nullptr) {
        if (geometry::linkAllowed(*document_, *sourceConstruct, *targetConstruct))
            document_->addLink(*sourceConstruct, *targetConstruct);
        return;
    }
    Construct* construct = sourceConstruct != nullptr ? sourceConstruct : targetConstruct;
    Indicator* indicator = sourceConstruct != nullptr ? target->indicator() : linkSource_->indicator();
    if (construct != nullptr && indicator != nullptr) {
        document_->selection().clear();
        document_->attachIndicator(*construct, *indicator);
    }
}

void CanvasView::moveSelection(Point offset)
{
    document_->moveSelection(offset.x, offset.y);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (document_ == nullptr || tool_ != Tool::Select || event->button() != Qt::LeftButton)
        return;
    const std::optional<SelectionEntry> hit = hitAt(toLogical(event->position()));
    if (!hit || hit->kind == SelectionKind::IndicatorLink)
        return;
    selectAlone(*hit);
    update();
    runDoubleClick(*hit);
}

void CanvasView::runDoubleClick(const SelectionEntry& entry)
{
    // A construct's dialog holds its label and its indicators.
    if (entry.kind == SelectionKind::ConstructLink)
        toggleValueDisplay(entry);
    else if (entry.kind == SelectionKind::Construct)
        emit objectCommand(ObjectCommand::Indicators, entry);
    else
        emit objectCommand(ObjectCommand::Label, entry);
}

void CanvasView::toggleValueDisplay(const SelectionEntry& entry)
{
    document_->toggleValueDisplay(entry);
}

void CanvasView::openPopup(const SelectionEntry& entry, QPoint globalPoint)
{
    closePopup();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("canvasPopup"));
    popup_ = menu;
    // The actions name their object by position and find it when chosen: the menu is closed
    // when the model is replaced, and nothing of the model is held meanwhile.
    const ObjectPlace place = placeOf(*document_, entry);
    const auto dialog = [this, menu, place](const QString& text, ObjectCommand command) {
        menu->addAction(text, this, [this, command, place] {
            if (const std::optional<SelectionEntry> found = entryAt(place))
                emit objectCommand(command, *found);
        });
    };
    const auto edit = [this, menu, place](const QString& text, void (*apply)(Document&, const SelectionEntry&)) {
        menu->addAction(text, this, [this, apply, place] {
            if (const std::optional<SelectionEntry> found = entryAt(place))
                apply(*document_, *found);
        });
    };
    switch (entry.kind) {
    case SelectionKind::Construct:
        dialog(QStringLiteral("&Label..."), ObjectCommand::Label);
        dialog(QStringLiteral("&Indicators..."), ObjectCommand::Indicators);
        edit(QStringLiteral("&Reverse Link"),
             [](Document& d, const SelectionEntry& e) { d.toggleIndicatorDirection(*e.construct()); });
        edit(QStringLiteral("Toggle &Indicators"),
             [](Document& d, const SelectionEntry& e) { d.toggleShowIndicators(*e.construct()); });
        dialog(QStringLiteral("&Font..."), ObjectCommand::Font);
        dialog(QStringLiteral("Blindfold..."), ObjectCommand::Blindfold);
        dialog(QStringLiteral("Deflate..."), ObjectCommand::Deflate);
        edit(QStringLiteral("Toggle Ghost Mode"),
             [](Document& d, const SelectionEntry& e) { d.toggleGhost(*e.construct()); });
        break;
    case SelectionKind::ConstructLink:
        edit(QStringLiteral("&Reverse Link"),
             [](Document& d, const SelectionEntry& e) { d.reverseLink(*e.owner, *e.link()); });
        edit(QStringLiteral("Toggle &Value Display"),
             [](Document& d, const SelectionEntry& e) { d.toggleValueDisplay(e); });
        dialog(QStringLiteral("&Font..."), ObjectCommand::Font);
        break;
    case SelectionKind::IndicatorLink:
        edit(QStringLiteral("Toggle &Value Display"),
             [](Document& d, const SelectionEntry& e) { d.toggleValueDisplay(e); });
        dialog(QStringLiteral("&Font..."), ObjectCommand::Font);
        break;
    case SelectionKind::AttachedIndicator:
    case SelectionKind::UnattachedIndicator:
        dialog(QStringLiteral("&Label..."), ObjectCommand::Label);
        dialog(QStringLiteral("&Missing Value..."), ObjectCommand::MissingValue);
        dialog(QStringLiteral("&Font..."), ObjectCommand::Font);
        break;
    case SelectionKind::TextItem:
        dialog(QStringLiteral("&Label..."), ObjectCommand::Label);
        dialog(QStringLiteral("&Font..."), ObjectCommand::Font);
        break;
    }
    menu->popup(globalPoint);
}

void CanvasView::closePopup()
{
    if (popup_)
        popup_->close();
}

std::optional<SelectionEntry> CanvasView::entryAt(const ObjectPlace& place) const
{
    return document_ != nullptr ? kestrova::gui::entryAt(*document_, place) : std::nullopt;
}

void CanvasView::documentChanged(const DocumentChange& change)
{
    // An undo or a deletion may take away the objects a mouse action or a pop-up menu holds.
    if (change.kind == ChangeKind::Replaced || change.kind == ChangeKind::Removed) {
        drag_ = Drag::None;
        linkSource_.reset();
        closePopup();
    }
    update();
    emit viewChanged();
}

void CanvasView::documentClosed()
{
    closePopup();
    document_ = nullptr;
    drag_ = Drag::None;
    linkSource_.reset();
    update();
    emit viewChanged();
}

void CanvasView::scrollStep(int dx, int dy)
{
    const geometry::ScrollResult x = geometry::scrollBy(scroll_.x(), dx);
    const geometry::ScrollResult y = geometry::scrollBy(scroll_.y(), dy);
    setScrollPosition(x.position, y.position);
    if ((x.outOfRange || y.outOfRange) && document_ != nullptr && document_->host() != nullptr)
        document_->host()->messageBox("PLS debug msg", "Scroll value out of range.",
                                      Icon::Information, Buttons::Ok);
}

void CanvasView::wheelEvent(QWheelEvent* event)
{
    const QPoint notches = event->angleDelta();
    // With Ctrl the wheel zooms about the point under the mouse.
    if (event->modifiers() & Qt::ControlModifier) {
        if (notches.y() != 0) {
            const QPointF at = event->position();
            const QPoint logical = toLogical(at);
            zoom_ = notches.y() > 0 ? geometry::zoomIn(zoom_) : geometry::zoomOut(zoom_);
            const double ppu = pixelsPerUnit();
            setScrollPosition(clampScroll(logical.x() - at.x() / ppu),
                              clampScroll(logical.y() - at.y() / ppu));
            update();
            emit viewChanged();
        }
        event->accept();
        return;
    }
    // One notch (120) scrolls three lines; shift turns the wheel sideways.
    const int lines = -(notches.y() != 0 ? notches.y() : notches.x()) * 3 / 120;
    const int step = lines * geometry::kScrollLine;
    if (event->modifiers() & Qt::ShiftModifier || notches.y() == 0)
        setScrollPosition(scroll_.x() + step, scroll_.y());
    else
        setScrollPosition(scroll_.x(), scroll_.y() + step);
    event->accept();
}

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    using geometry::kScrollLine;
    using geometry::kScrollPage;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        setTool(Tool::Select);
        break;
    case Qt::Key_Left:
        scrollStep(-kScrollLine, 0);
        break;
    case Qt::Key_Right:
        scrollStep(kScrollLine, 0);
        break;
    case Qt::Key_Up:
        scrollStep(0, -kScrollLine);
        break;
    case Qt::Key_Down:
        scrollStep(0, kScrollLine);
        break;
    case Qt::Key_PageUp:
        scrollStep(0, -kScrollPage);
        break;
    case Qt::Key_PageDown:
        scrollStep(0, kScrollPage);
        break;
    case Qt::Key_Home:
        setScrollPosition(0, 0);
        break;
    case Qt::Key_End:
        setScrollPosition(scroll_.x(), geometry::kMaxScroll);
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

// --- Zoom map -------------------------------------------------------------------------------

namespace {

constexpr int kMapMargin = 5;
constexpr int kCornerReach = 10;

}  // namespace

ZoomMapView::ZoomMapView(CanvasView& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas)
{
    connect(&canvas_, &CanvasView::viewChanged, this, qOverload<>(&QWidget::update));
}

double ZoomMapView::unitsPerPixel() const
{
    const QRect visible = canvas_.visibleRect();
    int side = std::max(visible.right() + 10, visible.bottom() + 10);
    if (const Document* doc = canvas_.document()) {
        const geometry::Rect extent = geometry::shapeExtent(*doc);
        side = std::max({side, extent.right, extent.bottom});
    }
    const int pixels = std::max(1, std::min(width(), height()) - 2 * kMapMargin);
    return static_cast<double>(side) / pixels;
}

QRectF ZoomMapView::visibleInMap() const
{
    const QRect v = canvas_.visibleRect();
    const double upp = unitsPerPixel();
    return {kMapMargin + v.x() / upp, kMapMargin + v.y() / upp, v.width() / upp, v.height() / upp};
}

void ZoomMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), canvas_.style().background);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const Document* doc = canvas_.document()) {
        painter.save();
        painter.translate(kMapMargin, kMapMargin);
        const double scale = 1.0 / unitsPerPixel();
        painter.scale(scale, scale);
        DiagramStyle style = canvas_.style();
        style.shapesOnly = true;
        style.selection = false;
        paintDiagram(painter, *doc, style);
        painter.restore();
    }
    QRectF shown = visibleInMap();
    if (dragging_) {
        const QPointF d = current_ - press_;
        switch (corner_) {
        case Corner::None:
            shown.translate(d);
            break;
        case Corner::TopLeft:
            shown.setTopLeft(shown.topLeft() + d);
            break;
        case Corner::TopRight:
            shown.setTopRight(shown.topRight() + d);
            break;
        case Corner::BottomLeft:
            shown.setBottomLeft(shown.bottomLeft() + d);
            break;
        case Corner::BottomRight:
            shown.setBottomRight(shown.bottomRight() + d);
            break;
        }
    }
    painter.setPen(QPen(QColor(0, 0, 160), 1));
    painter.drawRect(shown.normalized());
}

void ZoomMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    const QRectF shown = visibleInMap();
    if (!shown.contains(p)) {
        const QPoint scroll = canvas_.scrollPosition();
        const int dx = p.x() < shown.left() ? -geometry::kScrollPage
                       : p.x() > shown.right() ? geometry::kScrollPage : 0;
        const int dy = p.y() < shown.top() ? -geometry::kScrollPage
                       : p.y() > shown.bottom() ? geometry::kScrollPage : 0;
        canvas_.setScrollPosition(scroll.x() + dx, scroll.y() + dy);
        return;
    }
    const auto near = [&p](QPointF corner) {
        return std::abs(p.x() - corner.x()) <= kCornerReach && std::abs(p.y() - corner.y()) <= kCornerReach;
    };
    corner_ = near(shown.topLeft())       ? Corner::TopLeft
              : near(shown.topRight())    ? Corner::TopRight
              : near(shown.bottomLeft())  ? Corner::BottomLeft
              : near(shown.bottomRight()) ? Corner::BottomRight
                                          : Corner::None;
    dragging_ = true;
    press_ = current_ = p;
}

void ZoomMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    current_ = event->position();
    update();
}

void ZoomMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    current_ = event->position();
    const QPointF d = current_ - press_;
    if (corner_ == Corner::None) {
        const double upp = unitsPerPixel();
        const QPoint scroll = canvas_.scrollPosition();
        canvas_.setScrollPosition(scroll.x() + static_cast<int>(std::lround(d.x() * upp)),
                                  scroll.y() + static_cast<int>(std::lround(d.y() * upp)));
    } else {
        const double w = visibleInMap().width();
        const double dx = std::abs(d.x());
        const bool leftCorner = corner_ == Corner::TopLeft || corner_ == Corner::BottomLeft;
        const bool shrinks = leftCorner ? d.x() > 0 : d.x() < 0;
        const double factor = shrinks ? 1.0 + dx / w : std::abs(1.0 - dx / w);
        // A rectangle dragged to nothing would zoom to 0: keep to the canvas's range.
        canvas_.setZoom(std::clamp(canvas_.zoom() * factor, geometry::kMinZoom, geometry::kMaxFitZoom));
    }
    update();
}

}  // namespace kestrova::gui
