/*
 * Exercises IndicatorAssignment, which gathers additions and removals by name index and writes
 * them to the document, together with a label, in apply. Tests that need a document start from a
 * fresh Model, queue changes with assign and remove, apply them, then compare the indicator rows
 * and the undo state.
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
        // Added in this order, the names get the indices 0 to 3, which the tests pass as bare
        // numbers: 1 is b, 3 is d.
        for (const char* name : {"a", "b", "c", "d"})
            doc.findOrAddName(name);
        // Drops the set-up steps from the history, so canUndo() and modified() later answer only
        // for what the test itself did.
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

TEST(IndicatorAssignment, PositionsFollowTheNumberOfTheIndicator)
{
    // The expected values fit x = 400 + 50 * (k % 5) and y = 575 + 50 * (k / 5) with integer
    // division. Numbers start at 1, so the first row holds four places and later rows five: 4
    // gives (600, 575), 5 starts the next row at (400, 625).
    const std::pair<int, AssignedPosition> cases[] = {
        {1, {450, 575}}, {2, {500, 575}}, {3, {550, 575}}, {4, {600, 575}},
        {5, {400, 625}}, {6, {450, 625}}, {10, {400, 675}},
    };
    for (const auto& [k, at] : cases)
        EXPECT_EQ(assignedIndicatorPosition(500, 500, k), at) << "k = " << k;
}

TEST(IndicatorAssignment, ThreeAssignedIndicatorsLandInTheFirstRow)
{
    Model m;
    IndicatorAssignment assignment(m.doc, 0);
    for (int name : {0, 1, 2})
        assignment.assign(name);
    EXPECT_TRUE(m.indicators().empty()) << "nothing changes before it is applied";

    ASSERT_EQ(assignment.apply(m.doc, "Image"), kOk);
    EXPECT_EQ(m.indicators(),
              (std::vector<Row>{{"a", 450, 575}, {"b", 500, 575}, {"c", 550, 575}}));
    EXPECT_EQ(m.construct()->label.str(), "Image");

    ASSERT_TRUE(m.doc.undo());
    EXPECT_TRUE(m.construct()->indicators.empty()) << "label and indicators are one undo step";
    EXPECT_EQ(m.construct()->label.str(), "Construct_0");
    EXPECT_FALSE(m.doc.canUndo());
}

TEST(IndicatorAssignment, RemoveTakesTheFirstIndicatorOfThatName)
{
    Model m;
    Indicator at;
    // Builds the order b, a, b with x = 10, 20, 30, so x tells which b was removed. The y is left
    // at its default, which the expected rows show as 500.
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

    IndicatorAssignment assignment(m.doc, 0);
    EXPECT_TRUE(assignment.remove(1));
    EXPECT_FALSE(assignment.remove(3)) << "no indicator is named d";
    assignment.assign(3);  // the third after the addition
    ASSERT_EQ(assignment.apply(m.doc, m.construct()->label.str()), kOk);
    // Removing the b at 10 leaves two indicators, so d is number 3 and lands at (550, 575). The
    // survivors keep their order and positions.
    EXPECT_EQ(m.indicators(),
              (std::vector<Row>{{"a", 20, 500}, {"b", 30, 500}, {"d", 550, 575}}));
}

TEST(IndicatorAssignment, AnAssignmentRemovedAgainLeavesNoTrace)
{
    Model m;
    IndicatorAssignment assignment(m.doc, 0);
    assignment.assign(2);
    // The result is true although the construct has no indicators yet: remove also finds an
    // assignment that is still pending.
    EXPECT_TRUE(assignment.remove(2));
    ASSERT_EQ(assignment.apply(m.doc, m.construct()->label.str()), kOk);
    EXPECT_TRUE(m.indicators().empty());
    EXPECT_FALSE(m.doc.canUndo()) << "no change, no undo step";
    EXPECT_FALSE(m.doc.modified());
}

TEST(IndicatorAssignment, AMissingConstructFails)
{
    Model m;
    // The document holds only construct 0. Neither the constructor nor assign reports the bad
    // index; the failure shows in the result of apply.
    IndicatorAssignment assignment(m.doc, 3);
    assignment.assign(0);
    EXPECT_EQ(assignment.apply(m.doc, "x"), kFailed);
    EXPECT_TRUE(m.indicators().empty());
}

}  // namespace
}  // namespace kestrova
