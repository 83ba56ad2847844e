/*
 * Checks the geometry that layOutModel and layOutIndicatorsAround give to path models. A model
 * text is parsed and laid out, and boxesOf turns the points into the rectangles of the drawn
 * objects, so that overlaps and canvas margins can be tested with plain arithmetic. The
 * parameterized tests run on two models; the others cover a model without paths, one too big for
 * the canvas, and the placing of a single block's indicators. Constructs and blocks share their
 * index, and y grows downwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/model_layout.h"
#include "model/model_text.h"

namespace kestrova {
namespace {

// Seven constructs, 24 indicators and 12 paths. Image alone has no incoming path and Loyalty alone
// no outgoing one, so the model has one block on the left, one on the right and five mediators.
constexpr std::string_view kEcsi =
    "Image =~ IMAG1 + IMAG2 + IMAG3 + IMAG4 + IMAG5\n"
    "Expectation =~ CUEX1 + CUEX2 + CUEX3\n"
    "Quality =~ PERQ1 + PERQ2 + PERQ3 + PERQ4 + PERQ5 + PERQ6 + PERQ7\n"
    "Value =~ PERV1 + PERV2\n"
    "Satisfaction =~ CUSA1 + CUSA2 + CUSA3\n"
    "Complaints =~ CUSCO\n"
    "Loyalty =~ CUSL1 + CUSL2 + CUSL3\n"
    "Expectation ~ Image\n"
    "Quality ~ Expectation\n"
    "Value ~ Expectation + Quality\n"
    "Satisfaction ~ Image + Expectation + Quality + Value\n"
    "Complaints ~ Satisfaction\n"
    "Loyalty ~ Image + Satisfaction + Complaints\n";

// Twelve constructs: three exogenous, mediators in two layers, three outcomes, a formative
// block, long labels and long indicator names.
constexpr std::string_view kTwelve =
    "\"Brand reputation\" =~ rep_1 + rep_2 + rep_3 + rep_4\n"
    "Price =~ price_fairness + price_level\n"
    "Service <~ svc1 + svc2 + svc3 + svc4 + svc5 + svc6\n"
    "Trust =~ t1 + t2 + t3\n"
    "Quality =~ q1 + q2 + q3 + q4 + q5\n"
    "Value =~ v1 + v2\n"
    "Satisfaction =~ s1 + s2 + s3\n"
    "Commitment =~ c1 + c2 + c3 + c4\n"
    "\"Word of mouth\" =~ wom1 + wom2\n"
    "Loyalty =~ l1 + l2 + l3\n"
    "Complaints =~ complaint_count\n"
    "\"Share of wallet\" =~ sow\n"
    "Trust ~ \"Brand reputation\" + Service\n"
    "Quality ~ Service\n"
    "Value ~ Price + Quality\n"
    "Satisfaction ~ Trust + Quality + Value\n"
    "Commitment ~ Trust + Satisfaction\n"
    "\"Word of mouth\" ~ Satisfaction + Commitment\n"
    "Loyalty ~ Commitment + Satisfaction + \"Brand reputation\"\n"
    "Complaints ~ Satisfaction\n"
    "\"Share of wallet\" ~ Loyalty\n";

struct Box {
    double left, top, right, bottom;
    std::string what;
};

// The boxes of every drawn object: circles, squares, labels above circles, R-squared below
// them, names below squares (above them when the construct is steeply below); texts
// measured at 8 units a character and 16 a line.
std::vector<Box> boxesOf(const ModelSpec& model, const ModelLayout& layout)
{
    std::vector<Box> boxes;
    for (std::size_t b = 0; b < model.blocks.size(); ++b) {
        const BlockSpec& block = model.blocks[b];
        const double x = layout.constructs[b].x, y = layout.constructs[b].y;
        std::size_t lines = 1, widest = 0, start = 0;
        // Label lines are split at "\r\n"; the last one, which no break ends, is measured after
        // the loop. For "Overall\r\nloyalty" the break is found at 7, so widest is 7, start moves
        // to 9 and lines to 2. The rest is 16 - 9 = 7 characters, giving a box 56 wide and 32
        // high.
        for (std::size_t end; (end = block.label.find("\r\n", start)) != std::string::npos;
             start = end + 2, ++lines)
            widest = std::max(widest, end - start);
        widest = std::max(widest, block.label.size() - start);
        const double w = 8.0 * static_cast<double>(widest), h = 16.0 * static_cast<double>(lines);
        boxes.push_back({x - 25, y - 25, x + 25, y + 25, block.label + " circle"});
        boxes.push_back({x - w / 2, y - 25 - h, x + w / 2, y - 25, block.label + " label"});
        boxes.push_back({x - 44, y + 25, x + 44, y + 41, block.label + " R-squared"});  // "R² = 0.123"
        for (std::size_t i = 0; i < block.indicators.size(); ++i) {
            const double ix = layout.indicators[b][i].x, iy = layout.indicators[b][i].y;
            const double nw = 8.0 * static_cast<double>(block.indicators[i].size());
            boxes.push_back({ix - 12, iy - 12, ix + 13, iy + 13, block.indicators[i] + " square"});
            // The name goes above when the indicator stands higher than the circle and the link is
            // steeper than 2 in 3. For an indicator 100 units up, 140 aside gives 300 > 280 and a
            // name above, while 160 aside gives 300 < 320 and a name below. Either way the name
            // box touches the square's edge.
            const bool above = y > iy && 3 * (y - iy) > 2 * std::abs(x - ix);
            const double top = above ? iy - 28 : iy + 13;
            boxes.push_back(
                {ix - nw / 2, top, ix + nw / 2, top + 16, block.indicators[i] + " name"});
        }
    }
    return boxes;
}

// True when the segment from (X1, Y1) to (X2, Y2) meets the inside of B (sampled finely).
bool segmentMeets(double x1, double y1, double x2, double y2, const Box& b)
{
    // On a link 2000 units long the samples lie 2 units apart, against a circle box 50 units wide.
    // A link that only touches the edge does not count.
    for (int s = 0; s <= 1000; ++s) {
        const double t = s / 1000.0;
        const double x = x1 + t * (x2 - x1), y = y1 + t * (y2 - y1);
        if (x > b.left && x < b.right && y > b.top && y < b.bottom)
            return true;
    }
    return false;
}

// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a function
// that returns a model. After a parse error the test is marked failed and goes on with the model
// the parser gave.
ModelSpec parsed(std::string_view text)
{
    ParsedModel p = parseModelText(text);
    EXPECT_TRUE(p.errors.empty()) << formatTextErrors("m.txt", p.errors);
    return p.model;
}

class Layout : public ::testing::TestWithParam<std::string_view> {};

TEST_P(Layout, PlacesEveryObjectInsideTheCanvasWithoutOverlaps)
{
    const ModelSpec model = parsed(GetParam());
    const ModelLayout layout = layOutModel(model);
    // Fatal, since boxesOf indexes layout.constructs by block and would read past the end of a
    // shorter list.
    ASSERT_EQ(layout.constructs.size(), model.blocks.size());
    EXPECT_TRUE(layout.fits);

    const std::vector<Box> boxes = boxesOf(model, layout);
    for (const Box& b : boxes) {
        EXPECT_GE(b.left, 30) << b.what;
        EXPECT_GE(b.top, 30) << b.what;
        EXPECT_LE(b.right, 4900) << b.what;
        EXPECT_LE(b.bottom, 4900) << b.what;
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            // Boxes that merely share an edge do not overlap. This matters because a label ends at
            // y - 25, just where its circle begins, and a name meets its square the same way.
            const bool overlap =
                a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap) << a.what << " overlaps " << b.what;
        }
}

TEST_P(Layout, LinksPassNoConstructButTheirEnds)
{
    const ModelSpec model = parsed(GetParam());
    const ModelLayout layout = layOutModel(model);
    for (const PathSpec& p : model.paths) {
        const LayoutPoint a = layout.constructs[static_cast<std::size_t>(p.from)];
        const LayoutPoint b = layout.constructs[static_cast<std::size_t>(p.to)];
        for (std::size_t c = 0; c < model.blocks.size(); ++c) {
            if (static_cast<int>(c) == p.from || static_cast<int>(c) == p.to)
                continue;
            const LayoutPoint o = layout.constructs[c];
            const Box circle{o.x - 25.0, o.y - 25.0, o.x + 25.0, o.y + 25.0, ""};
            EXPECT_FALSE(segmentMeets(a.x, a.y, b.x, b.y, circle))
                << model.blocks[static_cast<std::size_t>(p.from)].label << " -> "
                << model.blocks[static_cast<std::size_t>(p.to)].label << " crosses "
                << model.blocks[c].label;
        }
    }
}

TEST_P(Layout, ColumnsFollowThePathsAndIndicatorsStandOutsideEvenlySpaced)
{
    const ModelSpec model = parsed(GetParam());
    const ModelLayout layout = layOutModel(model);
    // Filled from the paths before any block is judged, because a role depends on all paths: no
    // incoming one makes a construct exogenous, no outgoing one an outcome, both kinds a mediator.
    std::vector<bool> hasIn(model.blocks.size()), hasOut(model.blocks.size());
    for (const PathSpec& p : model.paths) {
        // Strictly smaller, so a source may not share a column with its target; only models
        // without cycles can satisfy this.
        EXPECT_LT(layout.constructs[static_cast<std::size_t>(p.from)].x,
                  layout.constructs[static_cast<std::size_t>(p.to)].x);
        hasOut[static_cast<std::size_t>(p.from)] = true;
        hasIn[static_cast<std::size_t>(p.to)] = true;
    }
    for (std::size_t b = 0; b < model.blocks.size(); ++b) {
        const LayoutPoint c = layout.constructs[b];
        const std::vector<LayoutPoint>& ind = layout.indicators[b];
        for (const LayoutPoint& i : ind) {
            if (!hasIn[b])
                EXPECT_LT(i.x, c.x) << model.blocks[b].label << ": exogenous, indicators left";
            else if (!hasOut[b])
                EXPECT_GT(i.x, c.x) << model.blocks[b].label << ": outcome, indicators right";
            else
                EXPECT_NE(i.y, c.y) << model.blocks[b].label << ": indicators above or below";
        }
        // Each gap is compared with the first one and may differ by 1, which leaves room for
        // rounding. Blocks of one or two indicators have no second gap, so the loop does not run
        // and ind[1] is not touched.
        for (std::size_t i = 2; i < ind.size(); ++i) {
            EXPECT_NEAR(ind[i].x - ind[i - 1].x, ind[1].x - ind[0].x, 1) << model.blocks[b].label;
            EXPECT_NEAR(ind[i].y - ind[i - 1].y, ind[1].y - ind[0].y, 1) << model.blocks[b].label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, Layout, ::testing::Values(kEcsi, kTwelve),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             // The name goes by position in Values, so the order of the models
                             // there matters. A third model needs a name of its own here, as
                             // GoogleTest does not accept duplicate parameter names.
                             return std::string(info.index == 0 ? "Ecsi" : "TwelveConstructs");
                         });

TEST(Layout, AModelWithoutPathsStacksItsBlocksInOneColumn)
{
    const ModelSpec model = parsed("A =~ a1 + a2\nB =~ b1\nC <~ c1 + c2 + c3\n");
    const ModelLayout layout = layOutModel(model);
    EXPECT_EQ(layout.constructs[0].x, layout.constructs[1].x);
    EXPECT_EQ(layout.constructs[1].x, layout.constructs[2].x);
    EXPECT_TRUE(layout.fits);
}

TEST(Layout, AModelTooLargeForTheCanvasIsPushedInsideAndSaysSo)
{
    std::string text;
    // A chain of 40 constructs with ten indicators each. Each path asks for one more column to the
    // right, and 40 columns between 30 and 4900 would stand only about 4870 / 39 = 125 units
    // apart. For i = 1 the text is "C1 =~ i1_0 + i1_1 ..." and then "C1 ~ C0"; the construct
    // number keeps indicator names unique across blocks.
    for (int i = 0; i < 40; ++i) {
        text += "C" + std::to_string(i) + " =~ ";
        for (int j = 0; j < 10; ++j)
            text += (j ? " + i" : "i") + std::to_string(i) + "_" + std::to_string(j);
        text += "\n";
        if (i > 0)
            text += "C" + std::to_string(i) + " ~ C" + std::to_string(i - 1) + "\n";
    }
    const ModelSpec model = parsed(text);
    const ModelLayout layout = layOutModel(model);
    EXPECT_FALSE(layout.fits);
    for (const LayoutPoint& p : layout.constructs) {
        EXPECT_GE(p.x, 30);
        EXPECT_LE(p.x, 4900);
    }
}

// Which side of the construct at (X, Y) POINTS lie on: "below" and "above" for a row (one y,
// evenly spaced and centred on X), "left" and "right" for a stack (one x, centred on Y).
std::string sideOf(const std::vector<LayoutPoint>& points, int x, int y)
{
    if (points.empty())
        return "none";
    const bool row = std::all_of(points.begin(), points.end(),
                                 [&](LayoutPoint p) { return p.y == points.front().y; });
    const bool stack = std::all_of(points.begin(), points.end(),
                                   [&](LayoutPoint p) { return p.x == points.front().x; });
    const LayoutPoint first = points.front(), last = points.back();
    // The points are centred when first and last lie equally far from X: 880 and 1120 around 1000
    // give 2000 - 2000 = 0. A single point counts as both row and stack. One standing to the left
    // at 800 gives 1600 - 2000 = -400 here and so falls through to the stack test.
    if (row && std::abs(first.x + last.x - 2 * x) <= 1)
        return first.y > y ? "below" : "above";
    if (stack && std::abs(first.y + last.y - 2 * y) <= 1)
        return first.x < x ? "left" : "right";
    return "scattered";
}

TEST(IndicatorsAround, GoToTheSideThePathsLeaveFree)
{
    const std::vector<std::string> three{"CUSA1", "CUSA2", "CUSA3"};
    const std::vector<std::string> one{"CUSA1"};
    // Each row gives the construct's point, the far ends of its links, the indicator names and the
    // expected side. names is a reference, so the two vectors above must outlive the table.
    const struct {
        LayoutPoint at;
        std::vector<LayoutPoint> away;
        const std::vector<std::string>& names;
        const char* side;
    } cases[] = {
        {{1000, 1000}, {}, three, "below"},
        {{1000, 1000}, {{1600, 1000}}, three, "left"},
        {{1000, 1000}, {{400, 1000}}, three, "right"},
        {{1000, 1000}, {{400, 1000}, {1600, 1000}}, three, "below"},
        {{1000, 1000}, {{1000, 1600}}, three, "above"},
        {{1000, 1000}, {{400, 1000}, {1600, 1000}, {1000, 1600}}, three, "above"},
        {{1000, 1000}, {{1600, 1400}, {1600, 600}}, three, "left"},
        {{1000, 1000}, {{1000, 1000}}, three, "below"},  // one on top of it points nowhere
        // Left would leave the canvas: the row below is next best.
        {{100, 1000}, {{600, 1000}}, one, "below"},
        // Below too, at the bottom edge: above.
        {{100, 4850}, {{600, 4850}}, one, "above"},
        // No other side fits a row of three beside the left edge: toward the path.
        {{60, 1000}, {{600, 1000}}, three, "right"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sideOf(layOutIndicatorsAround(c.at, "Satisfaction", c.names, c.away), c.at.x,
                         c.at.y),
                  c.side)
            << "construct at " << c.at.x << ", " << c.at.y << " with " << c.away.size()
            << " away";
}

TEST(IndicatorsAround, StandFarEnoughApartForTheValuesOnTheirLinks)
{
    // The loading over the weight at a link's middle, "0.771" over "(0.521)": at most 56
    // units wide and 32 high; the middles of neighbouring links stand half the indicators'
    // spacing apart, so the spacing must be at least twice that, plus a gap.
    const std::vector<std::string> five{"IMAG1", "IMAG2", "IMAG3", "IMAG4", "IMAG5"};
    const std::vector<LayoutPoint> row = layOutIndicatorsAround({1000, 1000}, "Image", five, {});
    const std::vector<LayoutPoint> stack =
        layOutIndicatorsAround({1000, 1000}, "Image", five, {{1600, 1000}});
    ASSERT_EQ(row.size(), 5u);
    ASSERT_EQ(stack.size(), 5u);
    for (std::size_t i = 1; i < 5; ++i) {
        // At 116 units the link middles are 58 apart, so two values 56 wide keep 2 units between
        // them. In the stack, 68 units put the middles 34 apart for values 32 high.
        EXPECT_GE(row[i].x - row[i - 1].x, 2 * 56 + 4) << i;
        EXPECT_GE(stack[i].y - stack[i - 1].y, 2 * 32 + 4) << i;
    }
    // The values at the middles stay clear of the circle (radius 25) and the R-squared
    // below it ("R² = 0.123", 88 wide and 16 high), which the stack's outer values come
    // level with.
    EXPECT_GE(row.front().y - 1000, 2 * (25 + 16 + 16));
    // The middle of a link lies halfway to the indicator, hence the factor 2. At 144 units the
    // middle is 72 left of the centre: half the R-squared width (44) plus half a value (28).
    EXPECT_GE(1000 - stack.front().x, 2 * (88 / 2 + 56 / 2));
    // Long names widen a row.
    const std::vector<LayoutPoint> wide = layOutIndicatorsAround(
        {1000, 1000}, "Image", {"price_fairness_index", "price_level_index"}, {});
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_GE(wide[1].x - wide[0].x, 20 * 8);
    EXPECT_TRUE(layOutIndicatorsAround({1000, 1000}, "Image", {}, {}).empty());
}

}  // namespace
}  // namespace kestrova
