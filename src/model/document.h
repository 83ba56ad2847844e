// Document: the one open path model. It holds the constructs with their indicators and
// links, the text items, the unattached indicators and the indicator-name table, the run
// settings and the linked file names with the shape of the raw data file. The state of a run
// is not the document's: the pipeline keeps it (support/run_state.h), and the messages of a
// stage go where its caller says (model/error_text.h). Every editing operation keeps list
// lengths, references by index and the selection consistent, records an undo step, sets the
// modified flag and tells the observers what changed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/bounded_text.h"
#include "model/document_observer.h"
#include "model/edit_history.h"
#include "model/elements.h"
#include "model/linked_files.h"
#include "model/object_list.h"
#include "model/run_settings.h"
#include "model/selection.h"

namespace kestrova {

class Host;

// Status codes of the model operations.
inline constexpr int kOk = 0;
inline constexpr int kFailed = -32000;
inline constexpr int kOutOfMemory = -31999;

// What the header of the linked raw data file holds: its variables and cases (0 before a
// header was read).
struct RawDataShape {
    std::int32_t variables = 0;
    std::int32_t cases = 0;
};

// A construct and an attached indicator, one column of a deck's data in deck order.
struct DeckColumn {
    const Construct* block;
    const Indicator* indicator;
};

// Classes of values whose display bits are switched together.
enum class ValueClass { All, Constructs, Indicators, Links };

class Document {
public:
    // An empty document with the default run settings; HOST (may be null) receives the
    // internal-error reports.
    explicit Document(Host* host = nullptr);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    // Tells the observers that are still registered that the document is going away.
    ~Document();

    // The host that receives internal-error reports, or null.
    Host* host() const { return host_; }
    // Makes HOST (may be null) the receiver of internal-error reports and memory messages.
    void setHost(Host* host) { host_ = host; }

    BoundedText<80> ownerLine;
    BoundedText<2000> description;  // the deck's comment block
    BoundedText<32> title;          // the deck's title card
    RunSettings settings;
    LinkedFiles files;
    BoundedText<kMaxPath> graphPath;   // the graph file the document was read from
    BoundedText<256> acceptanceVariable;  // name used by case selection kind -3
    std::int16_t scrollX = 0;
    std::int16_t scrollY = 0;
    std::int16_t zoomPercent = 100;
    std::uint32_t kelvoOptions = 0;  // kKelvo* bits

    // The four lists. Add and remove through the operations below so that references and
    // the selection stay valid; fields of the elements may be changed directly.
    ObjectList<IndicatorName>& names() { return names_; }
    const ObjectList<IndicatorName>& names() const { return names_; }
    ObjectList<Construct>& constructs() { return constructs_; }
    const ObjectList<Construct>& constructs() const { return constructs_; }
    ObjectList<TextItem>& textItems() { return texts_; }
    const ObjectList<TextItem>& textItems() const { return texts_; }
    ObjectList<Indicator>& unattachedIndicators() { return unattached_; }
    const ObjectList<Indicator>& unattachedIndicators() const { return unattached_; }

    // Number of entries of the name table.
    int nameCount() const { return static_cast<int>(names_.count()); }
    // Number of constructs.
    int constructCount() const { return static_cast<int>(constructs_.count()); }
    // Number of text items.
    int textCount() const { return static_cast<int>(texts_.count()); }
    // Number of unattached indicators.
    int unattachedCount() const { return static_cast<int>(unattached_.count()); }

    // --- Adding -------------------------------------------------------------------------
    // Appends a construct. Fields whose bit is set in KEEP (kKeepPosition, kKeepLabel,
    // kKeepOwnDeflation, kKeepUseGlobalDeflation, kKeepShowIndicators) come from PROTOTYPE,
    // the others get their defaults (label "Construct_%d" of the number of constructs
    // before it); the direction and ghost flags come from PROTOTYPE when given. The new
    // construct has no indicators and links. Null when the list is full.
    Construct* addConstruct(const Construct* prototype = nullptr, unsigned keep = 0);
    // Appends an indicator to CONSTRUCT, or to the unattached indicators when CONSTRUCT is
    // null. Name index and position come from PROTOTYPE when kKeepName and kKeepPosition
    // are set in KEEP; otherwise the name is "indicator" and the position 500, 500.
    Indicator* addIndicator(Construct* construct, const Indicator* prototype = nullptr,
                            unsigned keep = 0);
    // Appends a text item; position and text come from PROTOTYPE when kKeepPosition and
    // kKeepText are set in KEEP, else 250, 250 and "Text Item_%d" of the number before it.
    TextItem* addTextItem(const TextItem* prototype = nullptr, unsigned keep = 0);
    // Appends to SOURCE's links a link to TARGET (by TARGET's current index).
    ConstructLink* addLink(Construct& source, const Construct& target);
    // Moves unattached INDICATOR to the end of CONSTRUCT's indicators; returns the attached
    // copy, or null when either is not in this document or the list is full.
    Indicator* attachIndicator(Construct& construct, Indicator& indicator);

    // --- Name table ---------------------------------------------------------------------
    // The index of NAME in the name table, appending it (with the use-global-missing-value
    // flag set) when absent; -1 when the table is full.
    int findOrAddName(std::string_view name);
    // As findOrAddName for NAME, a variable the linked raw data file holds: the table
    // follows the data file, so the name is added outside the undo history (as the
    // compaction of the table before a file's names are read).
    int findOrAddRawDataName(std::string_view name);
    // The index of NAME in the name table, or -1.
    int findName(std::string_view name) const;
    // The name-table entry at INDEX, or null.
    IndicatorName* nameAt(int index) { return names_.elementAt(index); }
    const IndicatorName* nameAt(int index) const { return names_.elementAt(index); }
    // The name-table entry of INDICATOR; a name index without a name is an internal error
    // and gives null.
    const IndicatorName* nameOf(const Indicator& indicator) const;

    // --- Lookups ------------------------------------------------------------------------
    // The construct at INDEX, or null.
    Construct* constructAt(int index) { return constructs_.elementAt(index); }
    const Construct* constructAt(int index) const { return constructs_.elementAt(index); }
    // The construct at INDEX where one must exist: a missing one is an internal error.
    Construct* expectConstruct(int index);
    // The index of construct C, or -1.
    int indexOf(const Construct& c) const { return constructs_.indexOf(&c); }
    // The link from construct A to construct B, or null.
    ConstructLink* linkBetween(Construct& a, const Construct& b);
    // The construct whose indicator list holds INDICATOR, or null.
    Construct* ownerOf(const Indicator& indicator);
    // The construct whose link list holds LINK, or null.
    Construct* sourceOf(const ConstructLink& link);

    // --- Editing ------------------------------------------------------------------------
    // Each returns kOk, or kFailed (after an internal-error report) when the object is not
    // where it should be. Removed objects also leave the selection.

    // Deletes construct C with its indicators and outgoing links; links to it disappear and
    // link targets and the blindfold construct above it move down by one.
    int deleteConstruct(Construct& c);
    // Deletes INDICATOR from construct C.
    int deleteAttachedIndicator(Construct& c, Indicator& indicator);
    // Cuts the link between construct C and its INDICATOR: the indicator moves to the end of
    // the unattached indicators with its name and position.
    int deleteIndicatorLink(Construct& c, Indicator& indicator);
    // Deletes unattached INDICATOR.
    int deleteUnattachedIndicator(Indicator& indicator);
    // Deletes text item T.
    int deleteTextItem(TextItem& t);
    // Deletes LINK from SOURCE's links.
    int deleteLink(Construct& source, ConstructLink& link);
    // Replaces LINK from SOURCE to its target by a link from the target to SOURCE.
    int reverseLink(Construct& source, ConstructLink& link);
    // Flips construct C's indicator direction (reflective/formative).
    void toggleIndicatorDirection(Construct& c);
    // Flips whether construct C shows its indicators; hidden indicators leave the selection.
    void toggleShowIndicators(Construct& c);
    // Flips construct C's ghost flag.
    void toggleGhost(Construct& c);

    // Moves the object of ENTRY (a construct, an indicator or a text item) to X, Y. Moves
    // with the same nonzero DRAG that follow one another are undone as one step.
    int moveObject(const SelectionEntry& entry, int x, int y, MergeKey drag = 0);
    // Shifts every selected construct (with the indicators of a collapsed one), indicator
    // and text item by DX, DY: one undo step, one change notification.
    void moveSelection(int dx, int dy);
    // Flips whether the value of the link of ENTRY is displayed: a construct link's path
    // coefficient, or all values of an indicator link (shown when the weight is hidden).
    // Like the values, the display bits are no undo step.
    int toggleValueDisplay(const SelectionEntry& entry);
    // Gives construct C the label LABEL.
    int relabelConstruct(Construct& c, std::string_view label);
    // Gives text item T the text TEXT.
    int setText(TextItem& t, std::string_view text);
    // Gives INDICATOR the name NAME (found in the name table or added to it).
    int renameIndicator(Indicator& indicator, std::string_view name);
    // Sets construct C's own deflation value and whether it follows the DEFLATION setting.
    int setDeflation(Construct& c, int ownDeflation, bool useGlobalDeflation);
    // Sets the missing value of the name-table entry at NAME_INDEX: the global one when
    // USE_GLOBAL, else VALUE.
    int setMissingValue(int nameIndex, bool useGlobal, double value);

    // --- Settings, texts and files ------------------------------------------------------
    // Each replaces one part of the document; giving the value it already has changes
    // nothing.
    void setSettings(const RunSettings& newSettings);
    void setOwnerLine(std::string_view text);
    void setDescription(std::string_view text);
    void setTitle(std::string_view text);
    void setAcceptanceVariable(std::string_view name);
    void setKelvoOptions(std::uint32_t options);
    void setLinkedFiles(const LinkedFiles& newFiles);
    // A run moved settings on (the random generator's seed, a jackknife number of 0 taken
    // as 1): replaces the settings as setSettings does, but outside the undo history.
    void setSettingsFromRun(const RunSettings& newSettings);

    // --- The linked raw data file -------------------------------------------------------
    // What the last header read of the raw data file found.
    const RawDataShape& rawShape() const { return rawShape_; }
    // Records what a header read found. A fact of the linked file, not an edit: no undo
    // step, and the modified flag stays as it is.
    void setRawShape(RawDataShape shape) { rawShape_ = shape; }

    // --- Edit groups, undo and redo -----------------------------------------------------
    // Edits made between beginEdit() and the matching endEdit() form one undo step, and
    // the observers hear of them once per kind of change when the outermost group ends.
    void beginEdit();
    void endEdit();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // Undoes the last step (the selection is emptied); false when there is none.
    bool undo();
    // Redoes the step undone last; false when there is none.
    bool redo();
    // The undo history.
    const EditHistory& history() const { return history_; }

    // --- Modified flag and observers ----------------------------------------------------
    // True when the document changed since it was created, read or saved.
    bool modified() const { return modified_; }
    // The document is now as it is on disk: clears the modified flag.
    void markSaved();
    // Counts the changes that can change what a run of the model gives: every change but
    // moves and values (undo and redo count too).
    std::uint64_t revision() const { return revision_; }
    // Forgets the undo history; the document counts as saved (a newly read graph file).
    void resetHistory();
    // OBSERVER hears of every change until it is removed; it must outlive its registration.
    void addObserver(DocumentObserver& observer);
    void removeObserver(DocumentObserver& observer);

    // --- Selection ----------------------------------------------------------------------
    // The selection; objects removed from the document leave it.
    Selection& selection() { return selection_; }
    const Selection& selection() const { return selection_; }
    // Adds ENTRY to the selection; see Selection::add.
    int select(const SelectionEntry& entry) { return selection_.add(entry, host_); }
    // Adds to the selection every object strictly inside the rectangle with corners
    // (X1, Y1) and (X2, Y2), in either order, then the links between selected constructs.
    // Returns kOk or kOutOfMemory.
    int selectArea(int x1, int y1, int x2, int y2);
    // Deletes every selected object in selection order and empties the selection.
    int deleteSelection();

    // --- Numbering and values -----------------------------------------------------------
    // Numbers constructs, attached indicators and links 0, 1, 2 ... in deck order.
    void renumber();
    // Drops the names no indicator (or case selection) uses, keeping the others in order and
    // every reference valid. Returns kOk, or kFailed after an internal-error report (then
    // nothing changes).
    int compactNames();
    // Number of attached indicators over all constructs.
    int totalAttachedIndicators() const;
    // Number of construct links over all constructs.
    int totalLinks() const;
    // The deck's blocks: the constructs that are not ghosts, in list order.
    std::vector<const Construct*> deckBlocks() const;
    // The deck's data columns: each block's attached indicators in order.
    std::vector<DeckColumn> deckColumns() const;
    // Clears the display bit of every value in the model.
    void hideValues();
    // Marks as endogenous exactly the constructs some link targets.
    void recomputeEndogenous();
    // Results were written into the value slots of the model's objects (extraction, sign
    // correction): sets the modified flag and tells the observers. Not an undo step.
    void valuesWritten();
    // Sets (ON) or clears the display bits of the values of WHICH; recomputes the endogenous
    // marks first, and only endogenous constructs get their bits set.
    void setDisplayBits(ValueClass which, bool on);

private:
    void forgetIndicator(Indicator& indicator);
    void forgetConstructLists(Construct& c);
    int deleteEntry(const SelectionEntry& entry);

    // findOrAddName, the name added as an edit (an undo step) or outside the history.
    int addName(std::string_view name, bool edit);
    // Called before an edit changes the content: records the undo step it needs.
    void recordEdit(MergeKey key = 0);
    // Called after a change of kind KIND to OBJECTS: sets the modified flag and tells the
    // observers (at the end of the edit group when one is open).
    void changed(ChangeKind kind, std::vector<ObjectRef> objects = {});
    // A change outside the undo history (results written, names compacted).
    void changedOutside(ChangeKind kind, std::vector<ObjectRef> objects = {});
    void setModified(bool modified);
    void notify(const DocumentChange& change);
    DocumentState capture() const;
    void restore(DocumentState state);
    ObjectRef refOf(const Construct& c) const;
    ObjectRef refOf(const SelectionEntry& entry) const;

    Host* host_;
    RawDataShape rawShape_;
    ObjectList<IndicatorName> names_;
    ObjectList<Construct> constructs_;
    ObjectList<TextItem> texts_;
    ObjectList<Indicator> unattached_;
    Selection selection_;
    EditHistory history_;
    std::vector<DocumentObserver*> observers_;
    std::vector<DocumentChange> pending_;  // changes of the open edit group, one per kind
    int editDepth_ = 0;
    std::uint64_t revision_ = 0;
    bool editRecorded_ = false;  // the open edit group has its undo step
    bool modified_ = false;
};

// Groups the edits made during its lifetime into one undo step (see Document::beginEdit).
class EditGroup {
public:
    explicit EditGroup(Document& document) : document_(document) { document_.beginEdit(); }
    ~EditGroup() { document_.endEdit(); }
    EditGroup(const EditGroup&) = delete;
    EditGroup& operator=(const EditGroup&) = delete;

private:
    Document& document_;
};

// Keeps the one open document: a second one cannot be created while the first exists.
class DocumentSlot {
public:
    // Creates the document with HOST; null when one is already open.
    Document* create(Host* host);
    // Releases the open document, if any.
    void release() { document_.reset(); }
    // The open document, or null.
    Document* current() const { return document_.get(); }

private:
    std::unique_ptr<Document> document_;
};

}  // namespace kestrova
