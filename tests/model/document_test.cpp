#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "model/error_text.h"
#include "recording_host.h"

namespace kestrova {
namespace {

using testing::RecordingHost;

std::vector<std::string> labels(const Document& doc)
{
    std::vector<std::string> out;
    for (const Construct& c : doc.constructs())
        out.push_back(c.label.str());
    return out;
}

std::vector<int> targets(const Construct& c)
{
    std::vector<int> out;
    for (const ConstructLink& link : c.links)
        out.push_back(link.target);
    return out;
}

std::string nameOf(const Document& doc, const Indicator& indicator)
{
    const IndicatorName* entry = doc.nameOf(indicator);
    return entry != nullptr ? entry->name.str() : "<none>";
}

Indicator* addNamed(Document& doc, Construct* c, const std::string& name)
{
    Indicator prototype;
    prototype.nameIndex = doc.findOrAddName(name);
    return doc.addIndicator(c, &prototype, kKeepName);
}

TEST(Document, StartsEmptyWithTheDefaultSettings)
{
    Document doc;
    EXPECT_EQ(doc.nameCount(), 0);
    EXPECT_EQ(doc.constructCount(), 0);
    EXPECT_EQ(doc.textCount(), 0);
    EXPECT_EQ(doc.unattachedCount(), 0);
    EXPECT_EQ(doc.settings, RunSettings{});
}

TEST(DocumentSlot, HoldsOneDocumentAtATime)
{
    RecordingHost host;
    DocumentSlot slot;
    Document* first = slot.create(&host);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->host(), &host);
    EXPECT_EQ(slot.create(&host), nullptr);
    EXPECT_EQ(slot.current(), first);
    slot.release();
    EXPECT_EQ(slot.current(), nullptr);
    EXPECT_NE(slot.create(nullptr), nullptr);
}

TEST(Document, NewConstructLabelsFollowTheCurrentCount)
{
    Document doc;
    Construct* first = doc.addConstruct();
    EXPECT_EQ(labels(doc), (std::vector<std::string>{"Construct_0"}));
    doc.deleteConstruct(*first);
    doc.addConstruct();
    doc.addConstruct();
    EXPECT_EQ(labels(doc), (std::vector<std::string>{"Construct_0", "Construct_1"}));
    doc.deleteConstruct(*doc.constructAt(0));
    doc.addConstruct();
    EXPECT_EQ(labels(doc), (std::vector<std::string>{"Construct_1", "Construct_1"}));
}

TEST(Document, NewConstructDefaults)
{
    Document doc;
    const Construct* c = doc.addConstruct();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x, 200);
    EXPECT_EQ(c->y, 200);
    EXPECT_FALSE(c->ghost);
    EXPECT_FALSE(c->indicatorsInward);
    EXPECT_EQ(c->ownDeflation, 1);
    EXPECT_TRUE(c->useGlobalDeflation);
    EXPECT_TRUE(c->showIndicators);
    EXPECT_EQ(c->indicatorCount(), 0);
    EXPECT_EQ(c->linkCount(), 0);
}

TEST(Document, AddConstructKeepsExactlyTheFieldsOfItsKeepBits)
{
    Construct prototype;
    prototype.x = 31;
    prototype.y = 32;
    prototype.label = "Kept";
    prototype.ownDeflation = 3;
    prototype.useGlobalDeflation = false;
    prototype.showIndicators = false;
    prototype.indicatorsInward = true;
    prototype.ghost = true;
    prototype.values[kConstructRSquared] = 0.5;

    struct Case {
        unsigned keep;
        bool position, label, ownDeflation, useGlobal, show;
    } cases[] = {
        {0, false, false, false, false, false},
        {kKeepPosition, true, false, false, false, false},
        {kKeepLabel, false, true, false, false, false},
        {kKeepOwnDeflation, false, false, true, false, false},
        {kKeepUseGlobalDeflation, false, false, false, true, false},
        {kKeepShowIndicators, false, false, false, false, true},
        {0x3B, true, true, true, true, true},
    };
    for (const Case& k : cases) {
        Document doc;
        Indicator unused;
        prototype.indicators.append(&unused);
        const Construct* c = doc.addConstruct(&prototype, k.keep);
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(k.keep);
        EXPECT_EQ(c->x, k.position ? 31 : 200);
        EXPECT_EQ(c->y, k.position ? 32 : 200);
        EXPECT_EQ(c->label.str(), k.label ? "Kept" : "Construct_0");
        EXPECT_EQ(c->ownDeflation, k.ownDeflation ? 3 : 1);
        EXPECT_EQ(c->useGlobalDeflation, !k.useGlobal);
        EXPECT_EQ(c->showIndicators, !k.show);
        EXPECT_TRUE(c->indicatorsInward);
        EXPECT_TRUE(c->ghost);
        EXPECT_EQ(c->values[kConstructRSquared], 0.0);
        EXPECT_EQ(c->indicatorCount(), 0) << "a new construct starts without indicators";
    }
}

TEST(Document, NewIndicatorsAreNamedIndicatorAndShareOneName)
{
    Document doc;
    Construct* c = doc.addConstruct();
    Indicator* a = doc.addIndicator(c);
    Indicator* b = doc.addIndicator(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(nameOf(doc, *a), "indicator");
    EXPECT_EQ(a->nameIndex, b->nameIndex);
    EXPECT_EQ(doc.nameCount(), 1);
    EXPECT_TRUE(doc.nameAt(0)->useGlobalMissingValue);
    EXPECT_EQ(a->x, 500);
    EXPECT_EQ(a->y, 500);
    EXPECT_EQ(c->indicatorCount(), 1);
    EXPECT_EQ(doc.unattachedCount(), 1);

    Indicator prototype;
    prototype.x = 10;
    prototype.y = 20;
    prototype.nameIndex = doc.findOrAddName("x1");
    const Indicator* kept = doc.addIndicator(c, &prototype, kKeepName | kKeepPosition);
    EXPECT_EQ(nameOf(doc, *kept), "x1");
    EXPECT_EQ(kept->x, 10);
    const Indicator* positionOnly = doc.addIndicator(c, &prototype, kKeepPosition);
    EXPECT_EQ(nameOf(doc, *positionOnly), "indicator");
    EXPECT_EQ(positionOnly->y, 20);
}

TEST(Document, TextItemDefaultsFollowTheCount)
{
    Document doc;
    const TextItem* first = doc.addTextItem();
    TextItem prototype;
    prototype.text = "Note";
    prototype.x = 1;
    const TextItem* second = doc.addTextItem(&prototype, kKeepText);
    EXPECT_EQ(first->text.str(), "Text Item_0");
    EXPECT_EQ(first->x, 250);
    EXPECT_EQ(first->y, 250);
    EXPECT_EQ(second->text.str(), "Note");
    EXPECT_EQ(second->x, 250);
    EXPECT_EQ(doc.addTextItem()->text.str(), "Text Item_2");
}

TEST(Document, NameTableFindsNamesByExactBytes)
{
    Document doc;
    EXPECT_EQ(doc.findName("a"), -1);
    EXPECT_EQ(doc.findOrAddName("a"), 0);
    EXPECT_EQ(doc.findOrAddName("A"), 1);
    EXPECT_EQ(doc.findOrAddName("a"), 0);
    EXPECT_EQ(doc.findName("A"), 1);
    EXPECT_EQ(doc.nameCount(), 2);
    std::string longName(300, 'n');
    int index = doc.findOrAddName(longName);
    EXPECT_EQ(doc.nameAt(index)->name.size(), 256u);
    EXPECT_EQ(doc.findOrAddName(longName), index) << "a cut name is still found";
}

TEST(Document, DeletingTheFirstOfThreeLinkedConstructsRenumbersTheLinks)
{
    Document doc;
    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    Construct* c = doc.addConstruct();
    doc.addLink(*a, *b);
    doc.addLink(*a, *c);
    doc.addLink(*b, *c);
    doc.addLink(*c, *a);
    doc.addLink(*c, *b);

    ASSERT_EQ(doc.deleteConstruct(*a), kOk);

    ASSERT_EQ(doc.constructCount(), 2);
    EXPECT_EQ(doc.constructAt(0), b);
    EXPECT_EQ(doc.constructAt(1), c);
    EXPECT_EQ(targets(*b), (std::vector<int>{1}));
    EXPECT_EQ(targets(*c), (std::vector<int>{0}));
    EXPECT_EQ(c->linkCount(), 1);
    EXPECT_EQ(doc.linkBetween(*b, *c), &*b->links.begin());
    EXPECT_EQ(doc.linkBetween(*c, *b), &*c->links.begin());
    EXPECT_EQ(doc.totalLinks(), 2);
}

TEST(Document, DeletingAConstructMovesOrEndsTheBlindfoldedBlock)
{
    struct Case {
        int deleted;
        std::int16_t block, construct, distance;
    } cases[] = {
        {0, 1, 0, 30},   // an earlier construct goes: the index follows its construct
        {2, 1, 1, 30},   // a later one goes: nothing changes
        {1, 0, 0, 25},   // the blindfolded construct goes: blindfolding ends
    };
    for (const Case& k : cases) {
        Document doc;
        for (int i = 0; i < 3; ++i)
            doc.addConstruct();
        chooseBlindfoldConstruct(doc.settings, 1, 30);
        doc.deleteConstruct(*doc.constructAt(k.deleted));
        SCOPED_TRACE(k.deleted);
        EXPECT_EQ(doc.settings.blindfoldBlock, k.block);
        EXPECT_EQ(doc.settings.blindfoldConstruct, k.construct);
        EXPECT_EQ(doc.settings.blindfoldDistance, k.distance);
    }
}

TEST(Document, DeletingAnIndicatorLinkLeavesAnUnattachedIndicator)
{
    Document doc;
    Construct* c = doc.addConstruct();
    addNamed(doc, c, "x1");
    Indicator* x2 = addNamed(doc, c, "x2");
    x2->x = 640;
    x2->y = 410;

    ASSERT_EQ(doc.deleteIndicatorLink(*c, *x2), kOk);

    EXPECT_EQ(c->indicatorCount(), 1);
    ASSERT_EQ(doc.unattachedCount(), 1);
    const Indicator& orphan = *doc.unattachedIndicators().elementAt(0);
    EXPECT_EQ(nameOf(doc, orphan), "x2");
    EXPECT_EQ(orphan.x, 640);
    EXPECT_EQ(orphan.y, 410);
    EXPECT_EQ(doc.totalAttachedIndicators(), 1);
}

TEST(Document, AttachingMovesAnUnattachedIndicatorToTheConstruct)
{
    Document doc;
    Construct* c = doc.addConstruct();
    Indicator* orphan = addNamed(doc, nullptr, "x1");
    orphan->x = 77;
    Indicator* attached = doc.attachIndicator(*c, *orphan);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(doc.unattachedCount(), 0);
    EXPECT_EQ(c->indicatorCount(), 1);
    EXPECT_EQ(nameOf(doc, *attached), "x1");
    EXPECT_EQ(attached->x, 77);
}

TEST(Document, SimpleDeletesKeepCountsInStep)
{
    Document doc;
    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    Indicator* x = doc.addIndicator(a);
    Indicator* orphan = doc.addIndicator(nullptr);
    TextItem* t = doc.addTextItem();
    ConstructLink* link = doc.addLink(*a, *b);

    EXPECT_EQ(doc.deleteAttachedIndicator(*a, *x), kOk);
    EXPECT_EQ(doc.deleteUnattachedIndicator(*orphan), kOk);
    EXPECT_EQ(doc.deleteTextItem(*t), kOk);
    EXPECT_EQ(doc.deleteLink(*a, *link), kOk);
    EXPECT_EQ(a->indicatorCount(), 0);
    EXPECT_EQ(doc.unattachedCount(), 0);
    EXPECT_EQ(doc.textCount(), 0);
    EXPECT_EQ(a->linkCount(), 0);
    EXPECT_EQ(doc.nameCount(), 1) << "names stay until the table is compacted";
}

TEST(Document, ReversingALinkMovesItToTheTarget)
{
    Document doc;
    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    ConstructLink* link = doc.addLink(*a, *b);
    ASSERT_EQ(doc.reverseLink(*a, *link), kOk);
    EXPECT_EQ(a->linkCount(), 0);
    EXPECT_EQ(targets(*b), (std::vector<int>{0}));
}

TEST(Document, TogglesFlipTheirFlags)
{
    Document doc;
    Construct* c = doc.addConstruct();
    doc.toggleIndicatorDirection(*c);
    doc.toggleGhost(*c);
    doc.toggleShowIndicators(*c);
    EXPECT_TRUE(c->indicatorsInward);
    EXPECT_TRUE(c->ghost);
    EXPECT_FALSE(c->showIndicators);
    doc.toggleIndicatorDirection(*c);
    doc.toggleGhost(*c);
    doc.toggleShowIndicators(*c);
    EXPECT_FALSE(c->indicatorsInward);
    EXPECT_FALSE(c->ghost);
    EXPECT_TRUE(c->showIndicators);
}

TEST(Document, CompactionDropsUnusedNamesAndKeepsIndicatorsOnTheirNames)
{
    Document doc;
    for (const char* name : {"unused1", "b", "unused2", "d", "e", "unused3"})
        doc.findOrAddName(name);
    Construct* c = doc.addConstruct();
    Indicator prototype;
    prototype.nameIndex = doc.findName("d");
    Indicator* d = doc.addIndicator(c, &prototype, kKeepName);
    prototype.nameIndex = doc.findName("b");
    Indicator* b = doc.addIndicator(c, &prototype, kKeepName);
    prototype.nameIndex = doc.findName("e");
    Indicator* e = doc.addIndicator(nullptr, &prototype, kKeepName);
    doc.nameAt(doc.findName("d"))->missingValue = -9.0;

    ASSERT_EQ(doc.compactNames(), kOk);

    ASSERT_EQ(doc.nameCount(), 3);
    EXPECT_EQ(doc.nameAt(0)->name.str(), "b");
    EXPECT_EQ(doc.nameAt(1)->name.str(), "d");
    EXPECT_EQ(doc.nameAt(2)->name.str(), "e");
    EXPECT_EQ(nameOf(doc, *d), "d");
    EXPECT_EQ(nameOf(doc, *b), "b");
    EXPECT_EQ(nameOf(doc, *e), "e");
    EXPECT_EQ(doc.nameAt(1)->missingValue, -9.0);
}

TEST(Document, CompactionKeepsAndFollowsTheCaseSelectionVariable)
{
    Document doc;
    doc.findOrAddName("dropped");
    doc.findOrAddName("selector");
    Indicator* x = addNamed(doc, doc.addConstruct(), "x");
    doc.settings.acceptanceType = static_cast<std::int16_t>(doc.findName("selector"));

    ASSERT_EQ(doc.compactNames(), kOk);

    EXPECT_EQ(doc.nameCount(), 2);
    EXPECT_EQ(doc.nameAt(doc.settings.acceptanceType)->name.str(), "selector");
    EXPECT_EQ(nameOf(doc, *x), "x");
}

TEST(Document, CompactionWithADanglingNameIndexChangesNothing)
{
    struct Case {
        bool attached;
        const char* report;
    } cases[] = {{true, "PLS - Internal Error (pg10)"}, {false, "PLS - Internal Error (pg11)"}};
    for (const Case& k : cases) {
        RecordingHost host;
        Document doc(&host);
        doc.findOrAddName("unused");
        Indicator prototype;
        prototype.nameIndex = 5;
        doc.addIndicator(k.attached ? doc.addConstruct() : nullptr, &prototype, kKeepName);

        EXPECT_EQ(doc.compactNames(), kFailed);
        EXPECT_EQ(host.firstLines(), (std::vector<std::string>{k.report}));
        EXPECT_EQ(doc.nameCount(), 1);
    }
}

TEST(Document, MissingElementsAreInternalErrors)
{
    RecordingHost host;
    Document doc(&host);
    Construct* c = doc.addConstruct();
    Indicator* x = doc.addIndicator(c);
    Document other;
    Construct* stranger = other.addConstruct();
    Indicator badName;
    badName.nameIndex = 42;

    EXPECT_EQ(doc.expectConstruct(3), nullptr);
    EXPECT_EQ(doc.nameOf(badName), nullptr);
    EXPECT_EQ(doc.deleteConstruct(*stranger), kFailed);
    EXPECT_EQ(doc.deleteAttachedIndicator(*stranger, *x), kFailed);
    c->links.append()->target = 9;
    EXPECT_EQ(doc.reverseLink(*c, *c->links.begin()), kFailed);

    EXPECT_EQ(host.firstLines(),
              (std::vector<std::string>{"PLS - Internal Error (pg1)",
                                        "PLS - Internal Error (pg3)",
                                        "PLS - Internal Error (pg4)",
                                        "PLS - Internal Error (pg4)",
                                        "PLS - Internal Error (pg5)"}));
    EXPECT_EQ(host.boxes[0].caption, "PLS Unexpected Error");
    EXPECT_EQ(doc.constructCount(), 1);
    EXPECT_EQ(c->indicatorCount(), 1);
}

TEST(Document, InternalErrorsWithoutAHostAreSilent)
{
    Document doc;
    EXPECT_EQ(doc.expectConstruct(0), nullptr);
}

TEST(Document, RenumberingFollowsDeckOrder)
{
    Document doc;
    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    Construct* c = doc.addConstruct();
    Indicator* b1 = doc.addIndicator(b);
    Indicator* a1 = doc.addIndicator(a);
    Indicator* a2 = doc.addIndicator(a);
    ConstructLink* cb = doc.addLink(*c, *b);
    ConstructLink* ab = doc.addLink(*a, *b);
    ConstructLink* ac = doc.addLink(*a, *c);
    doc.renumber();
    EXPECT_EQ((std::vector<int>{a->sequence, b->sequence, c->sequence}),
              (std::vector<int>{0, 1, 2}));
    EXPECT_EQ((std::vector<int>{a1->sequence, a2->sequence, b1->sequence}),
              (std::vector<int>{0, 1, 2}));
    EXPECT_EQ((std::vector<int>{ab->sequence, ac->sequence, cb->sequence}),
              (std::vector<int>{0, 1, 2}));
}

TEST(Document, DeckOrderSkipsGhostsAndUnattachedIndicators)
{
    Document doc;
    Construct* a = doc.addConstruct();
    Construct* ghost = doc.addConstruct();
    Construct* c = doc.addConstruct();
    ghost->ghost = true;
    Indicator* a1 = doc.addIndicator(a);
    doc.addIndicator(ghost);
    Indicator* c1 = doc.addIndicator(c);
    Indicator* c2 = doc.addIndicator(c);
    doc.addIndicator(nullptr);

    EXPECT_EQ(doc.deckBlocks(), (std::vector<const Construct*>{a, c}));
    std::vector<DeckColumn> columns = doc.deckColumns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].indicator, a1);
    EXPECT_EQ(columns[1].block, c);
    EXPECT_EQ(columns[1].indicator, c1);
    EXPECT_EQ(columns[2].indicator, c2);
}

TEST(Document, HidingValuesClearsOnlyTheDisplayBits)
{
    Document doc;
    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    Indicator* x = doc.addIndicator(a);
    ConstructLink* link = doc.addLink(*a, *b);
    const std::uint8_t both = kValuePresent | kValueDisplayed;
    a->valueFlags.fill(both);
    x->valueFlags.fill(both);
    link->valueFlag = both;

    doc.hideValues();

    for (std::uint8_t flag : a->valueFlags)
        EXPECT_EQ(flag, kValuePresent);
    for (std::uint8_t flag : x->valueFlags)
        EXPECT_EQ(flag, kValuePresent);
    EXPECT_EQ(link->valueFlag, kValuePresent);
    EXPECT_FALSE(valueShown(link->valueFlag));
}

TEST(Document, DisplayBitsReachOnlyEndogenousConstructs)
{
    Document doc;
    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    Indicator* x = doc.addIndicator(a);
    ConstructLink* link = doc.addLink(*a, *b);
    a->valueFlags.fill(kValuePresent);
    b->valueFlags.fill(kValuePresent);
    x->valueFlags.fill(kValuePresent);
    link->valueFlag = kValuePresent;

    doc.setDisplayBits(ValueClass::Constructs, true);
    EXPECT_FALSE(a->endogenous);
    EXPECT_TRUE(b->endogenous);
    EXPECT_FALSE(valueShown(a->valueFlags[kConstructRSquared]));
    EXPECT_TRUE(valueShown(b->valueFlags[kConstructRSquared]));
    EXPECT_FALSE(valueShown(x->valueFlags[kIndicatorWeight])) << "other classes unchanged";

    doc.setDisplayBits(ValueClass::All, true);
    EXPECT_TRUE(valueShown(x->valueFlags[kIndicatorLoading]));
    EXPECT_TRUE(valueShown(link->valueFlag));
    doc.setDisplayBits(ValueClass::Links, false);
    EXPECT_FALSE(valueShown(link->valueFlag));
    EXPECT_TRUE(valueShown(x->valueFlags[kIndicatorLoading]));
}

TEST(Document, TextFieldsKeepTheirWidths)
{
    Document doc;
    Construct prototype;
    prototype.label = std::string(300, 'L');
    doc.title = std::string(40, 'T');
    doc.ownerLine = std::string(100, 'O');
    doc.description = std::string(2100, 'D');
    doc.files.rawData = std::string(3000, 'p');
    EXPECT_EQ(doc.addConstruct(&prototype, kKeepLabel)->label.size(), 256u);
    EXPECT_EQ(doc.title.size(), 32u);
    EXPECT_EQ(doc.ownerLine.size(), 80u);
    EXPECT_EQ(doc.description.size(), 2000u);
    EXPECT_EQ(doc.files.rawData.size(), 2048u);
    TextItem text;
    text.text = std::string(600, 'x');
    EXPECT_EQ(text.text.size(), 500u);
}

TEST(ErrorText, AppendCutsAtFiveHundredCharacters)
{
    ErrorText errors;
    EXPECT_TRUE(errors.append(std::string(490, 'a')));
    EXPECT_FALSE(errors.append("0123456789ABC"));
    EXPECT_EQ(errors.str().size(), 500u);
    EXPECT_EQ(errors.str().substr(490), "0123456789");
    EXPECT_FALSE(errors.append("more"));
    EXPECT_EQ(errors.str().size(), 500u);
    errors.clear();
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kestrova
