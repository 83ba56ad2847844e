/*
 * Checks that edits to a construct's indicators, label and mode are collected in an
 * IndicatorAssignment and reach the document only through apply(). Each test builds a Model, makes
 * an assignment for a construct position, calls assign(), remove() or setFormative(), applies it
 * and reads the indicators back as rows. The tests also check where indicators are placed and that
 * one apply() makes at most one undo step.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/indicator_assignment.h"

namespace kestrova {
namespace {

// A document with one construct at 500, 500 and the names a, b, c, d in its table.
struct Model {
    Document doc;

    Model()
    {
        Construct prototype;
        prototype.x = 500;
        prototype.y = 500;
        doc.addConstruct(&prototype, kKeepPosition);
        for (const char* name : {"a", "b", "c", "d"})
            doc.findOrAddName(name);
        // The setup must not count as an undo step, or the later checks that nothing is left to
        // undo would fail. The names get the indexes 0 to 3, which the tests pass to assign() and
        // remove().
        doc.resetHistory();
    }

    // The construct (undo replaces it by its earlier copy).
    Construct* construct() { return doc.constructAt(0); }

    // The construct's indicators as (name, x, y).
    std::vector<std::tuple<std::string, int, int>> indicators()
    {
        std::vector<std::tuple<std::string, int, int>> out;
        for (const Indicator& i : construct()->indicators)
            out.emplace_back(doc.nameAt(i.nameIndex)->name.str(), i.x, i.y);
        return out;
    }
};

using Row = std::tuple<std::string, int, int>;

TEST(IndicatorAssignment, AssignedIndicatorsGoInARowBelowALoneConstruct)
{
    Model m;
    IndicatorAssignment assignment(m.doc, 0);
    for (int name : {0, 1, 2})
        assignment.assign(name);
    EXPECT_TRUE(m.indicators().empty()) << "nothing changes before it is applied";

    ASSERT_EQ(assignment.apply(m.doc, "Image"), kOk);
    const std::vector<Row> placed = m.indicators();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(std::get<0>(placed[0]), "a");
    EXPECT_EQ(std::get<0>(placed[2]), "c");
    // One row under the circle, centred on it, far enough apart for their values.
    for (const Row& row : placed)
        EXPECT_EQ(std::get<2>(row), std::get<2>(placed[0]));
    EXPECT_GT(std::get<2>(placed[0]), 500 + 100);
    EXPECT_EQ(std::get<1>(placed[1]), 500);
    // The outer two lie equally far from the centre at 500, so their x values add up to 1000, as
    // 384 and 616 would with the smallest allowed spacing of 116.
    EXPECT_EQ(std::get<1>(placed[0]) + std::get<1>(placed[2]), 1000);
    EXPECT_GE(std::get<1>(placed[1]) - std::get<1>(placed[0]), 116);
    EXPECT_EQ(m.construct()->label.str(), "Image");

    ASSERT_TRUE(m.doc.undo());
    EXPECT_TRUE(m.construct()->indicators.empty()) << "label and indicators are one undo step";
    EXPECT_EQ(m.construct()->label.str(), "Construct_0");
    EXPECT_FALSE(m.doc.canUndo());
}

// The side indicators assigned to the construct at 500, 500 go to, with other constructs
// placed around it and linked with it or not.
TEST(IndicatorAssignment, AssignedIndicatorsKeepAwayFromThePaths)
{
    const struct {
        std::vector<std::pair<int, int>> others;  // x, y
        std::vector<std::pair<int, int>> paths;   // from, to; 0 is the construct at 500, 500
        const char* side;
    } cases[] = {
        {{{1100, 500}}, {{0, 1}}, "left"},   // a path to the right
        {{{1100, 500}}, {{1, 0}}, "left"},   // one from the right
        {{{1100, 500}}, {}, "left"},         // no path: away from the other construct
        {{{100, 500}, {1100, 500}}, {{1, 0}, {0, 2}}, "below"},
        // The paths count, not the constructs they do not join.
        {{{100, 500}, {500, 1100}}, {{0, 2}}, "above"},
    };
    for (const auto& c : cases) {
        Model m;
        // The model's own construct is at position 0, so these get positions 1 and 2, the numbers
        // used in the paths. They must all exist before the links are made.
        for (const auto& [x, y] : c.others) {
            Construct prototype;
            prototype.x = x;
            prototype.y = y;
            m.doc.addConstruct(&prototype, kKeepPosition);
        }
        for (const auto& [from, to] : c.paths)
            m.doc.addLink(*m.doc.constructAt(from), *m.doc.constructAt(to));
        IndicatorAssignment assignment(m.doc, 0);
        for (int name : {0, 1, 2})
            assignment.assign(name);
        ASSERT_EQ(assignment.apply(m.doc, "Image"), kOk);
        const std::vector<Row> placed = m.indicators();
        ASSERT_EQ(placed.size(), 3u);
        const auto [x0, y0] = std::pair(std::get<1>(placed[0]), std::get<2>(placed[0]));
        const auto [x2, y2] = std::pair(std::get<1>(placed[2]), std::get<2>(placed[2]));
        // An equal x in the first and last indicator means a column, an equal y a row. The y axis
        // points down, so a row with y above 500 is below the construct. Any other layout reads
        // "scattered" and fails against every expected side.
        const std::string side = x0 == x2 ? (x0 < 500 ? "left" : "right")
                                 : y0 == y2 ? (y0 > 500 ? "below" : "above")
                                            : "scattered";
        EXPECT_EQ(side, c.side) << c.others.size() << " others, " << c.paths.size() << " paths";
    }
}

// The construct starts with b at x 10, a at 20 and b at 30. Removing name 1 takes the b at 10 and
// leaves the second one; removing a name that no indicator has returns false and does not spoil
// the later apply().
TEST(IndicatorAssignment, RemoveTakesTheFirstIndicatorOfThatName)
{
    Model m;
    Indicator at;
    at.nameIndex = 1;
    at.x = 10;
    m.doc.addIndicator(m.construct(), &at, kKeepName | kKeepPosition);
    at.nameIndex = 0;
    at.x = 20;
    m.doc.addIndicator(m.construct(), &at, kKeepName | kKeepPosition);
    at.nameIndex = 1;
    at.x = 30;
    m.doc.addIndicator(m.construct(), &at, kKeepName | kKeepPosition);
    m.doc.resetHistory();

    IndicatorAssignment removal(m.doc, 0);
    EXPECT_TRUE(removal.remove(1));
    EXPECT_FALSE(removal.remove(3)) << "no indicator is named d";
    // Passing the construct's current label keeps the label as it is, so only the indicators
    // change.
    ASSERT_EQ(removal.apply(m.doc, m.construct()->label.str()), kOk);
    EXPECT_EQ(m.indicators(), (std::vector<Row>{{"a", 20, 500}, {"b", 30, 500}}))
        << "a removal alone moves no indicator";

    // An assignment places the kept indicators and the new one together, in their order.
    IndicatorAssignment addition(m.doc, 0);
    addition.assign(3);
    ASSERT_EQ(addition.apply(m.doc, m.construct()->label.str()), kOk);
    const std::vector<Row> placed = m.indicators();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(std::get<0>(placed[0]), "a");
    EXPECT_EQ(std::get<0>(placed[1]), "b");
    EXPECT_EQ(std::get<0>(placed[2]), "d");
    for (const Row& row : placed)
        EXPECT_GT(std::get<2>(row), 600) << std::get<0>(row) << " in the row below";
    // This takes back the addition only; the removal was applied earlier as a step of its own and
    // stays in force.
    ASSERT_TRUE(m.doc.undo());
    EXPECT_EQ(m.indicators(), (std::vector<Row>{{"a", 20, 500}, {"b", 30, 500}}))
        << "one undo step takes the moves and the addition back";
}

TEST(IndicatorAssignment, TheModeChangesWithTheLabelInOneUndoStep)
{
    Model m;
    IndicatorAssignment assignment(m.doc, 0);
    EXPECT_FALSE(assignment.formative()) << "a new construct is reflective";
    assignment.setFormative(true);
    assignment.assign(0);
    EXPECT_FALSE(m.construct()->indicatorsInward) << "nothing changes before it is applied";
    ASSERT_EQ(assignment.apply(m.doc, "Image"), kOk);
    EXPECT_TRUE(m.construct()->indicatorsInward);

    IndicatorAssignment again(m.doc, 0);
    EXPECT_TRUE(again.formative()) << "the working copy starts from the construct";
    // Applying the same label and mode again changes nothing and so makes no undo step. That is
    // why the single undo below goes back to the state before the first apply().
    ASSERT_EQ(again.apply(m.doc, "Image"), kOk);
    EXPECT_TRUE(m.construct()->indicatorsInward) << "an unchanged mode stays";

    ASSERT_TRUE(m.doc.undo());
    EXPECT_FALSE(m.construct()->indicatorsInward);
    EXPECT_TRUE(m.construct()->indicators.empty());
    EXPECT_EQ(m.construct()->label.str(), "Construct_0");
    EXPECT_FALSE(m.doc.canUndo());
}

// The two edits cancel out in the working copy, and the label passed is the current one, so
// apply() succeeds without touching the document.
TEST(IndicatorAssignment, AnAssignmentRemovedAgainLeavesNoTrace)
{
    Model m;
    IndicatorAssignment assignment(m.doc, 0);
    assignment.assign(2);
    EXPECT_TRUE(assignment.remove(2));
    ASSERT_EQ(assignment.apply(m.doc, m.construct()->label.str()), kOk);
    EXPECT_TRUE(m.indicators().empty());
    EXPECT_FALSE(m.doc.canUndo()) << "no change, no undo step";
    EXPECT_FALSE(m.doc.modified());
}

// There is no construct at position 3. Creating the assignment and assigning to it are still
// allowed; the failure comes from apply(), which leaves the existing construct alone.
TEST(IndicatorAssignment, AMissingConstructFails)
{
    Model m;
    IndicatorAssignment assignment(m.doc, 3);
    assignment.assign(0);
    EXPECT_EQ(assignment.apply(m.doc, "x"), kFailed);
    EXPECT_TRUE(m.indicators().empty());
}

}  // namespace
}  // namespace kestrova
