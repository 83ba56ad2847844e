#include "model/model_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "model/diagram_geometry.h"
#include "model/model_text.h"

namespace kestrova {

namespace {

// Geometry of the drawn objects (logical units at zoom 1).
constexpr int kRadius = 25;           // construct circle
constexpr int kSquareLow = 12;        // indicator square: x - 12 .. x + 13
constexpr int kSquareHigh = 13;
constexpr int kValueWidth = 88;       // an R-squared below a circle: "R² = 0.123"
// The loading and weight at the middle of an indicator's link, "0.771" over "(0.521)":
// neighbouring links' values stand half the indicators' spacing apart.
constexpr int kLinkValueWidth = 56;
constexpr int kLinkValueHeight = 2 * kLayoutLineHeight;
constexpr int kStackSpacing = 2 * (kLinkValueHeight + 8);  // indicators above one another
constexpr int kRowGap = 12;           // between the names of indicators side by side
constexpr int kMinRowSpacing = 2 * (kLinkValueWidth + 4);  // indicators side by side
constexpr int kColumnGap = 150;       // between the objects of neighbouring columns
constexpr int kClearance = 8;         // kept free around every object
constexpr int kMargin = 60;           // from the canvas edge to the first object
constexpr int kStep = 10;             // vertical positions tried
constexpr int kSteps = 300;           // positions tried on either side of the target
constexpr double kOverlap = 1e9;      // cost of one overlap
constexpr int kCorridor = 120;        // kept free around a link that will pass a column
constexpr int kSweeps = 4;            // placements again once all are placed

enum class Side { Left, Right, Up, Down };

struct Rect {
    double left, top, right, bottom;
};

bool overlaps(const Rect& a, const Rect& b)
{
    return a.left < b.right + kClearance && b.left < a.right + kClearance &&
           a.top < b.bottom + kClearance && b.top < a.bottom + kClearance;
}

// The smallest rectangle holding every rectangle of RECTS (which holds at least one).
Rect bounds(const std::vector<Rect>& rects)
{
    Rect out = rects.front();
    for (const Rect& r : rects) {
        out.left = std::min(out.left, r.left);
        out.top = std::min(out.top, r.top);
        out.right = std::max(out.right, r.right);
        out.bottom = std::max(out.bottom, r.bottom);
    }
    return out;
}

// True when the segment from (X1, Y1) to (X2, Y2) passes through R widened by the clearance.
bool crosses(double x1, double y1, double x2, double y2, const Rect& r)
{
    const double left = r.left - kClearance, right = r.right + kClearance;
    const double top = r.top - kClearance, bottom = r.bottom + kClearance;
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
    }
    return true;
}

// Width and height of TEXT, whose lines are separated by CR LF.
std::pair<int, int> textSize(std::string_view text)
{
    int lines = 0;
    std::size_t widest = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        widest = std::max(widest, line.size());
        ++lines;
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }
    return {static_cast<int>(widest) * kLayoutCharWidth, lines * kLayoutLineHeight};
}

// One construct being placed: its column, side and the offsets of its indicators.
struct Node {
    int depth = 0;
    bool hasIn = false;
    bool hasOut = false;
    int labelWidth = 0;
    int labelHeight = 0;
    int nameWidth = 0;   // widest indicator name
    std::vector<int> nameWidths;
    int leftExtent = 0;  // from the centre to the leftmost object
    int rightExtent = 0;
    double x = 0.0;
    double y = 0.0;
    Side side = Side::Down;
    bool placed = false;
};

// Distance from a construct to indicators at its side (left or right): the values at the
// links' middles stay clear of the circle, and of the label above it and the R-squared
// below it, which the outer links' values come level with.
int sideDistance(const Node& n)
{
    return std::max({2 * (std::max(kValueWidth, n.labelWidth) / 2 + kLinkValueWidth / 2 + kClearance),
                     kRadius + 30 + n.nameWidth / 2,
                     n.labelWidth / 2 + n.nameWidth / 2 + 16});
}

// Distance from a construct to indicators above (or below) it: the values at the links'
// middles stay clear of the label above the circle (or the R-squared below it).
int rowDistance(const Node& n, Side side)
{
    const int clearOfValues = 2 * (kRadius + n.labelHeight + kLinkValueHeight / 2 + kClearance);
    if (side == Side::Up)
        return std::max(
            clearOfValues, kRadius + n.labelHeight + kSquareHigh + kLayoutLineHeight + 2 * kClearance);
    return std::max(clearOfValues, kRadius + kLayoutLineHeight + kSquareLow + 2 * kClearance);
}

int rowSpacing(const Node& n)
{
    return std::max(kMinRowSpacing, n.nameWidth + kRowGap);
}

// Offsets of indicator I of the N of node NODE placed at SIDE.
LayoutPoint indicatorOffset(const Node& node, Side side, std::size_t i, std::size_t n)
{
    const double centred = static_cast<double>(i) - static_cast<double>(n - 1) / 2.0;
    switch (side) {
    case Side::Left:
        return {-sideDistance(node), static_cast<int>(std::lround(centred * kStackSpacing))};
    case Side::Right:
        return {sideDistance(node), static_cast<int>(std::lround(centred * kStackSpacing))};
    case Side::Up:
        return {
            static_cast<int>(std::lround(centred * rowSpacing(node))), -rowDistance(node, side)};
    case Side::Down:
        return {static_cast<int>(std::lround(centred * rowSpacing(node))), rowDistance(node, side)};
    }
    return {};
}

// The rectangles a construct at (X, Y) occupies with its label and value.
void constructRects(const Node& n, double x, double y, std::vector<Rect>& out)
{
    out.push_back({x - kRadius, y - kRadius, x + kRadius, y + kRadius});
    out.push_back({x - n.labelWidth / 2.0, y - kRadius - n.labelHeight, x + n.labelWidth / 2.0,
                   y - kRadius});
    out.push_back({x - kValueWidth / 2.0, y + kRadius, x + kValueWidth / 2.0,
                   y + kRadius + kLayoutLineHeight});
}

// The rectangles an indicator at (X, Y) with a name WIDTH wide occupies; its construct is
// at (X - DX, Y - DY).
void indicatorRects(double x, double y, double dx, double dy, int width, std::vector<Rect>& out)
{
    out.push_back({x - kSquareLow, y - kSquareLow, x + kSquareHigh, y + kSquareHigh});
    const geometry::Point offset{static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy))};
    const double top = geometry::nameAbove({0, 0}, offset) ? y - kSquareLow - kLayoutLineHeight
                                                           : y + kSquareHigh;
    out.push_back({x - width / 2.0, top, x + width / 2.0, top + kLayoutLineHeight});
}

struct Link {
    int from, to;
};

class Layout {
public:
    explicit Layout(const ModelSpec& model)
        : model_(model),
          nodes_(model.blocks.size()),
          placedRects_(model.blocks.size()),
          placedIndicatorRects_(model.blocks.size()),
          placedBounds_(model.blocks.size())
    {
    }

    ModelLayout run()
    {
        measure();
        assignDepths();
        assignColumns();
        const std::vector<std::size_t> order = placementOrder();
        for (std::size_t i : order)
            place(i);
        // A diagram larger than the canvas overlaps once pushed inside: refining it is wasted.
        if (!fitsCanvas())
            return result();
        // Placed again from scratch, each construct aiming at all its neighbours, those not
        // yet placed where the first placement put them: constructs of the first columns
        // then follow the constructs they lead to.
        for (std::size_t i : order)
            unplace(i);
        aimAtAllNeighbours_ = true;
        for (std::size_t i : order)
            place(i);
        aimAtAllNeighbours_ = false;
        // With every construct placed, constructs of a column change places where that
        // shortens their links, and each one is placed again among all its neighbours.
        for (int sweep = 0; sweep < kSweeps; ++sweep) {
            for (std::size_t i = 0; i < nodes_.size(); ++i)
                for (std::size_t j = i + 1; j < nodes_.size(); ++j)
                    if (nodes_[i].depth == nodes_[j].depth)
                        trySwap(i, j);
            for (std::size_t i : order) {
                unplace(i);
                place(i);
            }
        }
        return result();
    }

private:
    void measure()
    {
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            const BlockSpec& block = model_.blocks[i];
            std::tie(n.labelWidth, n.labelHeight) = textSize(block.label);
            for (const std::string& name : block.indicators) {
                n.nameWidths.push_back(textSize(name).first);
                n.nameWidth = std::max(n.nameWidth, n.nameWidths.back());
            }
        }
    }

    // Depth: the longest path from an exogenous construct. Paths that close a cycle are
    // left out of the depths (a depth-first search meets them as back edges).
    void assignDepths()
    {
        const std::size_t count = nodes_.size();
        std::vector<int> state(count, 0);  // 0 new, 1 on the stack, 2 done
        std::vector<std::size_t> order;   // reverse finishing order: topological
        std::vector<bool> back(model_.paths.size(), false);
        for (std::size_t start = 0; start < count; ++start)
            visit(start, state, order, back);
        std::reverse(order.begin(), order.end());
        for (std::size_t p = 0; p < model_.paths.size(); ++p)
            if (!back[p])
                forward_.push_back({model_.paths[p].from, model_.paths[p].to});
        for (std::size_t v : order)
            for (const Link& l : forward_)
                if (l.from == static_cast<int>(v))
                    nodes_[static_cast<std::size_t>(l.to)].depth =
                        std::max(nodes_[static_cast<std::size_t>(l.to)].depth, nodes_[v].depth + 1);
        for (const Link& l : forward_) {
            nodes_[static_cast<std::size_t>(l.from)].hasOut = true;
            nodes_[static_cast<std::size_t>(l.to)].hasIn = true;
        }
    }

    void visit(std::size_t v, std::vector<int>& state, std::vector<std::size_t>& order,
               std::vector<bool>& back)
    {
        if (state[v] != 0)
            return;
        state[v] = 1;
        for (std::size_t p = 0; p < model_.paths.size(); ++p) {
            if (model_.paths[p].from != static_cast<int>(v))
                continue;
            const auto to = static_cast<std::size_t>(model_.paths[p].to);
            if (state[to] == 1)
                back[p] = true;
            else
                visit(to, state, order, back);
        }
        state[v] = 2;
        order.push_back(v);
    }

    // Sides that do not depend on the vertical place, the horizontal room each construct
    // needs, and the x of each column.
    void assignColumns()
    {
        int columns = 0;
        for (Node& n : nodes_) {
            columns = std::max(columns, n.depth + 1);
            if (!n.hasIn)
                n.side = Side::Left;
            else if (!n.hasOut)
                n.side = Side::Right;
            else
                n.side = Side::Down;
            const std::size_t k = n.nameWidths.size();
            const int labelHalf = std::max(kRadius, n.labelWidth / 2);
            if (n.side == Side::Left || n.side == Side::Right) {
                const int outer =
                    k == 0 ? 0 : sideDistance(n) + std::max(kSquareHigh, n.nameWidth / 2);
                (n.side == Side::Left ? n.leftExtent : n.rightExtent) = std::max(labelHalf, outer);
                (n.side == Side::Left ? n.rightExtent : n.leftExtent) = labelHalf;
            } else {
                const int rowHalf = k == 0 ? 0
                                           : static_cast<int>((k - 1) * rowSpacing(n) / 2) +
                                                 std::max(kSquareHigh, n.nameWidth / 2);
                n.leftExtent = n.rightExtent = std::max(labelHalf, rowHalf);
            }
        }
        std::vector<int> left(static_cast<std::size_t>(columns), 0), right(left);
        for (const Node& n : nodes_) {
            const auto c = static_cast<std::size_t>(n.depth);
            left[c] = std::max(left[c], n.leftExtent);
            right[c] = std::max(right[c], n.rightExtent);
        }
        std::vector<double> x(static_cast<std::size_t>(columns), 0.0);
        for (std::size_t c = 0; c < x.size(); ++c)
            x[c] = c == 0 ? kMargin + left[0] : x[c - 1] + right[c - 1] + kColumnGap + left[c];
        for (Node& n : nodes_)
            n.x = x[static_cast<std::size_t>(n.depth)];
    }

    // Column by column, each column in model order.
    std::vector<std::size_t> placementOrder() const
    {
        std::vector<std::size_t> order(nodes_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return nodes_[a].depth < nodes_[b].depth;
        });
        return order;
    }

    // Every rectangle of node I at (X, Y) with its indicators at SIDE.
    std::vector<Rect> rectsOf(
        std::size_t i, double x, double y, Side side, bool withConstruct) const
    {
        const Node& n = nodes_[i];
        std::vector<Rect> rects;
        if (withConstruct)
            constructRects(n, x, y, rects);
        const std::size_t k = n.nameWidths.size();
        for (std::size_t j = 0; j < k; ++j) {
            const LayoutPoint o = indicatorOffset(n, side, j, k);
            indicatorRects(x + o.x, y + o.y, o.x, o.y, n.nameWidths[j], rects);
        }
        return rects;
    }

    // The placed constructs linked with node I.
    std::vector<std::size_t> placedNeighbours(std::size_t i) const
    {
        std::vector<std::size_t> out;
        for (const PathSpec& p : model_.paths) {
            const auto from = static_cast<std::size_t>(p.from), to = static_cast<std::size_t>(p.to);
            if (from == i && nodes_[to].placed)
                out.push_back(to);
            else if (to == i && nodes_[from].placed)
                out.push_back(from);
        }
        return out;
    }

    // The number of overlaps node I would make at (node's x, Y) with its indicators at SIDE.
    int overlapsAt(
        std::size_t i, double y, Side side, const std::vector<std::size_t>& neighbours) const
    {
        const Node& n = nodes_[i];
        const std::vector<Rect> mine = rectsOf(i, n.x, y, side, true);
        const std::vector<Rect> myIndicators = rectsOf(i, n.x, y, side, false);
        const Rect myBounds = bounds(mine);
        int count = 0;
        for (std::size_t j = 0; j < nodes_.size(); ++j) {
            if (!nodes_[j].placed || !overlaps(myBounds, placedBounds_[j]))
                continue;
            for (const Rect& r : placedRects_[j])
                for (const Rect& m : mine)
                    count += overlaps(r, m);
        }
        // The new links pass no object but their ends' circles and labels.
        for (std::size_t nb : neighbours) {
            const Node& other = nodes_[nb];
            for (std::size_t j = 0; j < nodes_.size(); ++j) {
                if (!nodes_[j].placed || !crosses(other.x, other.y, n.x, y, placedBounds_[j]))
                    continue;
                const std::vector<Rect>& rects =
                    j == nb ? placedIndicatorRects_[j] : placedRects_[j];
                for (const Rect& r : rects)
                    count += crosses(other.x, other.y, n.x, y, r);
            }
            for (const Rect& r : myIndicators)
                count += crosses(other.x, other.y, n.x, y, r);
        }
        // Links already drawn pass none of the new objects.
        for (const Link& l : placedLinks_) {
            const Node& a = nodes_[static_cast<std::size_t>(l.from)];
            const Node& b = nodes_[static_cast<std::size_t>(l.to)];
            if (!crosses(a.x, a.y, b.x, b.y, myBounds))
                continue;
            for (const Rect& m : mine)
                count += crosses(a.x, a.y, b.x, b.y, m);
        }
        return count;
    }

    // The cost of placing node I at Y in the way of links still to be drawn: a link from a
    // placed construct to one not yet placed, across I's column, is expected to run near the
    // height of its placed end.
    double corridorCost(std::size_t i, double y) const
    {
        double cost = 0.0;
        const int column = nodes_[i].depth;
        for (const PathSpec& p : model_.paths) {
            const Node& a = nodes_[static_cast<std::size_t>(p.from)];
            const Node& b = nodes_[static_cast<std::size_t>(p.to)];
            if (a.placed == b.placed || static_cast<std::size_t>(p.from) == i ||
                static_cast<std::size_t>(p.to) == i)
                continue;
            const Node& placedEnd = a.placed ? a : b;
            const Node& openEnd = a.placed ? b : a;
            if (std::min(placedEnd.depth, openEnd.depth) < column &&
                column < std::max(placedEnd.depth, openEnd.depth))
                cost += 3.0 * std::max(0.0, kCorridor - std::abs(y - placedEnd.y));
        }
        return cost;
    }

    // Takes node I and its links off the diagram.
    void unplace(std::size_t i)
    {
        nodes_[i].placed = false;
        placedRects_[i].clear();
        placedIndicatorRects_[i].clear();
        std::erase_if(placedLinks_, [i](const Link& l) {
            return static_cast<std::size_t>(l.from) == i || static_cast<std::size_t>(l.to) == i;
        });
    }

    void place(std::size_t i)
    {
        Node& n = nodes_[i];
        const std::vector<std::size_t> neighbours = placedNeighbours(i);
        double target = 0.0;
        int aimed = 0;
        for (const PathSpec& p : model_.paths) {
            const auto from = static_cast<std::size_t>(p.from), to = static_cast<std::size_t>(p.to);
            const std::size_t other = from == i ? to : from;
            if ((from == i || to == i) && (aimAtAllNeighbours_ || nodes_[other].placed)) {
                target += nodes_[other].y;
                ++aimed;
            }
        }
        if (aimed > 0)
            target /= aimed;
        double centre = 0.0;
        int placedCount = 0;
        for (const Node& other : nodes_)
            if (other.placed) {
                centre += other.y;
                ++placedCount;
            }
        if (placedCount > 0)
            centre /= placedCount;

        std::vector<Side> sides{n.side};
        if (n.side == Side::Up || n.side == Side::Down)
            sides = {Side::Down, Side::Up};
        double bestCost = std::numeric_limits<double>::max();
        for (int k = 0; k <= 2 * kSteps; ++k) {
            // 0, -1, +1, -2, +2 ... steps from the target.
            const int offset = (k + 1) / 2 * (k % 2 == 1 ? -1 : 1);
            const double y = std::round(target) + offset * kStep;
            double length = 0.0;
            for (std::size_t nb : neighbours)
                length += std::abs(y - nodes_[nb].y);
            for (Side side : sides) {
                double cost = length + std::abs(y - target) + corridorCost(i, y);
                // Indicators go on the outer side: above for constructs above the centre.
                if (side == Side::Up && y >= centre)
                    cost += 80.0;
                if (side == Side::Down && y < centre)
                    cost += 80.0;
                if (cost >= bestCost)
                    continue;
                cost += kOverlap * overlapsAt(i, y, side, neighbours);
                if (cost < bestCost) {
                    bestCost = cost;
                    n.y = y;
                    n.side = side;
                }
            }
            if (bestCost < kOverlap && std::abs(offset) * kStep > bestCost)
                break;
        }
        commit(i);
    }

    // Puts node I on the diagram where its fields say, with its links to placed nodes.
    void commit(std::size_t i)
    {
        Node& n = nodes_[i];
        n.placed = true;
        placedRects_[i] = rectsOf(i, n.x, n.y, n.side, true);
        placedIndicatorRects_[i] = rectsOf(i, n.x, n.y, n.side, false);
        placedBounds_[i] = bounds(placedRects_[i]);
        for (const PathSpec& p : model_.paths) {
            const auto from = static_cast<std::size_t>(p.from), to = static_cast<std::size_t>(p.to);
            if ((from == i && nodes_[to].placed) || (to == i && nodes_[from].placed))
                placedLinks_.push_back({p.from, p.to});
        }
    }

    // The vertical length of the links of node I at Y.
    double linkLength(std::size_t i, double y) const
    {
        double length = 0.0;
        for (const PathSpec& p : model_.paths) {
            if (static_cast<std::size_t>(p.from) == i)
                length += std::abs(y - nodes_[static_cast<std::size_t>(p.to)].y);
            else if (static_cast<std::size_t>(p.to) == i)
                length += std::abs(y - nodes_[static_cast<std::size_t>(p.from)].y);
        }
        return length;
    }

    // Exchanges the places of nodes I and J of one column when that shortens their links
    // and makes no overlap.
    void trySwap(std::size_t i, std::size_t j)
    {
        Node& a = nodes_[i];
        Node& b = nodes_[j];
        const double ya = a.y, yb = b.y;
        const double before = linkLength(i, ya) + linkLength(j, yb);
        a.y = yb;
        b.y = ya;
        const double after = linkLength(i, yb) + linkLength(j, ya);
        a.y = ya;
        b.y = yb;
        if (after >= before)
            return;
        unplace(i);
        unplace(j);
        bool fits = overlapsAt(i, yb, a.side, placedNeighbours(i)) == 0;
        if (fits) {
            a.y = yb;
            commit(i);
            fits = overlapsAt(j, ya, b.side, placedNeighbours(j)) == 0;
            if (!fits) {
                unplace(i);
                a.y = ya;
            }
        }
        if (fits)
            b.y = ya;
        if (!a.placed)
            commit(i);
        commit(j);
    }

    // True when the placed objects, moved to keep the margin, lie inside the canvas area.
    bool fitsCanvas() const
    {
        double top = std::numeric_limits<double>::max(), bottom = -top;
        double left = top, right = -top;
        for (const std::vector<Rect>& rects : placedRects_)
            for (const Rect& r : rects) {
                top = std::min(top, r.top);
                bottom = std::max(bottom, r.bottom);
                left = std::min(left, r.left);
                right = std::max(right, r.right);
            }
        return nodes_.empty() || (kMargin + bottom - top <= kLayoutAreaMax &&
                                  kMargin + right - left <= kLayoutAreaMax);
    }

    // The positions, moved so that the topmost and leftmost objects keep the margin.
    ModelLayout result() const
    {
        ModelLayout layout;
        double top = std::numeric_limits<double>::max();
        double left = std::numeric_limits<double>::max();
        for (const std::vector<Rect>& rects : placedRects_)
            for (const Rect& r : rects) {
                top = std::min(top, r.top);
                left = std::min(left, r.left);
            }
        const double dy = nodes_.empty() ? 0.0 : kMargin - top;
        const double dx = nodes_.empty() ? 0.0 : kMargin - left;
        const auto clamp = [&layout](double v, int low, int high) {
            const long rounded = std::lround(v);
            if (rounded < low || rounded > high)
                layout.fits = false;
            return static_cast<int>(std::clamp<long>(rounded, low, high));
        };
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            for (const Rect& r : placedRects_[i])
                if (r.right + dx > kLayoutAreaMax || r.bottom + dy > kLayoutAreaMax)
                    layout.fits = false;
            layout.constructs.push_back(
                {clamp(n.x + dx, kLayoutAreaMin + kRadius, kLayoutAreaMax - kRadius),
                    clamp(n.y + dy, kLayoutAreaMin + kRadius, kLayoutAreaMax - kRadius)});
            std::vector<LayoutPoint> indicators;
            const std::size_t k = n.nameWidths.size();
            for (std::size_t j = 0; j < k; ++j) {
                const LayoutPoint o = indicatorOffset(n, n.side, j, k);
                indicators.push_back({clamp(n.x + o.x + dx, kLayoutAreaMin + kSquareLow,
                                          kLayoutAreaMax - kSquareHigh),
                    clamp(n.y + o.y + dy, kLayoutAreaMin + kSquareLow,
                        kLayoutAreaMax - kSquareHigh)});
            }
            layout.indicators.push_back(std::move(indicators));
        }
        return layout;
    }

    const ModelSpec& model_;
    std::vector<Node> nodes_;
    std::vector<Link> forward_;
    std::vector<std::vector<Rect>> placedRects_;
    std::vector<std::vector<Rect>> placedIndicatorRects_;
    std::vector<Rect> placedBounds_;  // around all rectangles of each placed node
    bool aimAtAllNeighbours_ = false;  // place() aims at unplaced neighbours too
    std::vector<Link> placedLinks_;
};

}  // namespace

ModelLayout layOutModel(const ModelSpec& model)
{
    return Layout(model).run();
}

std::vector<LayoutPoint> layOutIndicatorsAround(LayoutPoint construct, std::string_view label,
                                                const std::vector<std::string>& names,
                                                const std::vector<LayoutPoint>& away)
{
    Node node;
    std::tie(node.labelWidth, node.labelHeight) = textSize(label);
    for (const std::string& name : names) {
        node.nameWidths.push_back(textSize(name).first);
        node.nameWidth = std::max(node.nameWidth, node.nameWidths.back());
    }
    const std::size_t count = names.size();
    const auto pointsAt = [&](Side side) {
        std::vector<LayoutPoint> points;
        for (std::size_t i = 0; i < count; ++i) {
            const LayoutPoint o = indicatorOffset(node, side, i, count);
            points.push_back({construct.x + o.x, construct.y + o.y});
        }
        return points;
    };
    const auto inside = [](const std::vector<LayoutPoint>& points) {
        return std::all_of(points.begin(), points.end(), [](LayoutPoint p) {
            return p.x - kSquareLow >= kLayoutAreaMin && p.x + kSquareHigh <= kLayoutAreaMax &&
                   p.y - kSquareLow >= kLayoutAreaMin && p.y + kSquareHigh <= kLayoutAreaMax;
        });
    };

    // Sides in the order they are preferred when the directions leave a choice: the row
    // below first, as a construct's indicators are usually drawn.
    const struct {
        Side side;
        int dx, dy;
    } sides[] = {{Side::Down, 0, 1}, {Side::Left, -1, 0}, {Side::Right, 1, 0}, {Side::Up, 0, -1}};
    // Per side: outside the area, then how near the nearest direction comes, then how near
    // all of them come together (rounded so that equal directions tie).
    using Key = std::tuple<bool, long, long>;
    std::vector<LayoutPoint> best;
    Key bestKey{true, std::numeric_limits<long>::max(), std::numeric_limits<long>::max()};
    for (const auto& s : sides) {
        double nearest = -1.0, total = 0.0;
        for (const LayoutPoint& p : away) {
            const double dx = p.x - construct.x, dy = p.y - construct.y;
            const double length = std::hypot(dx, dy);
            if (length == 0.0)
                continue;
            const double toward = (dx * s.dx + dy * s.dy) / length;
            nearest = std::max(nearest, toward);
            total += toward;
        }
        std::vector<LayoutPoint> points = pointsAt(s.side);
        const Key key{!inside(points), std::lround(nearest * 1000), std::lround(total * 1000)};
        if (key < bestKey) {
            bestKey = key;
            best = std::move(points);
        }
    }
    for (LayoutPoint& p : best) {
        p.x = std::clamp(p.x, kLayoutAreaMin + kSquareLow, kLayoutAreaMax - kSquareHigh);
        p.y = std::clamp(p.y, kLayoutAreaMin + kSquareLow, kLayoutAreaMax - kSquareHigh);
    }
    return best;
}

}  // namespace kestrova
