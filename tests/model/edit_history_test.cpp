#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/graph_file.h"
#include "model/object_text.h"
#include "support/file_stream.h"

namespace kestrova {
namespace {

// Three constructs A -> B -> C with two indicators each, a text item, an unattached
// indicator, blindfolding on C, and saved (clean) as it stands.
void buildChainModel(Document& doc)
{
    for (const char* label : {"A", "B", "C"}) {
        Construct prototype;
        prototype.label = label;
        Construct* c = doc.addConstruct(&prototype, kKeepLabel);
        for (int i = 0; i < 2; ++i)
            doc.renameIndicator(*doc.addIndicator(c), std::string(label) + std::to_string(i));
    }
    doc.addLink(*doc.constructAt(0), *doc.constructAt(1));
    doc.addLink(*doc.constructAt(1), *doc.constructAt(2));
    doc.addTextItem();
    doc.renameIndicator(*doc.addIndicator(nullptr), "loose");
    RunSettings settings = doc.settings;
    chooseBlindfoldConstruct(settings, 2, 7);
    doc.setSettings(settings);
    doc.resetHistory();
}

Construct& constructOf(Document& doc, int index) { return *doc.constructAt(index); }
Indicator& indicatorOf(Document& doc, int construct, int index)
{
    return *constructOf(doc, construct).indicators.elementAt(index);
}
Indicator& loose(Document& doc) { return *doc.unattachedIndicators().elementAt(0); }
TextItem& text(Document& doc) { return *doc.textItems().elementAt(0); }
ConstructLink& link(Document& doc, int source) { return *constructOf(doc, source).links.elementAt(0); }

struct EditCase {
    const char* name;
    std::function<void(Document&)> edit;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const std::vector<EditCase>& editCases()
{
    static const std::vector<EditCase> cases = {
        {"AddConstruct", [](Document& d) { d.addConstruct(); }},
        {"AddAttachedIndicator", [](Document& d) { d.addIndicator(&constructOf(d, 1)); }},
        {"AddUnattachedIndicator", [](Document& d) { d.addIndicator(nullptr); }},
        {"AddTextItem", [](Document& d) { d.addTextItem(); }},
        {"AddLink", [](Document& d) { d.addLink(constructOf(d, 2), constructOf(d, 0)); }},
        {"AttachIndicator", [](Document& d) { d.attachIndicator(constructOf(d, 0), loose(d)); }},
        {"DeleteConstruct", [](Document& d) { d.deleteConstruct(constructOf(d, 1)); }},
        {"DeleteBlindfoldConstruct", [](Document& d) { d.deleteConstruct(constructOf(d, 2)); }},
        {"DeleteAttachedIndicator",
         [](Document& d) { d.deleteAttachedIndicator(constructOf(d, 0), indicatorOf(d, 0, 1)); }},
        {"DeleteIndicatorLink",
         [](Document& d) { d.deleteIndicatorLink(constructOf(d, 0), indicatorOf(d, 0, 0)); }},
        {"DeleteUnattachedIndicator", [](Document& d) { d.deleteUnattachedIndicator(loose(d)); }},
        {"DeleteTextItem", [](Document& d) { d.deleteTextItem(text(d)); }},
        {"DeleteLink", [](Document& d) { d.deleteLink(constructOf(d, 0), link(d, 0)); }},
        {"ReverseLink", [](Document& d) { d.reverseLink(constructOf(d, 1), link(d, 1)); }},
        {"ToggleDirection", [](Document& d) { d.toggleIndicatorDirection(constructOf(d, 0)); }},
        {"ToggleGhost", [](Document& d) { d.toggleGhost(constructOf(d, 1)); }},
        {"ToggleShowIndicators", [](Document& d) { d.toggleShowIndicators(constructOf(d, 2)); }},
        {"MoveConstruct",
         [](Document& d) { d.moveObject(SelectionEntry::forConstruct(constructOf(d, 0)), 321, 123); }},
        {"MoveAttachedIndicator",
         [](Document& d) {
             d.moveObject(SelectionEntry::forAttachedIndicator(constructOf(d, 1), indicatorOf(d, 1, 1)),
                          40, 41);
         }},
        {"MoveUnattachedIndicator",
         [](Document& d) { d.moveObject(SelectionEntry::forUnattachedIndicator(loose(d)), 7, 8); }},
        {"MoveTextItem",
         [](Document& d) { d.moveObject(SelectionEntry::forTextItem(text(d)), 900, 20); }},
        {"MoveSelection",
         [](Document& d) {
             d.select(SelectionEntry::forConstruct(constructOf(d, 0)));
             d.select(SelectionEntry::forUnattachedIndicator(loose(d)));
             d.select(SelectionEntry::forTextItem(text(d)));
             d.select(SelectionEntry::forLink(constructOf(d, 0), link(d, 0)));
             d.moveSelection(15, -5);
         }},
        {"RelabelConstruct", [](Document& d) { d.relabelConstruct(constructOf(d, 0), "Loyalty"); }},
        {"SetText", [](Document& d) { d.setText(text(d), "a note\r\nover two lines"); }},
        {"RenameIndicatorToNewName",
         [](Document& d) { d.renameIndicator(indicatorOf(d, 0, 0), "fresh"); }},
        {"RenameIndicatorToKnownName",
         [](Document& d) { d.renameIndicator(indicatorOf(d, 0, 0), "C1"); }},
        {"SetDeflation", [](Document& d) { d.setDeflation(constructOf(d, 1), kNoDeflation, false); }},
        {"SetMissingValue", [](Document& d) { d.setMissingValue(1, false, -99.0); }},
        {"ChangeRunOptions",
         [](Document& d) {
             RunSettings s = d.settings;
             s.maxIterations = 300;
             s.innerWeighting = 2;
             setBlindfoldBlock(s, 0);
             d.setSettings(s);
         }},
        {"SetDescription", [](Document& d) { d.setDescription("what this model is for"); }},
        {"SetTitle", [](Document& d) { d.setTitle("ECSI"); }},
        {"LinkFiles",
         [](Document& d) {
             LinkedFiles files = d.files;
             files.rawData = "/data/ecsi.raw";
             files.deck = "/data/ecsi.pls";
             d.setLinkedFiles(files);
         }},
        {"Paste",
         [](Document& d) {
             d.selection().clear();
             d.select(SelectionEntry::forConstruct(constructOf(d, 0)));
             d.select(SelectionEntry::forConstruct(constructOf(d, 1)));
             d.select(SelectionEntry::forLink(constructOf(d, 0), link(d, 0)));
             d.select(SelectionEntry::forTextItem(text(d)));
             pasteObjectText(d, objectText(d));
         }},
        {"DeleteSelection",
         [](Document& d) {
             d.selectArea(0, 0, 1000, 1000);
             d.deleteSelection();
         }},
    };
    return cases;
}

class UndoRedo : public ::testing::TestWithParam<EditCase> {};

TEST_P(UndoRedo, UndoGivesTheDocumentBeforeAndRedoTheDocumentAfter)
{
    Document doc;
    buildChainModel(doc);
    const std::string before = encodeGraphFile(doc);
    ASSERT_FALSE(doc.modified());
    ASSERT_FALSE(doc.canUndo());

    GetParam().edit(doc);
    const std::string after = encodeGraphFile(doc);
    ASSERT_NE(after, before) << "the edit changed nothing";
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.history().undoCount(), 1u) << "one user edit is one step";

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(encodeGraphFile(doc), before);
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_TRUE(doc.selection().empty());

    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(encodeGraphFile(doc), after);
    EXPECT_TRUE(doc.modified());
    EXPECT_FALSE(doc.canRedo());

    doc.markSaved();
    EXPECT_FALSE(doc.modified());
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.modified()) << "the saved state is the one after the edit";
    ASSERT_TRUE(doc.redo());
    EXPECT_FALSE(doc.modified());
}

INSTANTIATE_TEST_SUITE_P(EveryEdit, UndoRedo, ::testing::ValuesIn(editCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UndoRedo, ADragOfTwentyMovesUndoesInOneStep)
{
    Document doc;
    buildChainModel(doc);
    const std::string before = encodeGraphFile(doc);
    const SelectionEntry entry = SelectionEntry::forConstruct(constructOf(doc, 1));
    constexpr MergeKey kDrag = 17;
    for (int step = 1; step <= 20; ++step)
        doc.moveObject(entry, 200 + 5 * step, 200 + 3 * step, kDrag);
    EXPECT_EQ(constructOf(doc, 1).x, 300);
    EXPECT_EQ(doc.history().undoCount(), 1u);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(encodeGraphFile(doc), before);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.modified());
}

TEST(UndoRedo, MovingACollapsedConstructTakesItsHiddenIndicatorsAlong)
{
    Document doc;
    buildChainModel(doc);
    doc.toggleShowIndicators(constructOf(doc, 1));
    doc.select(SelectionEntry::forConstruct(constructOf(doc, 1)));
    const int indicatorX = indicatorOf(doc, 1, 0).x;
    const int constructY = constructOf(doc, 1).y;
    const std::size_t steps = doc.history().undoCount();

    doc.moveSelection(-20, 30);
    EXPECT_EQ(indicatorOf(doc, 1, 0).x, indicatorX - 20);
    EXPECT_EQ(constructOf(doc, 1).y, constructY + 30);
    EXPECT_EQ(doc.history().undoCount(), steps + 1);
    doc.undo();
    EXPECT_EQ(indicatorOf(doc, 1, 0).x, indicatorX);
}

TEST(UndoRedo, MovesOfTwoDragsOrAroundAnotherEditAreSeparateSteps)
{
    Document doc;
    buildChainModel(doc);
    const SelectionEntry entry = SelectionEntry::forConstruct(constructOf(doc, 0));
    doc.moveObject(entry, 10, 10, 1);
    doc.moveObject(entry, 20, 20, 1);
    doc.moveObject(entry, 30, 30, 2);  // a new drag
    doc.toggleGhost(constructOf(doc, 0));
    doc.moveObject(entry, 40, 40, 2);  // the same drag key after another edit
    EXPECT_EQ(doc.history().undoCount(), 4u);
    doc.undo();
    doc.undo();
    doc.undo();
    EXPECT_EQ(constructOf(doc, 0).x, 20);
}

TEST(UndoRedo, AMoveAfterSavingStartsANewStepSoTheSavedStateStaysReachable)
{
    Document doc;
    buildChainModel(doc);
    const SelectionEntry entry = SelectionEntry::forConstruct(constructOf(doc, 0));
    doc.moveObject(entry, 10, 10, 5);
    doc.markSaved();
    const std::string saved = encodeGraphFile(doc);
    doc.moveObject(entry, 20, 20, 5);
    EXPECT_TRUE(doc.modified());
    doc.undo();
    EXPECT_EQ(encodeGraphFile(doc), saved);
    EXPECT_FALSE(doc.modified());
}

TEST(UndoRedo, KeepsTheLastHundredSteps)
{
    Document doc;
    buildChainModel(doc);
    for (int i = 1; i <= 150; ++i)
        doc.relabelConstruct(constructOf(doc, 0), "label " + std::to_string(i));
    EXPECT_EQ(doc.history().undoCount(), EditHistory::kDefaultLimit);
    while (doc.undo()) {
    }
    EXPECT_EQ(constructOf(doc, 0).label.str(), "label 50");
    EXPECT_TRUE(doc.modified()) << "the saved state fell off the end of the history";
}

TEST(UndoRedo, ANewEditDropsTheRedoStepsAndASavedStateAmongThem)
{
    Document doc;
    buildChainModel(doc);
    doc.toggleGhost(constructOf(doc, 0));
    doc.markSaved();
    doc.undo();
    EXPECT_TRUE(doc.canRedo());
    doc.toggleGhost(constructOf(doc, 1));
    EXPECT_FALSE(doc.canRedo());
    EXPECT_TRUE(doc.modified());
    doc.undo();
    EXPECT_TRUE(doc.modified()) << "the saved state can no longer be reached";
}

TEST(UndoRedo, ValuesWrittenByARunAreNoStepButMarkTheDocumentModified)
{
    Document doc;
    buildChainModel(doc);
    doc.relabelConstruct(constructOf(doc, 0), "X");
    doc.markSaved();
    constructOf(doc, 1).values[kConstructRSquared] = 0.5;
    constructOf(doc, 1).valueFlags[kConstructRSquared] = kValuePresent | kValueDisplayed;
    doc.valuesWritten();
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.history().undoCount(), 1u);
    const std::string withValues = encodeGraphFile(doc);
    doc.undo();
    EXPECT_EQ(constructOf(doc, 0).label.str(), "A");
    doc.redo();
    EXPECT_EQ(encodeGraphFile(doc), withValues);
    EXPECT_TRUE(doc.modified()) << "the values were never saved";
}

TEST(UndoRedo, AnEditThatChangesNothingIsNoStep)
{
    Document doc;
    buildChainModel(doc);
    doc.relabelConstruct(constructOf(doc, 0), "A");
    doc.setSettings(doc.settings);
    doc.moveObject(SelectionEntry::forConstruct(constructOf(doc, 0)), constructOf(doc, 0).x, constructOf(doc, 0).y);
    doc.deleteSelection();
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.modified());
}

TEST(UndoRedo, ReadingAGraphFileLeavesNothingToUndo)
{
    Document source;
    buildChainModel(source);
    source.relabelConstruct(constructOf(source, 0), "read me");
    const std::string bytes = encodeGraphFile(source);

    FileStream::Opened opened = FileStream::openMemory(bytes);
    Document doc;
    ASSERT_EQ(readGraphStream(doc, *opened.stream), kOk);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(encodeGraphFile(doc), bytes);
}

}  // namespace
}  // namespace kestrova
