// The geometry of the path diagram in logical units (1/100 inch at zoom 1.0): shapes of
// constructs, indicators and links, where values stand, hit testing, the bounds of moving,
// scrolling and zooming. Drawing and the mouse handling both use it, so what is drawn is
// what is hit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/selection.h"

namespace kestrova {
class Document;
}

namespace kestrova::geometry {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle with its right and bottom edges outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int kConstructRadius = 25;
inline constexpr int kCollapsedRadius = 15;   // inner circle of a collapsed construct
inline constexpr int kSquareBefore = 12;      // an indicator's square: x - 12 to x + 13
inline constexpr int kSquareAfter = 13;
inline constexpr int kArrowHalfWidth = 6;
inline constexpr int kArrowBase = 37;         // arrow base from a construct's centre
inline constexpr int kOutwardArrowBase = 24;  // arrow base from an indicator's centre
inline constexpr int kLineTolerance = 3;

// The drawing area and where objects may be placed.
inline constexpr int kAreaSize = 5000;
inline constexpr int kMinPlace = 30;      // moving keeps objects at 30 or more ...
inline constexpr int kMaxPlace = 4900;    // ... and at 4900 or less; new constructs below it
inline constexpr int kMoveThreshold = 4;  // a drag of at most 4 units moves nothing

// The point at DISTANCE from P toward Q, truncated to integers; when P and Q (nearly)
// share an x or y coordinate the point lies straight along the other axis.
Point pointToward(Point p, Point q, double distance);

// A line with an arrowhead: two strokes from TIP to LEFT and to RIGHT.
struct Arrow {
    Point from;
    Point to;
    Point tip;
    Point left;
    Point right;
};

// The link from the construct at SOURCE to the construct at TARGET.
Arrow constructLink(Point source, Point target);
// The link between the construct at CONSTRUCT and its indicator at INDICATOR; the arrow
// points at the indicator for a reflective block (INWARD false), else at the construct.
Arrow indicatorLink(Point construct, Point indicator, bool inward);

// True when the name of the indicator at INDICATOR stands above its square instead of
// below it: when the link from its construct at CONSTRUCT comes up from below so steeply
// that the line and its arrowhead would run through a name set below the square.
bool nameAbove(Point construct, Point indicator);

// The 50-by-50 box around a construct, and an indicator's square.
Rect constructBox(Point centre);
Rect indicatorSquare(Point centre);

// True when P lies on the line from A to B, within 3 units across it.
bool onLine(Point a, Point b, Point p);

// The integer midpoint of A and B: half the difference, truncated, from the smaller one.
Point midpoint(Point a, Point b);

// The texts at an indicator link's midpoint: the upper one (its bottom on the midpoint) and
// the lower one in parentheses (its top on the midpoint). Empty when not shown.
struct LinkValueTexts {
    std::string upper;
    std::string lower;
};
// The values drawn on the link to INDICATOR of a block that is formative when INWARD.
LinkValueTexts indicatorValueTexts(const Indicator& indicator, bool inward);
// VALUE with three decimals ("-0.125"); locale-free.
std::string valueText(double value);

// --- Hit testing ---------------------------------------------------------------------------
// The box a text item's text occupies, from whoever knows the fonts.
using TextBox = std::function<Rect(const TextItem&)>;
// The object at P, first hit wins: constructs in list order (the construct, its shown
// indicators and their links, its outgoing links), then text items, then unattached
// indicators.
std::optional<SelectionEntry> hitTest(Document& document, Point p, const TextBox& textBox);

// True when the link tool may link construct A to construct B: they differ and no link
// joins them in either direction.
bool linkAllowed(Document& document, Construct& a, Construct& b);

// --- Moving --------------------------------------------------------------------------------
// The positions a move of the selection shifts: selected constructs (and the indicators of
// collapsed ones), indicators and text items.
std::vector<Point> movedPositions(const Document& document);
// The offset (DX, DY) cut back so that every one of POSITIONS stays within 30 to 4900.
Point limitOffset(const std::vector<Point>& positions, Point offset);
// True when a drag by OFFSET moves anything (more than 4 units on either axis).
bool movesObjects(Point offset);
// True when a construct may be created at P.
bool constructAllowedAt(Point p);

// --- Scrolling -----------------------------------------------------------------------------
inline constexpr int kMaxScroll = 4999;
inline constexpr int kScrollLine = 10;
inline constexpr int kScrollPage = 100;

struct ScrollResult {
    int position = 0;
    bool outOfRange = false;  // a forward move stopped at 4999
};
// POSITION moved by DELTA: below 0 becomes 0, past 4999 stops there with OUT_OF_RANGE.
ScrollResult scrollBy(int position, int delta);

// --- Zooming -------------------------------------------------------------------------------
inline constexpr double kZoomStep = 0.1;
inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxStepZoom = 5.0;
inline constexpr double kMaxRectangleZoom = 3.0;
inline constexpr double kMaxFitZoom = 20.0;

double zoomIn(double zoom);
double zoomOut(double zoom);
// ZOOM after zooming into a rectangle of RECT_WIDTH by RECT_HEIGHT logical units of a window
// VIEW_WIDTH by VIEW_HEIGHT logical units large; ZOOM unchanged when an extent is not
// positive.
double zoomToRectangle(double zoom, double viewWidth, double viewHeight, int rectWidth,
                       int rectHeight);
// The zoom at which a diagram reaching to RIGHT, BOTTOM fills a window of WIDTH by HEIGHT
// pixels, with PIXELS_PER_UNIT pixels per logical unit at zoom 1.0.
double fitZoom(int width, int height, double pixelsPerUnit, int right, int bottom);

// The box of every shape of the diagram (circles and squares, not texts); empty (all 0)
// when there is nothing.
Rect shapeExtent(const Document& document);

}  // namespace kestrova::geometry
