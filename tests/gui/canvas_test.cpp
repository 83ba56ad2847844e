#include "canvas_test.h"

#include <QMenu>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include "gui/canvas_view.h"
#include "model/document.h"
#include "model/graph_file.h"
#include "doubles/recording_host.h"

namespace kestrova::gui {

namespace {

// A canvas of 800 by 600 pixels over a document of its own, shown offscreen.
struct Canvas {
    RecordingHost host;
    Document doc{&host};
    CanvasView view;

    Canvas()
    {
        view.setDocument(&doc);
        view.resize(800, 600);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }

    QPoint at(int x, int y) const { return view.toWidget({x, y}).toPoint(); }

    void click(Tool tool, int x, int y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers keys = {})
    {
        view.setTool(tool);
        QTest::mouseClick(&view, button, keys, at(x, y));
    }

    void drag(Tool tool, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        view.setTool(tool);
        QTest::mousePress(&view, Qt::LeftButton, keys, at(from.x(), from.y()));
        QTest::mouseMove(&view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(&view, at(to.x(), to.y()));
        QTest::mouseRelease(&view, Qt::LeftButton, keys, at(to.x(), to.y()));
    }

    Construct& construct(int index) { return *doc.constructAt(index); }

    Indicator* looseIndicator(int x, int y)
    {
        Indicator prototype;
        prototype.x = x;
        prototype.y = y;
        return doc.addIndicator(nullptr, &prototype, kKeepPosition);
    }

    // The pop-up menu's item texts, closing it.
    QStringList popupItems(QMenu** menu = nullptr)
    {
        QStringList texts;
        QMenu* popup = view.findChild<QMenu*>(QStringLiteral("canvasPopup"));
        if (popup == nullptr)
            return texts;
        for (QAction* a : popup->actions())
            texts << a->text();
        if (menu != nullptr)
            *menu = popup;
        else
            popup->close();
        return texts;
    }
};

std::vector<int> targets(const Construct& c)
{
    std::vector<int> out;
    for (const ConstructLink& link : c.links)
        out.push_back(link.target);
    return out;
}

}  // namespace

void CanvasTest::drawLinkAttachMoveSelectDeleteAndZoom()
{
    Canvas c;
    // The graph file after each edit, to walk back and forth through the history.
    std::vector<std::string> states{encodeGraphFile(c.doc)};
    const auto edited = [&c, &states] {
        QCOMPARE(c.doc.history().undoCount(), states.size());
        states.push_back(encodeGraphFile(c.doc));
    };

    c.click(Tool::Construct, 200, 200);
    edited();
    QCOMPARE(c.view.tool(), Tool::Select);  // "Select On" is the default
    c.click(Tool::Construct, 500, 220);
    edited();
    QCOMPARE(c.doc.constructCount(), 2);
    QCOMPARE(c.construct(1).x, 500);
    QCOMPARE(c.construct(1).y, 220);
    QCOMPARE(c.construct(0).label.str(), std::string("Construct_0"));

    c.drag(Tool::Link, {200, 200}, {500, 220});
    edited();
    QCOMPARE(targets(c.construct(0)), std::vector<int>{1});

    Indicator* loose = c.looseIndicator(200, 400);
    QVERIFY(loose != nullptr);
    edited();
    c.drag(Tool::Link, {200, 400}, {200, 200});
    edited();
    QCOMPARE(c.doc.unattachedCount(), 0);
    QCOMPARE(c.construct(0).indicatorCount(), 1);
    QCOMPARE(c.construct(0).indicators.begin()->y, 400);

    c.click(Tool::Text, 350, 100);
    edited();
    QCOMPARE(c.doc.textCount(), 1);

    // Move the first construct with its indicator (shift extends the selection): one step.
    c.click(Tool::Select, 200, 200);
    c.click(Tool::Select, 200, 400, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(c.doc.selection().size(), std::size_t{2});
    c.drag(Tool::Select, {200, 200}, {260, 240});
    edited();
    QCOMPARE(c.construct(0).x, 260);
    QCOMPARE(c.construct(0).y, 240);
    QCOMPARE(c.construct(0).indicators.begin()->x, 260);
    QCOMPARE(c.construct(0).indicators.begin()->y, 440);

    // Area selection takes the constructs, the indicator and the link between them.
    c.drag(Tool::Select, {100, 150}, {600, 480});
    QCOMPARE(c.doc.selection().size(), std::size_t{4});
    c.drag(Tool::Select, {300, 80}, {400, 130}, Qt::ShiftModifier);
    QCOMPARE(c.doc.selection().size(), std::size_t{5});
    c.drag(Tool::Select, {450, 150}, {560, 300});
    QCOMPARE(c.doc.selection().size(), std::size_t{1});
    QCOMPARE(c.doc.history().undoCount(), states.size() - 1);  // selecting is no edit

    // Deleting the second construct takes its link with it.
    c.doc.deleteSelection();
    edited();
    QCOMPARE(c.doc.constructCount(), 1);
    QVERIFY(c.construct(0).links.empty());

    c.click(Tool::Zoom, 300, 300);
    QCOMPARE(c.view.zoom(), 1.1);
    c.click(Tool::Zoom, 300, 300, Qt::RightButton);
    QCOMPARE(c.view.zoom(), 1.0);

    // Undo all of it back to the empty document, then redo it.
    for (std::size_t step = states.size() - 1; step > 0; --step) {
        QVERIFY(c.doc.undo());
        QCOMPARE(encodeGraphFile(c.doc), states[step - 1]);
    }
    QVERIFY(!c.doc.canUndo());
    QCOMPARE(c.doc.constructCount(), 0);
    QVERIFY(!c.doc.modified());
    for (std::size_t step = 1; step < states.size(); ++step) {
        QVERIFY(c.doc.redo());
        QCOMPARE(encodeGraphFile(c.doc), states[step]);
    }
    QVERIFY(!c.doc.canRedo());
}

void CanvasTest::anEditFromOutsideRepaintsTheCanvas()
{
    Canvas c;
    QSignalSpy repaints(&c.view, &CanvasView::viewChanged);
    c.doc.addConstruct();
    QCOMPARE(repaints.count(), 1);
    c.doc.undo();
    QCOMPARE(repaints.count(), 2);
}

void CanvasTest::theCanvasOutlivesItsDocument()
{
    CanvasView view;
    {
        Document doc;
        view.setDocument(&doc);
    }
    QVERIFY(view.document() == nullptr);
    view.resize(200, 200);
    view.grab();  // paints nothing, reads nothing freed
}

void CanvasTest::constructsAreCreatedBelow4900()
{
    Canvas c;
    c.view.setZoom(2.5);  // a whole pixel for every unit
    c.view.setScrollPosition(4700, 0);
    c.click(Tool::Construct, 4899, 100);
    QCOMPARE(c.doc.constructCount(), 1);
    c.click(Tool::Construct, 4900, 100);
    QCOMPARE(c.doc.constructCount(), 1);
}

void CanvasTest::dragsStopAtTheEdgeAndSmallDragsMoveNothing()
{
    Canvas c;
    c.click(Tool::Construct, 40, 300);
    c.drag(Tool::Select, {40, 300}, {25, 300});
    QCOMPARE(c.construct(0).x, 30);
    c.drag(Tool::Select, {30, 300}, {34, 296});
    QCOMPARE(c.construct(0).x, 30);
    QCOMPARE(c.construct(0).y, 300);
    c.drag(Tool::Select, {30, 300}, {30, 305});
    QCOMPARE(c.construct(0).y, 305);
}

void CanvasTest::linkToolRules()
{
    Canvas c;
    c.click(Tool::Construct, 200, 200);
    c.click(Tool::Construct, 500, 200);
    c.drag(Tool::Link, {200, 200}, {500, 200});
    c.drag(Tool::Link, {500, 200}, {200, 200});  // B->A when A->B exists
    c.drag(Tool::Link, {200, 200}, {500, 200});  // a duplicate
    c.drag(Tool::Link, {200, 200}, {205, 205});  // the same construct
    c.drag(Tool::Link, {350, 350}, {500, 200});  // from nothing
    QCOMPARE(targets(c.construct(0)), std::vector<int>{1});
    QVERIFY(c.construct(1).links.empty());

    // A construct dragged onto an unattached indicator takes it.
    c.looseIndicator(500, 400);
    c.drag(Tool::Link, {500, 200}, {500, 400});
    QCOMPARE(c.construct(1).indicatorCount(), 1);
    QCOMPARE(c.doc.unattachedCount(), 0);
}

void CanvasTest::popUpMenusOfEachKind_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("construct") << QPoint(200, 200)
                               << QStringList{"&Label...", "&Indicators...", "&Reverse Link",
                                              "Toggle &Indicators", "&Font...", "Blindfold...",
                                              "Deflate...", "Toggle Ghost Mode"};
    QTest::newRow("construct link") << QPoint(350, 201)
                                    << QStringList{"&Reverse Link", "Toggle &Value Display", "&Font..."};
    QTest::newRow("indicator link") << QPoint(200, 300)
                                    << QStringList{"Toggle &Value Display", "&Font..."};
    QTest::newRow("attached indicator") << QPoint(200, 400)
                                        << QStringList{"&Label...", "&Missing Value...", "&Font..."};
    QTest::newRow("unattached indicator") << QPoint(700, 400)
                                          << QStringList{"&Label...", "&Missing Value...", "&Font..."};
    QTest::newRow("text item") << QPoint(600, 104) << QStringList{"&Label...", "&Font..."};
    QTest::newRow("nothing") << QPoint(700, 250) << QStringList{};
}

void CanvasTest::popUpMenusOfEachKind()
{
    QFETCH(QPoint, point);
    QFETCH(QStringList, items);
    Canvas c;
    Construct* a = c.doc.addConstruct();
    Construct* b = c.doc.addConstruct();
    b->x = 500;
    c.doc.addLink(*a, *b);
    Indicator prototype;
    prototype.x = 200;
    prototype.y = 400;
    c.doc.addIndicator(a, &prototype, kKeepPosition);
    c.looseIndicator(700, 400);
    TextItem text;
    text.x = 600;
    text.y = 100;
    c.doc.addTextItem(&text, kKeepPosition);
    c.view.update();

    // A right click, and a left click with control, both open the menu.
    c.click(Tool::Select, point.x(), point.y(), Qt::RightButton);
    QCOMPARE(c.popupItems(), items);
    QCOMPARE(c.doc.selection().size(), std::size_t(items.isEmpty() ? 0 : 1));
    QTRY_VERIFY(c.view.findChild<QMenu*>(QStringLiteral("canvasPopup")) == nullptr);
    c.click(Tool::Select, point.x(), point.y(), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(c.popupItems(), items);
}

void CanvasTest::toggleValueDisplaySwitchesTheLinksBit()
{
    Canvas c;
    Construct* a = c.doc.addConstruct();
    Construct* b = c.doc.addConstruct();
    b->x = 500;
    ConstructLink* link = c.doc.addLink(*a, *b);
    link->valueFlag = kValuePresent | kValueDisplayed;
    c.click(Tool::Select, 350, 200, Qt::RightButton);
    QMenu* menu = nullptr;
    c.popupItems(&menu);
    QVERIFY(menu != nullptr);
    menu->actions().at(1)->trigger();
    menu->close();
    QCOMPARE(int(link->valueFlag), int(kValuePresent));

    // Reverse Link from the same menu.
    c.click(Tool::Select, 350, 200, Qt::RightButton);
    c.popupItems(&menu);
    menu->actions().at(0)->trigger();
    menu->close();
    QVERIFY(a->links.empty());
    QCOMPARE(targets(*b), std::vector<int>{0});
}

void CanvasTest::doubleClickRunsTheObjectsCommand()
{
    Canvas c;
    Construct* a = c.doc.addConstruct();
    Construct* b = c.doc.addConstruct();
    b->x = 500;
    ConstructLink* link = c.doc.addLink(*a, *b);
    link->valueFlag = kValuePresent;
    QSignalSpy commands(&c.view, &CanvasView::objectCommand);
    QTest::mouseDClick(&c.view, Qt::LeftButton, {}, c.at(200, 200));
    QCOMPARE(commands.size(), 1);
    // A construct's one dialog: label and indicators.
    QCOMPARE(commands.at(0).at(0).value<ObjectCommand>(), ObjectCommand::Indicators);
    QTest::mouseDClick(&c.view, Qt::LeftButton, {}, c.at(350, 200));
    QCOMPARE(int(link->valueFlag), int(kValuePresent | kValueDisplayed));
    QCOMPARE(commands.size(), 1);
}

void CanvasTest::keysScrollAndReportTheEnd()
{
    Canvas c;
    c.view.setFocus();
    QTest::keyClick(&c.view, Qt::Key_End);
    QCOMPARE(c.view.scrollPosition().y(), 4999);
    QVERIFY(c.host.boxes.empty());
    QTest::keyClick(&c.view, Qt::Key_Home);
    QCOMPARE(c.view.scrollPosition(), QPoint(0, 0));
    QTest::keyClick(&c.view, Qt::Key_Up);
    QCOMPARE(c.view.scrollPosition(), QPoint(0, 0));
    QVERIFY(c.host.boxes.empty());
    QTest::keyClick(&c.view, Qt::Key_Right);
    QCOMPARE(c.view.scrollPosition(), QPoint(10, 0));

    c.view.setScrollPosition(0, 4950);
    QTest::keyClick(&c.view, Qt::Key_PageDown);
    QCOMPARE(c.view.scrollPosition().y(), 4999);
    QCOMPARE(c.host.boxes.size(), std::size_t{1});
    QCOMPARE(c.host.boxes[0].caption, std::string("PLS debug msg"));
    QCOMPARE(c.host.boxes[0].text, std::string("Scroll value out of range."));
    QCOMPARE(c.view.findChildren<QScrollBar*>().at(1)->value(), 4999);

    c.view.setTool(Tool::Zoom);
    QTest::keyClick(&c.view, Qt::Key_Escape);
    QCOMPARE(c.view.tool(), Tool::Select);
}

void CanvasTest::zoomToolStepsAndRectangle()
{
    Canvas c;
    c.view.setReturnToSelect(false);
    for (int i = 0; i < 45; ++i)
        c.click(Tool::Zoom, 100, 100);
    QCOMPARE(c.view.zoom(), 5.0);
    c.view.setZoom(0.15);
    c.click(Tool::Zoom, 100, 100, Qt::RightButton);
    QCOMPARE(c.view.zoom(), 0.1);

    // Zooming in keeps the clicked point in the middle of the canvas.
    c.view.setZoom(1.0);
    c.view.setScrollPosition(0, 0);
    c.click(Tool::Zoom, 600, 400);
    const QRect visible = c.view.visibleRect();
    QVERIFY(std::abs(visible.center().x() - 600) <= 2);
    QVERIFY(std::abs(visible.center().y() - 400) <= 2);

    // A rectangle a quarter of the view zooms by four, held at 3.0, from its corner.
    c.view.setZoom(0.5);
    c.view.setScrollPosition(0, 0);
    const QRect view = c.view.visibleRect();
    c.drag(Tool::Zoom, {100, 100}, {100 + view.width() / 2, 100 + view.height() / 2});
    QVERIFY(std::abs(c.view.zoom() - 1.0) < 0.02);
    QCOMPARE(c.view.scrollPosition(), QPoint(100, 100));
    c.drag(Tool::Zoom, {200, 200}, {220, 220});
    QCOMPARE(c.view.zoom(), 3.0);
    const double before = c.view.zoom();
    c.drag(Tool::Zoom, {300, 300}, {250, 350});  // leftward: nothing
    QCOMPARE(c.view.zoom(), before);
}

void CanvasTest::aDiagramShownWholeStaysWholeWhenTheViewChangesSize()
{
    Canvas c;
    for (const QPoint at : {QPoint(200, 200), QPoint(2600, 1800)}) {
        Construct prototype;
        prototype.x = at.x();
        prototype.y = at.y();
        c.doc.addConstruct(&prototype, kKeepPosition);
    }
    c.view.showWholeDiagram();
    const double whole = c.view.zoom();
    const QRect extent = diagramExtent(c.doc, c.view.style());
    QVERIFY(c.view.visibleRect().contains(extent));
    // Narrower, as when the results tables open beside it: still whole, smaller.
    c.view.resize(400, 600);
    QVERIFY(c.view.visibleRect().contains(extent));
    QVERIFY(c.view.zoom() < whole);
    // Back to its width, as when they close: as large as before.
    c.view.resize(800, 600);
    QCOMPARE(c.view.zoom(), whole);
    // A zoom of the user's own is kept.
    c.view.setZoom(1.0);
    c.view.resize(500, 600);
    QCOMPARE(c.view.zoom(), 1.0);
}

void CanvasTest::shiftClickAndCtrlWheelZoom()
{
    Canvas c;
    c.view.setReturnToSelect(false);
    c.view.setZoom(1.0);
    c.click(Tool::Zoom, 300, 300, Qt::LeftButton, Qt::ShiftModifier);  // as the help line says
    QVERIFY(c.view.zoom() < 1.0);
    const double out = c.view.zoom();
    c.click(Tool::Zoom, 300, 300);
    QVERIFY(c.view.zoom() > out);

    // Ctrl+wheel zooms and keeps the logical point under the mouse where it was.
    c.view.setZoom(1.0);
    c.view.setScrollPosition(100, 100);
    const QPoint under(300, 250);
    const QPointF at = c.view.toWidget(under);
    QWheelEvent wheel(at, c.view.mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&c.view, &wheel);
    QVERIFY(c.view.zoom() > 1.0);
    QVERIFY((c.view.toLogical(at) - under).manhattanLength() <= 2);
    // Without Ctrl the wheel scrolls and leaves the zoom.
    const double zoomed = c.view.zoom();
    QWheelEvent scroll(at, c.view.mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                       Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&c.view, &scroll);
    QCOMPARE(c.view.zoom(), zoomed);
}

void CanvasTest::showWholeDiagramFitsAtMostAtNormalSize()
{
    Canvas c;
    c.click(Tool::Construct, 1200, 1300);
    c.click(Tool::Construct, 1400, 1400);
    c.view.showWholeDiagram();
    QCOMPARE(c.view.zoom(), 1.0);  // a small diagram is not blown up
    QVERIFY(c.view.visibleRect().contains(diagramExtent(c.doc, c.view.style())));
    c.click(Tool::Construct, 4400, 4400);
    c.view.showWholeDiagram();
    QVERIFY(c.view.zoom() < 1.0);
    QVERIFY(c.view.visibleRect().contains(diagramExtent(c.doc, c.view.style())));
}

void CanvasTest::fitToWindowShowsTheWholeDiagram()
{
    Canvas c;
    c.click(Tool::Construct, 300, 300);
    c.click(Tool::Construct, 2400, 1500);
    c.view.setScrollPosition(700, 700);
    c.view.fitToWindow();
    QCOMPARE(c.view.scrollPosition(), QPoint(0, 0));
    const QRect visible = c.view.visibleRect();
    QVERIFY(visible.right() >= 2425);
    QVERIFY(visible.bottom() >= 1525);
    QVERIFY(visible.right() < 2600 || visible.bottom() < 1700);
    c.view.normalSize();
    QCOMPARE(c.view.zoom(), 1.0);
}

void CanvasTest::zoomMapDragScrollsAndClickPages()
{
    Canvas c;
    ZoomMapView map(c.view);
    map.resize(210, 210);
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    const QRectF shown = map.visibleInMap();
    const double upp = map.unitsPerPixel();
    const QPoint from = shown.center().toPoint();
    QTest::mousePress(&map, Qt::LeftButton, {}, from);
    QTest::mouseMove(&map, from + QPoint(20, 10));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, from + QPoint(20, 10));
    QCOMPARE(c.view.scrollPosition(), QPoint(int(std::lround(20 * upp)), int(std::lround(10 * upp))));

    const QPoint before = c.view.scrollPosition();
    const QRectF moved = map.visibleInMap();
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(int(moved.right()) + 5, int(moved.center().y())));
    QCOMPARE(c.view.scrollPosition(), before + QPoint(100, 0));

    // Dragging the bottom-right corner leftward by half the width zooms by 1.5.
    const QRectF r = map.visibleInMap();
    const QPoint corner(int(r.right()) - 1, int(r.bottom()) - 1);
    const int dx = int(r.width() / 2);
    QTest::mousePress(&map, Qt::LeftButton, {}, corner);
    QTest::mouseRelease(&map, Qt::LeftButton, {}, corner - QPoint(dx, 0));
    QVERIFY(std::abs(c.view.zoom() - (1.0 + dx / r.width())) < 1e-9);
}

void CanvasTest::valuesAreDrawnOnlyWithBothBits()
{
    Canvas c;
    Construct* a = c.doc.addConstruct();
    Construct* b = c.doc.addConstruct();
    b->x = 600;
    ConstructLink* link = c.doc.addLink(*a, *b);
    link->pathCoefficient = 0.5;
    link->valueFlag = kValuePresent;
    const auto pixels = [&c] {
        QImage image = c.view.grab().toImage();
        const QPoint mid = c.at(400, 200);
        int dark = 0;
        for (int y = mid.y() - 8; y <= mid.y() + 8; ++y)
            for (int x = mid.x() - 30; x <= mid.x() + 30; ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    };
    const int line = pixels();
    link->valueFlag = kValuePresent | kValueDisplayed;
    QVERIFY(pixels() > line + 20);
    link->valueFlag = kValueDisplayed;
    QCOMPARE(pixels(), line);
}

void CanvasTest::selectionIsRedAndGhostsGreen()
{
    Canvas c;
    Construct* a = c.doc.addConstruct();
    // Pixels of the construct and its label leaning clearly to red or to green.
    const auto count = [&c](bool red) {
        const QImage image = c.view.grab().toImage();
        int n = 0;
        for (int y = 140; y < 250; ++y) {
            for (int x = 140; x < 250; ++x) {
                const QRgb p = image.pixel(x, y);
                n += (red ? qRed(p) - qGreen(p) : qGreen(p) - qRed(p)) > 60 ? 1 : 0;
            }
        }
        return n;
    };
    QCOMPARE(count(true), 0);
    c.doc.select(SelectionEntry::forConstruct(*a));
    QVERIFY(count(true) > 50);
    c.doc.selection().clear();
    c.doc.toggleGhost(*a);
    QVERIFY(count(false) > 50);
    QCOMPARE(count(true), 0);
}

void CanvasTest::aDocumentBringsItsView()
{
    Canvas c;
    Document other;
    other.zoomPercent = 150;
    other.scrollX = 300;
    other.scrollY = 7000;  // beyond the area: held at its edge
    c.view.setDocument(&other);
    QCOMPARE(c.view.zoom(), 1.5);
    QCOMPARE(c.view.scrollPosition(), QPoint(300, 4999));
    c.view.setZoom(2.0);
    c.view.setDocument(&other);  // the same document keeps the view it has
    QCOMPARE(c.view.zoom(), 2.0);
    c.view.setDocument(nullptr);
}

}  // namespace kestrova::gui
