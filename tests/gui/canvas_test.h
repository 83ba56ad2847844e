// Tests of the canvas and the zoom map, driven with the mouse and keys offscreen.
#pragma once

#include <QObject>

namespace kestrova::gui {

class CanvasTest : public QObject {
    Q_OBJECT
private slots:
    void drawLinkAttachMoveSelectDeleteAndZoom();
    void anEditFromOutsideRepaintsTheCanvas();
    void theCanvasOutlivesItsDocument();
    void constructsAreCreatedBelow4900();
    void dragsStopAtTheEdgeAndSmallDragsMoveNothing();
    void linkToolRules();
    void popUpMenusOfEachKind_data();
    void popUpMenusOfEachKind();
    void toggleValueDisplaySwitchesTheLinksBit();
    void doubleClickRunsTheObjectsCommand();
    void keysScrollAndReportTheEnd();
    void zoomToolStepsAndRectangle();
    void aDiagramShownWholeStaysWholeWhenTheViewChangesSize();
    void shiftClickAndCtrlWheelZoom();
    void showWholeDiagramFitsAtMostAtNormalSize();
    void fitToWindowShowsTheWholeDiagram();
    void zoomMapDragScrollsAndClickPages();
    void valuesAreDrawnOnlyWithBothBits();
    void selectionIsRedAndGhostsGreen();
    void aDocumentBringsItsView();
};

}  // namespace kestrova::gui
