/*
 * Checks what a Document tells its observers: which kind of change, on which objects, and whether
 * the document now counts as modified. The table of cases runs each edit on a fresh copy of the
 * buildModel document and expects a single notification, even when the edit touches several
 * objects. The remaining tests cover undo and redo, silence after removal or an empty edit, and
 * the two orders in which observer and document can be destroyed. Expected objects are named by
 * kind, owner and index, so the cases rely on the exact order in which buildModel adds things.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/object_text.h"
#include "doubles/recording_observer.h"

namespace kestrova {
namespace {

// Two constructs A -> B, A with indicators a0 and a1, one text item, one unattached
// indicator "loose"; name table: indicator, a0, a1, loose.
void buildModel(Document& doc)
{
    // Each indicator is added under a default name and then renamed, which leaves the entry
    // "indicator" at index 0 with no user. The CompactNames case depends on that leftover.
    Construct* a = doc.addConstruct();
    doc.addConstruct();
    doc.renameIndicator(*doc.addIndicator(a), "a0");
    doc.renameIndicator(*doc.addIndicator(a), "a1");
    doc.addLink(*a, *doc.constructAt(1));
    doc.addTextItem();
    doc.renameIndicator(*doc.addIndicator(nullptr), "loose");
    // Makes this state the unmodified one, so a first edit reports true and undoing back to it
    // reports false.
    doc.resetHistory();
}

Construct& at(Document& doc, int index) { return *doc.constructAt(index); }
// Looks among the indicators of A alone.
Indicator& indicatorOf(Document& doc, int index) { return *at(doc, 0).indicators.elementAt(index); }

// The middle field is the owning construct's index, or -1 for objects held directly by the
// document.
ObjectRef construct(int index) { return {ObjectKind::Construct, -1, index}; }
ObjectRef attached(int owner, int index) { return {ObjectKind::AttachedIndicator, owner, index}; }
ObjectRef unattached(int index) { return {ObjectKind::UnattachedIndicator, -1, index}; }
ObjectRef linkRef(int owner, int index) { return {ObjectKind::Link, owner, index}; }
ObjectRef textRef(int index) { return {ObjectKind::TextItem, -1, index}; }
// The index is a place in the name table, so name(2) is a1.
ObjectRef name(int index) { return {ObjectKind::Name, -1, index}; }

struct ChangeCase {
    const char* name;
    std::function<void(Document&)> edit;
    DocumentChange expected;
};

// Lets googletest print a case by its name in messages; it is found because it shares the
// namespace of ChangeCase.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ObserverHears : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ObserverHears, EachChangeOnceWithWhatChanged)
{
    Document doc;
    buildModel(doc);
    RecordingObserver observer;
    // Registered after the model is built, so the building steps are not recorded.
    doc.addObserver(observer);

    GetParam().edit(doc);
    // ASSERT stops the test here, so changes[0] is not read from an empty vector.
    ASSERT_EQ(observer.changes.size(), 1u);
    EXPECT_EQ(observer.changes[0], GetParam().expected);
    EXPECT_EQ(observer.modifiedStates, std::vector<bool>{true});
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// made of letters, digits or underscores. References in Removed changes use the index the object
// had before the edit.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ObserverHears,
    ::testing::Values(
        ChangeCase{"AddConstruct", [](Document& d) { d.addConstruct(); },
                   {ChangeKind::Added, {construct(2)}}},
        ChangeCase{"AddIndicatorWithItsKnownName",
                   [](Document& d) { d.addIndicator(&at(d, 1)); },
                   {ChangeKind::Added, {attached(1, 0)}}},
        ChangeCase{"AddLink", [](Document& d) { d.addLink(at(d, 1), at(d, 0)); },
                   {ChangeKind::Added, {linkRef(1, 0)}}},
        ChangeCase{"DeleteConstruct", [](Document& d) { d.deleteConstruct(at(d, 1)); },
                   {ChangeKind::Removed, {construct(1)}}},
        ChangeCase{"DeleteText",
                   [](Document& d) { d.deleteTextItem(*d.textItems().elementAt(0)); },
                   {ChangeKind::Removed, {textRef(0)}}},
        ChangeCase{"DeleteSelection",
                   [](Document& d) {
                       // Selecting is not itself a change: these two calls add no notification,
                       // and the deletion reports both objects in one.
                       d.select(SelectionEntry::forAttachedIndicator(at(d, 0), indicatorOf(d, 1)));
                       d.select(SelectionEntry::forTextItem(*d.textItems().elementAt(0)));
                       d.deleteSelection();
                   },
                   {ChangeKind::Removed, {attached(0, 1), textRef(0)}}},
        ChangeCase{"MoveIndicator",
                   [](Document& d) {
                       d.moveObject(SelectionEntry::forAttachedIndicator(at(d, 0), indicatorOf(d, 1)),
                                    1, 2);
                   },
                   {ChangeKind::Moved, {attached(0, 1)}}},
        ChangeCase{"MoveSelection",
                   [](Document& d) {
                       d.select(SelectionEntry::forConstruct(at(d, 0)));
                       d.select(SelectionEntry::forTextItem(*d.textItems().elementAt(0)));
                       d.moveSelection(10, 0);
                   },
                   {ChangeKind::Moved, {construct(0), textRef(0)}}},
        ChangeCase{"ToggleLinkValueDisplay",
                   [](Document& d) {
                       d.toggleValueDisplay(SelectionEntry::forLink(at(d, 0), *at(d, 0).links.elementAt(0)));
                   },
                   {ChangeKind::Values, {linkRef(0, 0)}}},
        ChangeCase{"RelabelConstruct", [](Document& d) { d.relabelConstruct(at(d, 1), "B"); },
                   {ChangeKind::Renamed, {construct(1)}}},
        ChangeCase{"RenameUnattachedIndicator",
                   [](Document& d) {
                       // The name a0 is already in the table, and the change names the indicator
                       // alone, not a table entry.
                       d.renameIndicator(*d.unattachedIndicators().elementAt(0), "a0");
                   },
                   {ChangeKind::Renamed, {unattached(0)}}},
        ChangeCase{"CutIndicatorLink",
                   [](Document& d) { d.deleteIndicatorLink(at(d, 0), indicatorOf(d, 0)); },
                   {ChangeKind::Linked, {unattached(1)}}},
        ChangeCase{"AttachIndicator",
                   [](Document& d) {
                       // Linked changes give the place after the edit: the loose indicator becomes
                       // B's first. In the same way a cut a0 lands behind "loose" as
                       // unattached(1), and a reversed link moves to B's list as linkRef(1, 0).
                       d.attachIndicator(at(d, 1), *d.unattachedIndicators().elementAt(0));
                   },
                   {ChangeKind::Linked, {attached(1, 0)}}},
        ChangeCase{"ReverseLink",
                   [](Document& d) { d.reverseLink(at(d, 0), *at(d, 0).links.elementAt(0)); },
                   {ChangeKind::Linked, {linkRef(1, 0)}}},
        ChangeCase{"ToggleGhost", [](Document& d) { d.toggleGhost(at(d, 0)); },
                   {ChangeKind::Attributes, {construct(0)}}},
        ChangeCase{"SetMissingValue", [](Document& d) { d.setMissingValue(2, false, 9.0); },
                   {ChangeKind::Attributes, {name(2)}}},
        ChangeCase{"Settings",
                   [](Document& d) {
                       // setSettings takes the whole set, so the case copies the current one and
                       // alters a single field. Settings belong to no object, hence the empty
                       // list.
                       RunSettings s = d.settings;
                       s.dimensions = 3;
                       d.setSettings(s);
                   },
                   {ChangeKind::Settings, {}}},
        ChangeCase{"Title", [](Document& d) { d.setTitle("T"); }, {ChangeKind::Settings, {}}},
        ChangeCase{"Files",
                   [](Document& d) {
                       LinkedFiles files = d.files;
                       files.results = "out.txt";
                       d.setLinkedFiles(files);
                   },
                   {ChangeKind::Files, {}}},
        ChangeCase{"ValuesWritten", [](Document& d) { d.valuesWritten(); },
                   {ChangeKind::Values, {}}},
        ChangeCase{"CompactNames", [](Document& d) { d.compactNames(); },
                   {ChangeKind::Removed, {name(0)}}},
        ChangeCase{"Paste",
                   [](Document& d) {
                       // The copied text comes from the selection, so B must be selected first.
                       // The pasted construct goes to the end, index 2.
                       d.select(SelectionEntry::forConstruct(at(d, 1)));
                       pasteObjectText(d, objectText(d));
                   },
                   {ChangeKind::Added, {construct(2)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObserverLifetime, AnObserverGoneFirstLeavesTheListAndADocumentGoneFirstSaysSo)
{
    // Held by pointer so that the document can be destroyed while LATE still exists; plain locals
    // would end in the opposite order.
    auto doc = std::make_unique<Document>();
    {
        // The inner scope ends EARLY while the document lives on, so its destructor has to take it
        // off the list before the next edit.
        RecordingObserver early;
        doc->addObserver(early);
    }
    doc->addConstruct();  // reaches no destroyed observer

    struct Closing : RecordingObserver {
        bool closed = false;
        void documentClosed() override { closed = true; }
    } late;
    doc->addObserver(late);
    doc.reset();
    EXPECT_TRUE(late.closed);
}  // LATE's end must not touch the destroyed document

TEST(ObserverHears, UndoAndRedoAsAReplacedModelAndTheModifiedFlagFollowing)
{
    Document doc;
    buildModel(doc);
    // Done before the observer is added, which gives undo a step to take without recording it.
    doc.toggleGhost(at(doc, 0));
    RecordingObserver observer;
    doc.addObserver(observer);

    doc.undo();
    doc.redo();
    doc.markSaved();
    const DocumentChange replaced{ChangeKind::Replaced, {}};
    // Three calls but two changes: markSaved alters the modified flag and leaves the model alone.
    EXPECT_EQ(observer.changes, (std::vector<DocumentChange>{replaced, replaced}));
    EXPECT_EQ(observer.modifiedStates, (std::vector<bool>{false, true, false}));
}

TEST(ObserverHears, NothingOnceRemovedAndNothingForAnEditThatChangesNothing)
{
    Document doc;
    buildModel(doc);
    RecordingObserver observer;
    doc.addObserver(observer);
    // Setting the label it already has, and hiding values when none are shown, must both stay
    // silent.
    doc.relabelConstruct(at(doc, 0), at(doc, 0).label.str());
    doc.hideValues();
    EXPECT_TRUE(observer.changes.empty());
    doc.removeObserver(observer);
    doc.addConstruct();
    EXPECT_TRUE(observer.changes.empty());
    // The added construct does modify the document, yet a removed observer does not hear of the
    // flag either.
    EXPECT_TRUE(observer.modifiedStates.empty());
}

}  // namespace
}  // namespace kestrova
