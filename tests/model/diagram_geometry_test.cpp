/*
 * Pins the arithmetic that places, hits, moves and scales diagram shapes, against coordinates
 * written out as numbers or recomputed from the plain formula. Tests that need objects build a
 * small Document of their own through constructAt and indicatorAt, so no state passes from one
 * test to the next. Drag tests take two steps: movedPositions collects the positions the selection
 * carries, then limitOffset cuts the offset to what they can all take. Coordinates are integers
 * with y growing downward, so truncation and excluded edges decide many expected values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/diagram_geometry.h"
#include "model/document.h"

namespace kestrova::geometry {
namespace {

// The prototype ends with this call, so tests keep the returned pointer, which is the document's
// own object. kKeepPosition matters because the expected numbers depend on exact coordinates.
Construct* constructAt(Document& doc, int x, int y)
{
    Construct prototype;
    prototype.x = x;
    prototype.y = y;
    return doc.addConstruct(&prototype, kKeepPosition);
}

// C may be null, which gives an indicator attached to no construct.
Indicator* indicatorAt(Document& doc, Construct* c, int x, int y)
{
    Indicator prototype;
    prototype.x = x;
    prototype.y = y;
    return doc.addIndicator(c, &prototype, kKeepPosition);
}

// The point at D from P toward Q, worked out here from the plain formula.
Point expectedToward(double px, double py, double qx, double qy, double d)
{
    // P and Q must differ, since the length is a divisor.
    const double len = std::hypot(qx - px, qy - py);
    return {static_cast<int>(px + (qx - px) * d / len), static_cast<int>(py + (qy - py) * d / len)};
}

TEST(DiagramGeometry, PointsTowardAnotherAreTruncated)
{
    // The length is 500, so 25 units are a twentieth of the way: 300 / 20 = 15 and 400 / 20 = 20.
    // In the next case Q is just 5 away, and the point runs on past it to (25, 30).
    EXPECT_EQ(pointToward({0, 0}, {300, 400}, 25), (Point{15, 20}));
    EXPECT_EQ(pointToward({10, 10}, {13, 14}, 25), expectedToward(10, 10, 13, 14, 25));
    EXPECT_EQ(pointToward({10, 10}, {-20, -30}, 7), expectedToward(10, 10, -20, -30, 7));
    // Truncation goes toward zero: 25 * 2 / sqrt(5) = 22.36, 25 / sqrt(5) = 11.18.
    EXPECT_EQ(pointToward({0, 0}, {-2, -1}, 25), (Point{-22, -11}));
}

TEST(DiagramGeometry, AxisParallelPointsStayOnTheAxis)
{
    EXPECT_EQ(pointToward({100, 100}, {100, 50}, 25), (Point{100, 75}));
    EXPECT_EQ(pointToward({100, 100}, {400, 100}, 25), (Point{125, 100}));
    EXPECT_EQ(pointToward({100, 100}, {-400, 100}, 25), (Point{75, 100}));
}

TEST(DiagramGeometry, ConstructLinkRunsBetweenTheCirclesWithAnArrowAtTheTarget)
{
    // The ends stand 25 from each centre. The head is 12 long and 12 wide: its base lies at 200 -
    // 37 = 163, with a corner 6 above and 6 below the line.
    const Arrow h = constructLink({100, 100}, {200, 100});
    EXPECT_EQ(h.from, (Point{125, 100}));
    EXPECT_EQ(h.to, (Point{175, 100}));
    EXPECT_EQ(h.tip, h.to);
    EXPECT_EQ(h.left, (Point{163, 94}));
    EXPECT_EQ(h.right, (Point{163, 106}));

    const Arrow d = constructLink({0, 0}, {300, 400});
    EXPECT_EQ(d.from, (Point{15, 20}));
    EXPECT_EQ(d.to, (Point{285, 380}));
    // Base 37 from the target toward the source, 6 to either side across the line.
    const double bx = 300 - 300 * 37.0 / 500, by = 400 - 400 * 37.0 / 500;
    // The line's direction turned by a right angle and scaled to 6 gives (4.8, -3.6). From the
    // base (277.8, 370.4) the corners truncate to (282, 366) and (273, 374).
    const double ox = 400 * 6.0 / 500, oy = -300 * 6.0 / 500;
    const Point a{static_cast<int>(bx + ox), static_cast<int>(by + oy)};
    const Point b{static_cast<int>(bx - ox), static_cast<int>(by - oy)};
    // Either order passes: on a slanted line the test fixes the head's shape but not which corner
    // is called left.
    EXPECT_TRUE((d.left == a && d.right == b) || (d.left == b && d.right == a));
}

TEST(DiagramGeometry, IndicatorArrowsPointOutwardForReflectiveAndInwardForFormative)
{
    // The far end stops at the square's edge, 200 - 12 = 188, and the head's base is 12 further
    // back at 176.
    const Arrow out = indicatorLink({100, 100}, {100, 200}, false);
    EXPECT_EQ(out.from, (Point{100, 125}));
    EXPECT_EQ(out.to, (Point{100, 188}));
    EXPECT_EQ(out.tip, out.to);
    EXPECT_EQ(out.left.y, 176);
    EXPECT_EQ(out.right.y, 176);
    EXPECT_EQ(std::abs(out.left.x - out.right.x), 12);

    // With true the head sits at the construct's end, so its base is 125 + 12 = 137.
    const Arrow in = indicatorLink({100, 100}, {100, 200}, true);
    EXPECT_EQ(in.tip, in.from);
    EXPECT_EQ(in.left.y, 137);
    EXPECT_EQ(in.right.y, 137);

    // A diagonal link leaves the square where the line crosses its edge (half-size 12).
    const Arrow diag = indicatorLink({0, 0}, {100, 50}, false);
    // The run of 100 exceeds the rise of 50, so the line meets a vertical edge of the square: 12
    // across and 6 up from the centre, giving 100 - 12 = 88 and 50 - 6 = 44.
    EXPECT_EQ(diag.to, expectedToward(100, 50, 0, 0, 12 * std::hypot(100.0, 50.0) / 100));
    EXPECT_EQ(diag.to, (Point{88, 44}));
}

TEST(DiagramGeometry, NamesGoAboveTheSquareWhenTheLinkComesSteeplyFromBelow)
{
    struct Case {
        Point construct;
        bool above;
    };
    // A construct at y 700 is below this indicator. A rise of 183 over a run of 115 is steep
    // enough; 20 over 30 is the tie, 60 = 60, and must give false.
    const Point indicator{500, 500};
    for (const Case& c : {
             Case{{500, 700}, true},    // straight below
             Case{{615, 683}, true},    // steeply below, to the right
             Case{{385, 683}, true},    // and to the left
             Case{{530, 520}, false},   // 3 rise = 2 run: the line clears the name
             Case{{700, 600}, false},   // shallow, from the side
             Case{{300, 500}, false},   // level
             Case{{500, 300}, false},   // above: the name below is clear of the link
         }) {
        EXPECT_EQ(nameAbove(c.construct, indicator), c.above)
            << c.construct.x << "," << c.construct.y;
    }
}

TEST(DiagramGeometry, LinesAreHitWithinThreeUnits)
{
    struct Case {
        Point a, b, p;
        bool hit;
    };
    // The distance is taken along y at the point's x, not across the line: (50, 54) is about 2.8
    // from the diagonal but 4 above or below it, so it misses. On the steep line, x = 1 gives y =
    // 33.3, so 36 hits and 37 does not. A vertical line is measured along x instead. The tolerance
    // does not extend past the ends, as (101, 100) shows.
    const Case cases[] = {
        {{0, 100}, {100, 100}, {50, 103}, true},  {{0, 100}, {100, 100}, {50, 104}, false},
        {{0, 100}, {100, 100}, {50, 97}, true},   {{0, 100}, {100, 100}, {101, 100}, false},
        {{100, 0}, {0, 100}, {50, 52}, true},     {{100, 0}, {0, 100}, {50, 54}, false},
        {{100, 0}, {100, 90}, {103, 45}, true},   {{100, 0}, {100, 90}, {96, 45}, false},
        {{100, 0}, {100, 90}, {100, 91}, false},  {{0, 0}, {3, 100}, {1, 36}, true},
        {{0, 0}, {3, 100}, {1, 37}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onLine(c.a, c.b, c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST(DiagramGeometry, MidpointIsHalfTheDifferenceFromTheSmallerCoordinate)
{
    EXPECT_EQ(midpoint({100, 300}, {201, 100}), (Point{150, 200}));
    EXPECT_EQ(midpoint({201, 101}, {100, 300}), (Point{150, 200}));
}

TEST(DiagramGeometry, ShapesHaveTheirRightAndBottomEdgesOutside)
{
    EXPECT_EQ(constructBox({100, 100}), (Rect{75, 75, 125, 125}));
    // The square is 25 units wide, 88 to 112 around the centre, because 113 is already outside.
    EXPECT_EQ(indicatorSquare({100, 100}), (Rect{88, 88, 113, 113}));
    EXPECT_TRUE(constructBox({100, 100}).contains({75, 75}));
    EXPECT_FALSE(constructBox({100, 100}).contains({125, 100}));
    EXPECT_FALSE(constructBox({100, 100}).contains({100, 125}));
}

TEST(DiagramGeometry, ConstructsAreCreatedBelow4900)
{
    EXPECT_TRUE(constructAllowedAt({4899, 100}));
    EXPECT_FALSE(constructAllowedAt({4900, 100}));
    EXPECT_FALSE(constructAllowedAt({100, 4900}));
}

TEST(DiagramGeometry, DraggingStopsAt30And4900)
{
    Document doc;
    Construct* c = constructAt(doc, 40, 300);
    doc.select(SelectionEntry::forConstruct(*c));
    const std::vector<Point> moved = movedPositions(doc);
    // 40 - 15 = 25 would pass the lower limit of 30, so the offset shrinks to -10. Likewise 4900 -
    // 300 leaves 4600 downward.
    EXPECT_EQ(limitOffset(moved, {-15, 0}), (Point{-10, 0}));
    EXPECT_TRUE(movesObjects(limitOffset(moved, {-15, 0})));
    EXPECT_EQ(limitOffset(moved, {0, 5000}), (Point{0, 4600}));
    EXPECT_EQ(limitOffset(moved, {20, -20}), (Point{20, -20}));
}

TEST(DiagramGeometry, TheMostConstrainedObjectLimitsTheWholeSelection)
{
    Document doc;
    Construct* a = constructAt(doc, 40, 300);
    Construct* b = constructAt(doc, 4890, 300);
    TextItem prototype;
    prototype.x = 500;
    prototype.y = 35;
    TextItem* t = doc.addTextItem(&prototype, kKeepPosition);
    doc.select(SelectionEntry::forConstruct(*a));
    doc.select(SelectionEntry::forConstruct(*b));
    doc.select(SelectionEntry::forTextItem(*t));
    const std::vector<Point> moved = movedPositions(doc);
    // One offset serves all three objects, which keeps their spacing. Each axis is limited
    // separately: A allows 10 to the left, the text allows 5 upward, and B allows 10 to the right.
    EXPECT_EQ(limitOffset(moved, {-15, -15}), (Point{-10, -5}));
    EXPECT_EQ(limitOffset(moved, {15, 15}), (Point{10, 15}));
}

TEST(DiagramGeometry, ACollapsedConstructCarriesItsIndicators)
{
    Document doc;
    Construct* c = constructAt(doc, 300, 300);
    indicatorAt(doc, c, 300, 40);
    doc.select(SelectionEntry::forConstruct(*c));
    // While its indicators are shown, the construct moves alone, so the indicator at y 40 sets no
    // limit.
    EXPECT_EQ(limitOffset(movedPositions(doc), {0, -50}), (Point{0, -50}));
    doc.toggleShowIndicators(*c);
    doc.select(SelectionEntry::forConstruct(*c));
    // Hidden indicators travel with the construct, and this one can rise just 40 - 30 = 10.
    EXPECT_EQ(limitOffset(movedPositions(doc), {0, -50}), (Point{0, -10}));
}

TEST(DiagramGeometry, SmallDragsMoveNothing)
{
    EXPECT_FALSE(movesObjects({4, -4}));
    EXPECT_TRUE(movesObjects({5, 0}));
    EXPECT_TRUE(movesObjects({0, -5}));
}

TEST(DiagramGeometry, HitTestingFollowsTheListsInOrder)
{
    Document doc;
    Construct* a = constructAt(doc, 100, 100);
    Construct* b = constructAt(doc, 300, 100);
    doc.addLink(*a, *b);
    Indicator* i = indicatorAt(doc, a, 100, 300);
    TextItem* t = doc.addTextItem();  // at 250, 250
    Indicator* loose = indicatorAt(doc, nullptr, 600, 600);
    // The caller supplies the text's box, so a fixed 80 by 15 rectangle keeps the test independent
    // of fonts.
    const TextBox box = [](const TextItem& item) {
        return Rect{item.x - 40, item.y, item.x + 40, item.y + 15};
    };

    const auto kindAt = [&](Point p) {
        // Zero stands for no hit; the kinds expected below are all nonzero.
        const auto hit = hitTest(doc, p, box);
        return hit ? static_cast<int>(hit->kind) : 0;
    };
    // A link is hit near its middle, but inside the target's box the target wins.
    EXPECT_EQ(kindAt({200, 102}), 3);
    EXPECT_EQ(kindAt({280, 100}), 1);
    EXPECT_EQ(hitTest(doc, {280, 100}, box)->construct(), b);
    EXPECT_EQ(kindAt({200, 105}), 0);
    EXPECT_EQ(kindAt({100, 300}), 4);
    EXPECT_EQ(hitTest(doc, {100, 300}, box)->indicator(), i);
    EXPECT_EQ(kindAt({101, 200}), 5);
    EXPECT_EQ(kindAt({250, 255}), 6);
    EXPECT_EQ(hitTest(doc, {250, 255}, box)->textItem(), t);
    EXPECT_EQ(kindAt({605, 605}), 2);
    EXPECT_EQ(hitTest(doc, {605, 605}, box)->indicator(), loose);
    // The loose square spans 588 up to but not including 613, so this point is just outside.
    EXPECT_EQ(kindAt({613, 600}), 0);

    // Hidden indicators are not hit.
    doc.toggleShowIndicators(*a);
    EXPECT_EQ(kindAt({100, 300}), 0);
    // The line to a hidden indicator stops being hit along with its square.
    EXPECT_EQ(kindAt({101, 200}), 0);
}

TEST(DiagramGeometry, NoSecondLinkInEitherDirection)
{
    Document doc;
    Construct* a = constructAt(doc, 100, 100);
    Construct* b = constructAt(doc, 300, 100);
    Construct* c = constructAt(doc, 500, 100);
    EXPECT_TRUE(linkAllowed(doc, *a, *b));
    doc.addLink(*a, *b);
    EXPECT_FALSE(linkAllowed(doc, *a, *b));
    EXPECT_FALSE(linkAllowed(doc, *b, *a));
    EXPECT_FALSE(linkAllowed(doc, *a, *a));
    // B already has an incoming link, but the rule is about the pair, so another source may still
    // link to it.
    EXPECT_TRUE(linkAllowed(doc, *c, *b));
}

TEST(DiagramGeometry, ScrollingStopsAtTheEdges)
{
    // A page is 100, so 5050 is cut to the maximum and reported. Passing the lower end, 5 - 10, is
    // cut to 0 without being reported.
    EXPECT_EQ(scrollBy(4950, kScrollPage).position, kMaxScroll);
    EXPECT_TRUE(scrollBy(4950, kScrollPage).outOfRange);
    EXPECT_EQ(scrollBy(4989, kScrollLine).position, 4999);
    EXPECT_FALSE(scrollBy(4989, kScrollLine).outOfRange);
    EXPECT_EQ(scrollBy(5, -kScrollLine).position, 0);
    EXPECT_FALSE(scrollBy(5, -kScrollLine).outOfRange);
    EXPECT_EQ(scrollBy(200, -kScrollPage).position, 100);
    // End goes straight to the last position, which is not out of range.
    EXPECT_EQ(scrollBy(kMaxScroll, 0).position, 4999);
    EXPECT_FALSE(scrollBy(kMaxScroll, 0).outOfRange);
}

TEST(DiagramGeometry, ZoomStepsAndLimits)
{
    EXPECT_DOUBLE_EQ(zoomIn(1.0), 1.1);
    EXPECT_DOUBLE_EQ(zoomIn(4.95), 5.0);
    EXPECT_DOUBLE_EQ(zoomOut(1.0), 0.9);
    EXPECT_DOUBLE_EQ(zoomOut(0.15), 0.1);
    // A rectangle a quarter of the window zooms by 4, held at 3.0.
    EXPECT_DOUBLE_EQ(zoomToRectangle(1.0, 800, 600, 400, 300), 2.0);
    // The ratios are 8 and 2, and the smaller one wins so that the whole rectangle stays in view.
    EXPECT_DOUBLE_EQ(zoomToRectangle(1.0, 800, 600, 100, 300), 2.0);
    EXPECT_DOUBLE_EQ(zoomToRectangle(1.0, 800, 600, 200, 150), 3.0);
    // An empty width leaves the zoom as it was, since there is no ratio to take.
    EXPECT_DOUBLE_EQ(zoomToRectangle(1.2, 800, 600, 0, 150), 1.2);
    EXPECT_DOUBLE_EQ(zoomToRectangle(0.2, 100, 100, 4000, 4000), 0.1);
    // Fitting: the smaller ratio, held between 0.1 and 20.
    EXPECT_DOUBLE_EQ(fitZoom(800, 600, 1.0, 400, 600), 1.0);
    // The third argument scales the extent first: 0.96 * 1000 = 960, so the ratios are 0.83 and
    // 1.25 and the width decides.
    EXPECT_DOUBLE_EQ(fitZoom(800, 600, 0.96, 1000, 500), 800 / 960.0);
    EXPECT_DOUBLE_EQ(fitZoom(800, 600, 1.0, 20, 20), 20.0);
    EXPECT_DOUBLE_EQ(fitZoom(80, 60, 1.0, 5000, 5000), 0.1);
}

TEST(DiagramGeometry, ReflectiveBlocksShowLoadingsAboveAndFormativeWeights)
{
    Indicator i;
    i.values[kIndicatorWeight] = 0.25;
    i.values[kIndicatorLoading] = -0.8125;
    i.valueFlags[kIndicatorWeight] = kValuePresent | kValueDisplayed;
    i.valueFlags[kIndicatorLoading] = kValuePresent | kValueDisplayed;
    // -0.8125 is exact in binary, so this is a true tie at three decimals, and it goes to the even
    // digit 2.
    EXPECT_EQ(indicatorValueTexts(i, false).upper, "-0.812");
    EXPECT_EQ(indicatorValueTexts(i, false).lower, "(0.250)");
    EXPECT_EQ(indicatorValueTexts(i, true).upper, "0.250");
    EXPECT_EQ(indicatorValueTexts(i, true).lower, "(-0.812)");

    // The loading needs both bits of its own flag; the weight's flag decides the rest.
    i.valueFlags[kIndicatorLoading] = kValuePresent;
    EXPECT_EQ(indicatorValueTexts(i, false).upper, "");
    EXPECT_EQ(indicatorValueTexts(i, false).lower, "(0.250)");
    EXPECT_EQ(indicatorValueTexts(i, true).lower, "");
    i.valueFlags[kIndicatorLoading] = kValuePresent | kValueDisplayed;
    // Without its present bit the weight suppresses both texts, even though the loading has both
    // of its bits.
    i.valueFlags[kIndicatorWeight] = kValueDisplayed;
    EXPECT_EQ(indicatorValueTexts(i, false).upper, "");
    EXPECT_EQ(indicatorValueTexts(i, false).lower, "");
}

TEST(DiagramGeometry, ExtentCoversTheShapes)
{
    Document doc;
    EXPECT_EQ(shapeExtent(doc), Rect{});
    Construct* c = constructAt(doc, 100, 200);
    indicatorAt(doc, c, 400, 50);
    // The construct's box gives the left and bottom edges, 75 and 225; the indicator's square
    // gives the top and right, 38 and 413.
    EXPECT_EQ(shapeExtent(doc), (Rect{75, 38, 413, 225}));
}

}  // namespace
}  // namespace kestrova::geometry
