/*
 * Turns the centres of constructs, indicators and text items into lines, arrowheads, boxes and hit
 * results for the path diagram, and works out bounded moves, scroll positions and zoom factors.
 * The link functions build on pointToward and arrowBase, while hitTest and shapeExtent share the
 * same boxes, so picking and extents agree. For a move, movedPositions collects what would shift
 * and limitOffset trims the offset to fit. Nothing here changes the document or keeps state
 * between calls.
 */
#include "model/diagram_geometry.h"

#include <algorithm>
#include <cmath>

#include "model/document.h"
#include "model/number_text.h"

namespace kestrova::geometry {

namespace {

// Coordinates are integers, so a difference is either 0 or at least 1 in size, and this threshold
// amounts to a test for zero.
constexpr double kSameAxis = 1e-6;

// The cast drops the fraction toward zero: 17.4 becomes 17 and -17.4 becomes -17.
int truncated(double v) { return static_cast<int>(v); }

Point at(const Construct& c) { return {c.x, c.y}; }
Point at(const Indicator& i) { return {i.x, i.y}; }
Point at(const TextItem& t) { return {t.x, t.y}; }

// The two points HALF_WIDTH to either side of the line from P toward Q, at DISTANCE from P.
void arrowBase(Point p, Point q, double distance, Point& left, Point& right)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const Point base = pointToward(p, q, distance);
    // On an axis the offset is exact. LEFT gets the smaller coordinate here, whichever way the
    // line runs.
    if (std::fabs(dx) < kSameAxis) {
        left = {base.x - kArrowHalfWidth, base.y};
        right = {base.x + kArrowHalfWidth, base.y};
        return;
    }
    if (std::fabs(dy) < kSameAxis) {
        left = {base.x, base.y - kArrowHalfWidth};
        right = {base.x, base.y + kArrowHalfWidth};
        return;
    }
    // The base is computed again in doubles so that rounding happens once, after the sideways
    // offset. From (0,0) toward (30,40) at 37 the base is (22.2, 29.6), the offset (-4.8, 3.6),
    // and LEFT becomes (17,33).
    const double length = std::hypot(dx, dy);
    const double bx = p.x + dx * distance / length;
    const double by = p.y + dy * distance / length;
    const double ox = -dy / length * kArrowHalfWidth;
    const double oy = dx / length * kArrowHalfWidth;
    left = {truncated(bx + ox), truncated(by + oy)};
    right = {truncated(bx - ox), truncated(by - oy)};
}

// Where the line from the indicator at I toward C leaves I's square (half-size 12).
Point squareExit(Point i, Point c)
{
    const double dx = c.x - i.x;
    const double dy = c.y - i.y;
    // The distance is stretched so that the longer axis covers exactly 12. With the indicator at
    // (0,0) and C at (30,40) it is 12 * 50 / 40 = 15, which gives (9,12) on the square's edge.
    const double longer = std::max(std::fabs(dx), std::fabs(dy));
    // Coinciding centres have no direction and would divide by zero below.
    if (longer < kSameAxis)
        return i;
    return pointToward(i, c, kSquareBefore * std::hypot(dx, dy) / longer);
}

// ANY marks whether EXTENT holds a real box yet; without it the all-zero start value would pull
// the origin into the result.
void include(Rect& extent, bool& any, const Rect& r)
{
    if (!any) {
        extent = r;
        any = true;
        return;
    }
    extent.left = std::min(extent.left, r.left);
    extent.top = std::min(extent.top, r.top);
    extent.right = std::max(extent.right, r.right);
    extent.bottom = std::max(extent.bottom, r.bottom);
}

}  // namespace

Point pointToward(Point p, Point q, double distance)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    // This case also catches P equal to Q, which would otherwise divide by a zero length; the
    // point then lies at DISTANCE toward larger y.
    if (std::fabs(dx) < kSameAxis)
        return {p.x, truncated(p.y + (dy < 0 ? -distance : distance))};
    if (std::fabs(dy) < kSameAxis)
        return {truncated(p.x + (dx < 0 ? -distance : distance)), p.y};
    const double length = std::hypot(dx, dy);
    return {truncated(p.x + dx * distance / length), truncated(p.y + dy * distance / length)};
}

Arrow constructLink(Point source, Point target)
{
    Arrow a;
    a.from = pointToward(source, target, kConstructRadius);
    a.to = pointToward(target, source, kConstructRadius);
    a.tip = a.to;
    // Measured from the target's centre, the tip is at 25 and the base at 37, so the head is about
    // 12 long.
    arrowBase(target, source, kArrowBase, a.left, a.right);
    return a;
}

Arrow indicatorLink(Point construct, Point indicator, bool inward)
{
    Arrow a;
    a.from = pointToward(construct, indicator, kConstructRadius);
    a.to = squareExit(indicator, construct);
    // Only the arrowhead depends on the direction; the line runs from the construct's rim to the
    // indicator's square either way.
    if (inward) {
        a.tip = a.from;
        arrowBase(construct, indicator, kArrowBase, a.left, a.right);
    } else {
        a.tip = a.to;
        arrowBase(indicator, construct, kOutwardArrowBase, a.left, a.right);
    }
    return a;
}

bool nameAbove(Point construct, Point indicator)
{
    // y grows downward, so a positive rise means the construct is lower. The test is rise / run >
    // 2/3 in integers: rise 50 with run 70 gives 150 > 140 and passes, run 75 does not.
    const int rise = construct.y - indicator.y;
    const int run = std::abs(construct.x - indicator.x);
    return rise > 0 && 3 * rise > 2 * run;
}

Rect constructBox(Point c)
{
    return {c.x - kConstructRadius, c.y - kConstructRadius, c.x + kConstructRadius,
            c.y + kConstructRadius};
}

Rect indicatorSquare(Point c)
{
    // The right and bottom edges are exclusive, so 12 before and 13 after cover 25 units centred
    // on the point.
    return {c.x - kSquareBefore, c.y - kSquareBefore, c.x + kSquareAfter, c.y + kSquareAfter};
}

bool onLine(Point a, Point b, Point p)
{
    // A vertical line has no slope and is handled below. Otherwise the tolerance applies to y at
    // P's x: on the line (0,0) to (100,50), P (40,22) is compared with 20 and hits.
    if (a.x != b.x) {
        if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x))
            return false;
        const double slope = static_cast<double>(b.y - a.y) / (b.x - a.x);
        const int lineY = truncated(a.y + slope * (p.x - a.x));
        return std::abs(p.y - lineY) <= kLineTolerance;
    }
    return std::abs(p.x - a.x) <= kLineTolerance && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

Point midpoint(Point a, Point b)
{
    // Starting from the smaller coordinate makes the result independent of the order: 10 and 15
    // give 12 either way.
    return {std::min(a.x, b.x) + std::abs(a.x - b.x) / 2,
            std::min(a.y, b.y) + std::abs(a.y - b.y) / 2};
}

std::string valueText(double value) { return formatFixed(value, 3); }

LinkValueTexts indicatorValueTexts(const Indicator& indicator, bool inward)
{
    LinkValueTexts texts;
    // The weight's flag governs both texts; a shown loading alone draws nothing.
    if (!valueShown(indicator.valueFlags[kIndicatorWeight]))
        return texts;
    const std::string weight = valueText(indicator.values[kIndicatorWeight]);
    const bool loadingShown = valueShown(indicator.valueFlags[kIndicatorLoading]);
    const std::string loading =
        loadingShown ? valueText(indicator.values[kIndicatorLoading]) : std::string();
    if (inward) {
        texts.upper = weight;
        texts.lower = loadingShown ? "(" + loading + ")" : std::string();
    } else {
        texts.upper = loading;
        texts.lower = "(" + weight + ")";
    }
    return texts;
}

std::optional<SelectionEntry> hitTest(Document& document, Point p, const TextBox& textBox)
{
    for (Construct& c : document.constructs()) {
        const Point centre = at(c);
        // The box is tested before the links because their lines start at the centre and would
        // claim points inside it.
        if (constructBox(centre).contains(p))
            return SelectionEntry::forConstruct(c);
        if (c.showIndicators) {
            for (Indicator& i : c.indicators) {
                if (indicatorSquare(at(i)).contains(p))
                    return SelectionEntry::forAttachedIndicator(c, i);
                if (onLine(centre, at(i), p))
                    return SelectionEntry::forIndicatorLink(c, i);
            }
        }
        for (ConstructLink& link : c.links) {
            const Construct* target = document.constructAt(link.target);
            if (target == nullptr)
                continue;
            // The line is tested up to the target's centre, and the target may come later in the
            // list, so its box is left out here to let the target itself be hit.
            if (onLine(centre, at(*target), p) && !constructBox(at(*target)).contains(p))
                return SelectionEntry::forLink(c, link);
        }
    }
    for (TextItem& t : document.textItems()) {
        // Without a TextBox function, text items cannot be hit.
        if (textBox && textBox(t).contains(p))
            return SelectionEntry::forTextItem(t);
    }
    for (Indicator& i : document.unattachedIndicators()) {
        if (indicatorSquare(at(i)).contains(p))
            return SelectionEntry::forUnattachedIndicator(i);
    }
    return std::nullopt;
}

bool linkAllowed(Document& document, Construct& a, Construct& b)
{
    return &a != &b && document.linkBetween(a, b) == nullptr && document.linkBetween(b, a) == nullptr;
}

std::vector<Point> movedPositions(const Document& document)
{
    std::vector<Point> positions;
    for (const SelectionEntry& entry : document.selection()) {
        switch (entry.kind) {
        case SelectionKind::Construct: {
            const Construct& c = *entry.construct();
            positions.push_back(at(c));
            // This must match Document::moveSelection, which carries the hidden indicators along;
            // otherwise they could pass the limits unnoticed.
            if (!c.showIndicators) {
                for (const Indicator& i : c.indicators)
                    positions.push_back(at(i));
            }
            break;
        }
        case SelectionKind::UnattachedIndicator:
        case SelectionKind::AttachedIndicator:
            positions.push_back(at(*entry.indicator()));
            break;
        case SelectionKind::TextItem:
            positions.push_back(at(*entry.textItem()));
            break;
        case SelectionKind::ConstructLink:
        case SelectionKind::IndicatorLink:
            break;
        }
    }
    return positions;
}

Point limitOffset(const std::vector<Point>& positions, Point offset)
{
    // One offset serves all positions, so the layout keeps its shape. Each range contains 0, which
    // keeps the clamp bounds in order. An object at x 40 cuts an offset of -25 to -10.
    for (const Point& p : positions) {
        // An object already outside may stay where it is but not move further out.
        offset.x = std::clamp(offset.x, std::min(0, kMinPlace - p.x), std::max(0, kMaxPlace - p.x));
        offset.y = std::clamp(offset.y, std::min(0, kMinPlace - p.y), std::max(0, kMaxPlace - p.y));
    }
    return offset;
}

bool movesObjects(Point offset)
{
    return std::abs(offset.x) > kMoveThreshold || std::abs(offset.y) > kMoveThreshold;
}

bool constructAllowedAt(Point p) { return p.x < kMaxPlace && p.y < kMaxPlace; }

ScrollResult scrollBy(int position, int delta)
{
    // The sum is widened first because adding two ints could overflow.
    const long long wanted = static_cast<long long>(position) + delta;
    if (wanted < 0)
        return {0, false};
    if (wanted > kMaxScroll)
        return {kMaxScroll, delta > 0};
    return {static_cast<int>(wanted), false};
}

double zoomIn(double zoom) { return std::min(zoom + kZoomStep, kMaxStepZoom); }

double zoomOut(double zoom) { return std::max(zoom - kZoomStep, kMinZoom); }

double zoomToRectangle(double zoom, double viewWidth, double viewHeight, int rectWidth,
                       int rectHeight)
{
    if (rectWidth <= 0 || rectHeight <= 0)
        return zoom;
    // The smaller ratio lets the whole rectangle fit: a 1000 by 500 view and a 200 by 250
    // rectangle give min(2, 5) = 2.
    const double factor = std::min(viewHeight / rectHeight, viewWidth / rectWidth);
    return std::clamp(zoom * factor, kMinZoom, kMaxRectangleZoom);
}

double fitZoom(int width, int height, double pixelsPerUnit, int right, int bottom)
{
    if (right <= 0 || bottom <= 0 || pixelsPerUnit <= 0)
        return 1.0;
    const double zoom = std::min(height / (bottom * pixelsPerUnit), width / (right * pixelsPerUnit));
    return std::clamp(zoom, kMinZoom, kMaxFitZoom);
}

Rect shapeExtent(const Document& document)
{
    Rect extent;
    bool any = false;
    for (const Construct& c : document.constructs()) {
        include(extent, any, constructBox(at(c)));
        if (c.showIndicators) {
            for (const Indicator& i : c.indicators)
                include(extent, any, indicatorSquare(at(i)));
        }
    }
    // A text's size depends on fonts unknown here, so only a one-unit box at its position counts.
    for (const TextItem& t : document.textItems())
        include(extent, any, {t.x, t.y, t.x + 1, t.y + 1});
    for (const Indicator& i : document.unattachedIndicators())
        include(extent, any, indicatorSquare(at(i)));
    return extent;
}

}  // namespace kestrova::geometry
