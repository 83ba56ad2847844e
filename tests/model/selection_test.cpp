/*
 * Exercises the document's selection: picking by rectangle, adding single entries, and deleting
 * what is selected. Tests on a Diagram start from objects placed on both sides of one rectangle,
 * call the document through it, and compare counts or the list of entries. Lists are compared in
 * order, so they also fix the order in which selectArea adds objects. After deleteSelection the
 * tests use only pointers to objects that survive it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/document.h"
#include "recording_host.h"

namespace kestrova {
namespace {

Construct* constructAt(Document& doc, int x, int y)
{
    Construct prototype;
    prototype.x = x;
    prototype.y = y;
    return doc.addConstruct(&prototype, kKeepPosition);
}

// A null construct gives an unattached indicator, which is how Diagram makes its orphans.
Indicator* indicatorAt(Document& doc, Construct* c, int x, int y)
{
    Indicator prototype;
    prototype.x = x;
    prototype.y = y;
    return doc.addIndicator(c, &prototype, kKeepPosition);
}

// A diagram with objects inside and outside the rectangle (100, 100)-(400, 400).
struct Diagram {
    Document doc;
    Construct* inA;
    Construct* inB;
    Construct* out;
    Construct* onEdge;
    Construct* collapsed;
    Indicator* inAIndicator;
    Indicator* outIndicator;
    Indicator* hiddenIndicator;
    Indicator* orphanIn;
    Indicator* orphanOut;
    TextItem* textIn;
    ConstructLink* inToIn;
    ConstructLink* inToOut;

    Diagram()
    {
        inA = constructAt(doc, 150, 150);
        inB = constructAt(doc, 300, 350);
        out = constructAt(doc, 500, 150);
        // x equals the left edge, so the strict comparison leaves it out although y = 200 lies
        // between the edges.
        onEdge = constructAt(doc, 100, 200);
        collapsed = constructAt(doc, 600, 600);
        collapsed->showIndicators = false;
        inAIndicator = indicatorAt(doc, inA, 120, 390);
        // y = 400 is on the edge, so this indicator stays unpicked although its construct inA is
        // picked.
        outIndicator = indicatorAt(doc, inA, 120, 400);
        // (200, 200) is inside the rectangle, but the indicator is hidden with its collapsed
        // construct and must not be picked.
        hiddenIndicator = indicatorAt(doc, collapsed, 200, 200);
        // One unit inside two edges at once, the closest position that still counts.
        orphanIn = indicatorAt(doc, nullptr, 399, 101);
        orphanOut = indicatorAt(doc, nullptr, 50, 50);
        TextItem t;
        t.x = 200;
        t.y = 250;
        textIn = doc.addTextItem(&t, kKeepPosition);
        TextItem far;
        far.x = 900;
        doc.addTextItem(&far, kKeepPosition);
        inToIn = doc.addLink(*inA, *inB);
        inToOut = doc.addLink(*inA, *out);
    }
};

std::vector<SelectionEntry> expectedInside(Diagram& d)
{
    // Each construct is followed by its own picked indicators, then come unattached indicators,
    // text and links.
    return {
        SelectionEntry::forConstruct(*d.inA),
        SelectionEntry::forAttachedIndicator(*d.inA, *d.inAIndicator),
        SelectionEntry::forConstruct(*d.inB),
        SelectionEntry::forUnattachedIndicator(*d.orphanIn),
        SelectionEntry::forTextItem(*d.textIn),
        SelectionEntry::forLink(*d.inA, *d.inToIn),
    };
}

TEST(AreaSelection, PicksObjectsStrictlyInsideForEveryCornerOrder)
{
    struct Corners {
        int x1, y1, x2, y2;
    } orders[] = {
        {100, 100, 400, 400},
        {400, 400, 100, 100},
        {400, 100, 100, 400},
        {100, 400, 400, 100},
    };
    for (const Corners& k : orders) {
        // selectArea extends the selection, so each corner order needs a fresh diagram.
        Diagram d;
        ASSERT_EQ(d.doc.selectArea(k.x1, k.y1, k.x2, k.y2), kOk);
        EXPECT_EQ(d.doc.selection().entries(), expectedInside(d))
            << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
    }
}

TEST(AreaSelection, ExtendsWithoutDuplicates)
{
    Diagram d;
    d.doc.select(SelectionEntry::forConstruct(*d.out));
    d.doc.selectArea(100, 100, 400, 400);
    // The same rectangle again with its corners swapped must add nothing.
    d.doc.selectArea(400, 400, 100, 100);
    std::vector<SelectionEntry> expected = {SelectionEntry::forConstruct(*d.out)};
    for (const SelectionEntry& e : expectedInside(d))
        expected.push_back(e);
    // With OUT already selected, the link from inA to it is picked as well.
    expected.push_back(SelectionEntry::forLink(*d.inA, *d.inToOut));
    EXPECT_EQ(d.doc.selection().entries(), expected);
}

TEST(Selection, HoldsEachEntryOnce)
{
    Document doc;
    Construct* c = doc.addConstruct();
    Indicator* x = doc.addIndicator(c);
    // select returns 0 when it adds the entry and 1 when the entry is already held.
    EXPECT_EQ(doc.select(SelectionEntry::forConstruct(*c)), 0);
    EXPECT_EQ(doc.select(SelectionEntry::forConstruct(*c)), 1);
    EXPECT_EQ(doc.select(SelectionEntry::forAttachedIndicator(*c, *x)), 0);
    EXPECT_EQ(doc.select(SelectionEntry::forIndicatorLink(*c, *x)), 0)
        << "an indicator and its link are different objects";
    EXPECT_EQ(doc.selection().size(), 3u);
    EXPECT_TRUE(doc.selection().remove(SelectionEntry::forConstruct(*c)));
    EXPECT_FALSE(doc.selection().containsConstruct(*c));
    // With the construct's entry gone, the attached indicator is first: it names c as its owner,
    // but construct() is null because the entry is not for a construct.
    EXPECT_EQ(doc.selection().entries().front().indicator(), x);
    EXPECT_EQ(doc.selection().entries().front().owner, c);
    EXPECT_EQ(doc.selection().entries().front().construct(), nullptr);
}

TEST(Selection, DeletingAConstructWithItsSelectedPartsDeletesEachOnce)
{
    Diagram d;
    d.doc.selectArea(100, 100, 400, 400);
    d.doc.select(SelectionEntry::forIndicatorLink(*d.inA, *d.outIndicator));
    ASSERT_EQ(d.doc.deleteSelection(), kOk);

    EXPECT_TRUE(d.doc.selection().empty());
    // Five constructs less inA and inB leave three, and out moves up from index 2 to 0. Both links
    // started at inA, so none remain.
    EXPECT_EQ(d.doc.constructCount(), 3);
    EXPECT_EQ(d.doc.indexOf(*d.out), 0);
    EXPECT_EQ(d.doc.unattachedCount(), 1) << "orphanIn deleted; inA's indicators went with it";
    EXPECT_EQ(d.doc.textCount(), 1);
    EXPECT_EQ(d.doc.totalLinks(), 0);
}

TEST(Selection, DeletingALinkTargetDropsTheSelectedLinkToIt)
{
    Diagram d;
    d.doc.select(SelectionEntry::forConstruct(*d.inB));
    // This link goes away with its target inB, so its own entry must not lead to a second
    // deletion.
    d.doc.select(SelectionEntry::forLink(*d.inA, *d.inToIn));
    d.doc.select(SelectionEntry::forLink(*d.inA, *d.inToOut));
    ASSERT_EQ(d.doc.deleteSelection(), kOk);
    EXPECT_EQ(d.doc.constructCount(), 4);
    EXPECT_EQ(d.inA->linkCount(), 0);
    EXPECT_TRUE(d.doc.selection().empty());
}

TEST(Selection, DeletingAnIndicatorLinkSelectionDetachesTheIndicator)
{
    Diagram d;
    // The link entry wins over the indicator's own entry: inAIndicator is detached, not deleted,
    // so the unattached count rises from 2 to 3 and inA keeps only outIndicator.
    d.doc.select(SelectionEntry::forIndicatorLink(*d.inA, *d.inAIndicator));
    d.doc.select(SelectionEntry::forAttachedIndicator(*d.inA, *d.inAIndicator));
    d.doc.select(SelectionEntry::forLink(*d.inA, *d.inToOut));
    ASSERT_EQ(d.doc.deleteSelection(), kOk);

    EXPECT_EQ(d.inA->indicatorCount(), 1);
    EXPECT_EQ(d.doc.unattachedCount(), 3) << "the detached indicator survives";
    EXPECT_EQ(d.inA->linkCount(), 1);
    EXPECT_EQ(d.doc.linkBetween(*d.inA, *d.out), nullptr);
}

TEST(Selection, HiddenIndicatorsLeaveTheSelection)
{
    Diagram d;
    d.doc.select(SelectionEntry::forAttachedIndicator(*d.inA, *d.inAIndicator));
    d.doc.select(SelectionEntry::forConstruct(*d.inA));
    d.doc.toggleShowIndicators(*d.inA);
    EXPECT_EQ(d.doc.selection().entries(),
              (std::vector<SelectionEntry>{SelectionEntry::forConstruct(*d.inA)}));
}

}  // namespace
}  // namespace kestrova
