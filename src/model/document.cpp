/*
 * Keeps a path diagram in memory as lists of constructs, links, indicators, text items and names,
 * and changes it so that edits can be undone and observers hear of them. An edit usually checks
 * its arguments, calls recordEdit while the old state is still whole, alters the lists and then
 * calls changed, which sets the modified flag and notifies. Between beginEdit and endEdit such
 * edits share one undo step, and their notifications wait for the outermost end. Links and
 * indicators refer to constructs and names by list index, while the selection holds pointers, so
 * removals have to repair the former and forget the latter. Changes from runs and raw data go
 * through changedOutside and take no snapshot.
 */
#include "model/document.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "support/internal_error.h"

namespace kestrova {

namespace {

// The name new indicators get.
constexpr std::string_view kNewIndicatorName = "indicator";

// All four comparisons are strict, so a point on the edge is outside, and a rectangle without
// width or height holds nothing: with left and right both 100, no x passes.
bool strictlyInside(std::int32_t x, std::int32_t y, int left, int top, int right, int bottom)
{
    return left < x && x < right && top < y && y < bottom;
}

// True when FIELD would change by taking TEXT.
template <std::size_t N>
bool differs(const BoundedText<N>& field, std::string_view text)
{
    // The field holds at most N characters, so TEXT is cut the same way before comparing. With N =
    // 3 and "abc" stored, "abcd" is no change, and the setters below then record no undo step for
    // it.
    return field != text.substr(0, N);
}

}  // namespace

Document::Document(Host* host) : host_(host) {}

// --- Adding ---------------------------------------------------------------------------

Construct* Document::addConstruct(const Construct* prototype, unsigned keep)
{
    // A full list is refused before recordEdit, so a failed call leaves neither an undo step nor a
    // changed document. The other adding methods keep the same order.
    if (constructs_.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return nullptr;
    }
    Construct fresh;
    // The number is the count before the append, so the first construct is Construct_0. Labels are
    // not unique: with three constructs, deleting the first leaves two, and the next one is named
    // Construct_2 again. Identify a construct by its index or pointer, not by its label.
    fresh.label = "Construct_" + std::to_string(constructs_.count());
    // A prototype hands over its arrow direction and ghost state unconditionally; the rest follows
    // only where KEEP has the bit. Its links and indicators are not taken over.
    if (prototype != nullptr) {
        fresh.indicatorsInward = prototype->indicatorsInward;
        fresh.ghost = prototype->ghost;
        if (keep & kKeepPosition) {
            fresh.x = prototype->x;
            fresh.y = prototype->y;
        }
        if (keep & kKeepLabel)
            fresh.label = prototype->label;
        if (keep & kKeepOwnDeflation)
            fresh.ownDeflation = prototype->ownDeflation;
        if (keep & kKeepUseGlobalDeflation)
            fresh.useGlobalDeflation = prototype->useGlobalDeflation;
        if (keep & kKeepShowIndicators)
            fresh.showIndicators = prototype->showIndicators;
    }
    // The snapshot must precede the append, or undoing would bring back a state that already holds
    // the new construct.
    recordEdit();
    Construct* added = constructs_.append(&fresh);
    // The reference carries a list index, so it can be built only once the construct is in the
    // list.
    changed(ChangeKind::Added, {refOf(*added)});
    return added;
}

// A null CONSTRUCT means the indicator goes to the unattached list. Returns the element in the
// list, or null when CONSTRUCT is not in this document, the list is full or the default name
// cannot be added.
Indicator* Document::addIndicator(Construct* construct, const Indicator* prototype,
                                  unsigned keep)
{
    if (construct != nullptr && !constructs_.contains(construct)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg1)");
        return nullptr;
    }
    ObjectList<Indicator>& list = construct != nullptr ? construct->indicators : unattached_;
    if (list.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return nullptr;
    }
    // Adding the default name may be an edit of its own. The group joins it to the adding of the
    // indicator, so one undo takes back both.
    EditGroup group(*this);
    Indicator fresh;
    if (prototype != nullptr && (keep & kKeepName)) {
        fresh.nameIndex = prototype->nameIndex;
    } else {
        // New indicators share one name table entry: the first call adds it, later ones find it.
        // On failure nothing has been recorded or changed yet, so returning here needs no
        // clean-up.
        int index = findOrAddName(kNewIndicatorName);
        if (index < 0)
            return nullptr;
        fresh.nameIndex = index;
    }
    if (prototype != nullptr && (keep & kKeepPosition)) {
        fresh.x = prototype->x;
        fresh.y = prototype->y;
    }
    recordEdit();
    Indicator* added = list.append(&fresh);
    changed(ChangeKind::Added,
            {construct != nullptr ? refOf(SelectionEntry::forAttachedIndicator(*construct, *added))
                                  : refOf(SelectionEntry::forUnattachedIndicator(*added))});
    return added;
}

TextItem* Document::addTextItem(const TextItem* prototype, unsigned keep)
{
    if (texts_.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return nullptr;
    }
    TextItem fresh;
    // Numbered by the current count like a construct's label, so after deletions a number can
    // occur twice.
    fresh.text = "Text Item_" + std::to_string(texts_.count());
    if (prototype != nullptr && (keep & kKeepPosition)) {
        fresh.x = prototype->x;
        fresh.y = prototype->y;
    }
    if (prototype != nullptr && (keep & kKeepText))
        fresh.text = prototype->text;
    recordEdit();
    TextItem* added = texts_.append(&fresh);
    changed(ChangeKind::Added, {refOf(SelectionEntry::forTextItem(*added))});
    return added;
}

// The link is stored in SOURCE and names its target by index. A link from a construct to itself or
// a second link between the same two is not refused here; geometry::linkAllowed is the test for
// that, to be made before the call.
ConstructLink* Document::addLink(Construct& source, const Construct& target)
{
    // indexOf doubles as the membership test: a negative result means TARGET is not in this
    // document.
    int targetIndex = indexOf(target);
    if (targetIndex < 0 || !constructs_.contains(&source)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg1)");
        return nullptr;
    }
    if (source.links.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return nullptr;
    }
    ConstructLink link;
    link.target = targetIndex;
    recordEdit();
    ConstructLink* added = source.links.append(&link);
    changed(ChangeKind::Added, {refOf(SelectionEntry::forLink(source, *added))});
    return added;
}

// Moves an indicator by copying it into the construct's list and removing the original. INDICATOR
// is gone afterwards, so callers must go on with the returned pointer.
Indicator* Document::attachIndicator(Construct& construct, Indicator& indicator)
{
    if (!constructs_.contains(&construct) || !unattached_.contains(&indicator)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return nullptr;
    }
    if (construct.indicators.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return nullptr;
    }
    recordEdit();
    // The copy comes first because the original is its source. Then the selection drops the old
    // address, and only then is the old element removed; in another order the copy or the
    // selection would refer to a removed object.
    Indicator* attached = construct.indicators.append(&indicator);
    forgetIndicator(indicator);
    unattached_.remove(&indicator);
    changed(ChangeKind::Linked, {refOf(SelectionEntry::forAttachedIndicator(construct, *attached))});
    return attached;
}

// --- Name table -----------------------------------------------------------------------

int Document::findOrAddName(std::string_view name)
{
    // A name added here is an edit the user can undo; findOrAddRawDataName adds one without an
    // undo step.
    return addName(name, true);
}

int Document::findOrAddRawDataName(std::string_view name)
{
    return addName(name, false);
}

// Returns the index of NAME, adding an entry if there is none, or -1 when the table is full. A
// name already present changes nothing, so it makes no undo step and no notification, whatever
// EDIT says.
int Document::addName(std::string_view name, bool edit)
{
    int index = findName(name);
    if (index >= 0)
        return index;
    if (names_.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return -1;
    }
    IndicatorName entry;
    // Assigning cuts the name to the field's capacity. findName cuts its argument likewise, so
    // looking up the same long name later finds this entry instead of adding another.
    entry.name = name;
    entry.useGlobalMissingValue = true;
    if (edit)
        recordEdit();
    names_.append(&entry);
    // The entry went to the end of the table, so its index is the new count less one.
    index = nameCount() - 1;
    std::vector<ObjectRef> added{{ObjectKind::Name, -1, index}};
    if (edit)
        changed(ChangeKind::Added, std::move(added));
    else
        changedOutside(ChangeKind::Added, std::move(added));
    return index;
}

// The comparison is exact, upper and lower case included, and the first match wins. Two names that
// differ only beyond the field width count as the same name.
int Document::findName(std::string_view name) const
{
    // Names are kept cut to their field width, so a longer NAME matches its stored prefix.
    std::string_view stored = name.substr(0, decltype(IndicatorName::name)::capacity);
    int index = 0;
    for (const IndicatorName& entry : names_) {
        if (entry.name == stored)
            return index;
        ++index;
    }
    return -1;
}

// The pointer leads into the name table and must not be kept across a change to it. A bad index is
// reported and gives null, which callers have to test.
const IndicatorName* Document::nameOf(const Indicator& indicator) const
{
    const IndicatorName* entry = nameAt(indicator.nameIndex);
    if (entry == nullptr)
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg3)");
    return entry;
}

// --- Lookups --------------------------------------------------------------------------

Construct* Document::expectConstruct(int index)
{
    Construct* c = constructAt(index);
    if (c == nullptr)
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg1)");
    return c;
}

// Finds only a link stored in A that points to B. To learn whether the two are joined in either
// direction, ask again with the arguments swapped.
ConstructLink* Document::linkBetween(Construct& a, const Construct& b)
{
    int target = indexOf(b);
    if (target < 0)
        return nullptr;
    for (ConstructLink& link : a.links)
        if (link.target == target)
            return &link;
    return nullptr;
}

// Searches the constructs one by one, as an indicator does not know its owner. Null means
// unattached or not in this document at all; renameIndicator tells the two apart with a second
// test.
Construct* Document::ownerOf(const Indicator& indicator)
{
    for (Construct& c : constructs_)
        if (c.indicators.contains(&indicator))
            return &c;
    return nullptr;
}

Construct* Document::sourceOf(const ConstructLink& link)
{
    for (Construct& c : constructs_)
        if (c.links.contains(&link))
            return &c;
    return nullptr;
}

// --- Editing --------------------------------------------------------------------------

void Document::forgetIndicator(Indicator& indicator) { selection_.forget(&indicator); }

// Must run while C is still in the list, since it walks C's own indicators and links. Removing C
// takes these with it, and a selection entry left behind would point at a removed object.
void Document::forgetConstructLists(Construct& c)
{
    for (Indicator& indicator : c.indicators)
        selection_.forget(&indicator);
    for (ConstructLink& link : c.links)
        selection_.forget(&link);
    selection_.forget(&c);
}

// Also removes the links that point to C from other constructs, and renumbers what refers to later
// constructs. The indicators of C go with it and do not become unattached.
int Document::deleteConstruct(Construct& c)
{
    // Taken before the removal: afterwards C has no index, yet the links, the blindfold setting
    // and the notification all need the old one.
    const int deleted = indexOf(c);
    if (deleted < 0) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    recordEdit();
    forgetConstructLists(c);
    constructs_.remove(&c);
    // Constructs behind the deleted one have moved up by one. If index 2 was deleted, a link to 1
    // stays, a link to 2 goes and a link to 4 becomes a link to 3.
    for (Construct& other : constructs_) {
        // Links to drop are collected first and removed after the loop, so that the list does not
        // change while it is being walked.
        std::vector<ConstructLink*> gone;
        for (ConstructLink& link : other.links) {
            if (link.target == deleted)
                gone.push_back(&link);
            else if (link.target > deleted)
                --link.target;
        }
        for (ConstructLink* link : gone) {
            selection_.forget(link);
            other.links.remove(link);
        }
    }
    // The blindfold construct is an index too: it follows its construct, and blindfolding
    // ends when that construct goes.
    RunSettings& s = settings;
    // The settings are altered directly, without setSettings, because the snapshot above already
    // covers them as part of the same undo step.
    if (s.blindfoldBlock != 0) {
        if (s.blindfoldConstruct == deleted)
            setBlindfoldBlock(s, 0);
        else if (s.blindfoldConstruct > deleted)
            --s.blindfoldConstruct;
    }
    changed(ChangeKind::Removed, {{ObjectKind::Construct, -1, deleted}});
    return kOk;
}

int Document::deleteAttachedIndicator(Construct& c, Indicator& indicator)
{
    if (!constructs_.contains(&c) || !c.indicators.contains(&indicator)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    // Built before the removal, as the indicator's position can no longer be looked up afterwards.
    // The other delete methods do the same.
    const ObjectRef removed = refOf(SelectionEntry::forAttachedIndicator(c, indicator));
    recordEdit();
    forgetIndicator(indicator);
    c.indicators.remove(&indicator);
    changed(ChangeKind::Removed, {removed});
    return kOk;
}

// Removes only the tie to the construct: the indicator lives on in the unattached list, the
// reverse of attachIndicator. That list needs room, so this deletion can fail for lack of space.
int Document::deleteIndicatorLink(Construct& c, Indicator& indicator)
{
    if (!constructs_.contains(&c) || !c.indicators.contains(&indicator)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    if (unattached_.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return kFailed;
    }
    recordEdit();
    // The copy in the unattached list is a new object. INDICATOR is invalid after the removal
    // below, and the notification therefore refers to the copy.
    Indicator* loose = unattached_.append(&indicator);
    forgetIndicator(indicator);
    c.indicators.remove(&indicator);
    changed(ChangeKind::Linked, {refOf(SelectionEntry::forUnattachedIndicator(*loose))});
    return kOk;
}

int Document::deleteUnattachedIndicator(Indicator& indicator)
{
    if (!unattached_.contains(&indicator)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    const ObjectRef removed = refOf(SelectionEntry::forUnattachedIndicator(indicator));
    recordEdit();
    forgetIndicator(indicator);
    unattached_.remove(&indicator);
    changed(ChangeKind::Removed, {removed});
    return kOk;
}

int Document::deleteTextItem(TextItem& t)
{
    if (!texts_.contains(&t)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    const ObjectRef removed = refOf(SelectionEntry::forTextItem(t));
    recordEdit();
    selection_.forget(&t);
    texts_.remove(&t);
    changed(ChangeKind::Removed, {removed});
    return kOk;
}

int Document::deleteLink(Construct& source, ConstructLink& link)
{
    if (!constructs_.contains(&source) || !source.links.contains(&link)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    const ObjectRef removed = refOf(SelectionEntry::forLink(source, link));
    recordEdit();
    selection_.forget(&link);
    source.links.remove(&link);
    changed(ChangeKind::Removed, {removed});
    return kOk;
}

// The link belongs to its source, so turning it round means removing it here and appending a new
// one to the target's list. LINK is invalid afterwards and the new link is not selected.
int Document::reverseLink(Construct& source, ConstructLink& link)
{
    const int sourceIndex = indexOf(source);
    if (sourceIndex < 0 || !source.links.contains(&link)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    // Fetched and checked before anything changes, because link.target cannot be read once the
    // link is removed.
    Construct* target = constructAt(link.target);
    if (target == nullptr) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg5)");
        return kFailed;
    }
    if (target->links.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return kFailed;
    }
    recordEdit();
    selection_.forget(&link);
    source.links.remove(&link);
    // Starts from the defaults: only the direction is set, and the value and display flag of the
    // old link are not carried over.
    ConstructLink reversed;
    reversed.target = sourceIndex;
    ConstructLink* added = target->links.append(&reversed);
    changed(ChangeKind::Linked, {refOf(SelectionEntry::forLink(*target, *added))});
    return kOk;
}

void Document::toggleIndicatorDirection(Construct& c)
{
    recordEdit();
    c.indicatorsInward = !c.indicatorsInward;
    changed(ChangeKind::Attributes, {refOf(c)});
}

void Document::toggleGhost(Construct& c)
{
    recordEdit();
    c.ghost = !c.ghost;
    changed(ChangeKind::Attributes, {refOf(c)});
}

// Collapsing also takes the construct's indicators out of the selection. An undo does not bring
// that selection back, as restoring a state empties it.
void Document::toggleShowIndicators(Construct& c)
{
    recordEdit();
    c.showIndicators = !c.showIndicators;
    // Hidden indicators can be neither seen nor picked, so they must not stay selected
    // (a Clear would delete them unseen).
    if (!c.showIndicators)
        for (Indicator& indicator : c.indicators)
            forgetIndicator(indicator);
    changed(ChangeKind::Attributes, {refOf(c)});
}

// Sets an absolute position and does not limit it to the drawing area. Calls with the same DRAG
// key can share one undo step when the history says the key continues, so a mouse drag need not
// leave a step for each movement.
int Document::moveObject(const SelectionEntry& entry, int x, int y, MergeKey drag)
{
    std::int32_t* px = nullptr;
    std::int32_t* py = nullptr;
    bool known = false;
    if (Construct* c = entry.construct(); c != nullptr && entry.kind == SelectionKind::Construct) {
        known = constructs_.contains(c);
        px = &c->x;
        py = &c->y;
    } else if (Indicator* i = entry.indicator(); i != nullptr) {
        known = entry.kind == SelectionKind::UnattachedIndicator
                    ? unattached_.contains(i)
                    : entry.owner != nullptr && entry.owner->indicators.contains(i);
        px = &i->x;
        py = &i->y;
    } else if (TextItem* t = entry.textItem(); t != nullptr) {
        known = texts_.contains(t);
        px = &t->x;
        py = &t->y;
    }
    // The pointers are followed only after this test. They stay null when ENTRY names a construct
    // link, which has no position of its own.
    if (!known) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    // An unmoved object makes no undo step and no notification.
    if (*px == x && *py == y)
        return kOk;
    recordEdit(drag);
    *px = x;
    *py = y;
    changed(ChangeKind::Moved, {refOf(entry)});
    return kOk;
}

// Shifts the whole selection as one undo step and one Moved notification. The offset is applied as
// given; geometry::limitOffset is there to cut it back beforehand.
void Document::moveSelection(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    EditGroup group(*this);
    const auto shift = [this, dx, dy](const SelectionEntry& entry, auto& object) {
        moveObject(entry, object.x + dx, object.y + dy);
    };
    // Copied: nothing here changes the selection, but moving must not depend on that.
    const std::vector<SelectionEntry> entries(selection_.begin(), selection_.end());
    for (const SelectionEntry& entry : entries) {
        switch (entry.kind) {
        case SelectionKind::Construct: {
            Construct& c = *entry.construct();
            shift(entry, c);
            // The indicators of a collapsed construct are hidden and must travel with it, while
            // shown ones stay unless selected themselves. As toggleShowIndicators drops hidden
            // indicators from the selection, collapsing does not lead to an indicator being
            // shifted twice here.
            if (!c.showIndicators)
                for (Indicator& i : c.indicators)
                    shift(SelectionEntry::forAttachedIndicator(c, i), i);
            break;
        }
        case SelectionKind::UnattachedIndicator:
        case SelectionKind::AttachedIndicator:
            shift(entry, *entry.indicator());
            break;
        case SelectionKind::TextItem:
            shift(entry, *entry.textItem());
            break;
        // Links are drawn between their ends and have no coordinates to shift.
        case SelectionKind::ConstructLink:
        case SelectionKind::IndicatorLink:
            break;
        }
    }
}

int Document::toggleValueDisplay(const SelectionEntry& entry)
{
    // Changes the display bit alone and keeps the other bits of the flag. The cast is needed
    // because the bit operations yield an int.
    const auto flip = [](std::uint8_t flag, bool on) {
        return static_cast<std::uint8_t>(on ? flag | kValueDisplayed : flag & ~kValueDisplayed);
    };
    if (entry.kind == SelectionKind::ConstructLink) {
        ConstructLink* link = entry.link();
        if (entry.owner == nullptr || !entry.owner->links.contains(link)) {
            KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
            return kFailed;
        }
        link->valueFlag = flip(link->valueFlag, (link->valueFlag & kValueDisplayed) == 0);
    } else if (entry.kind == SelectionKind::IndicatorLink) {
        Indicator* indicator = entry.indicator();
        if (entry.owner == nullptr || !entry.owner->indicators.contains(indicator)) {
            KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
            return kFailed;
        }
        // The weight's flag decides for all the indicator's values, so they end up alike: if the
        // weight is shown and another value hidden, the first toggle hides both and the second
        // shows both.
        const bool on = (indicator->valueFlags[kIndicatorWeight] & kValueDisplayed) == 0;
        for (std::uint8_t& flag : indicator->valueFlags)
            flag = flip(flag, on);
    } else {
        // Other kinds have no such link values. They fail quietly, without an internal error, so
        // this may be called for whatever is selected.
        return kFailed;
    }
    // Like the values themselves, what is displayed is not part of the graph file.
    changedOutside(ChangeKind::Values, {refOf(entry)});
    return kOk;
}

int Document::relabelConstruct(Construct& c, std::string_view label)
{
    if (!constructs_.contains(&c)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    // Compares with the label as it would be stored, so a longer label with the same leading
    // characters is no edit.
    if (c.label == label.substr(0, decltype(c.label)::capacity))
        return kOk;
    recordEdit();
    c.label = label;
    changed(ChangeKind::Renamed, {refOf(c)});
    return kOk;
}

int Document::setText(TextItem& t, std::string_view text)
{
    if (!texts_.contains(&t)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    if (t.text == text.substr(0, decltype(t.text)::capacity))
        return kOk;
    recordEdit();
    t.text = text;
    changed(ChangeKind::Renamed, {refOf(SelectionEntry::forTextItem(t))});
    return kOk;
}

// Points the indicator at another name entry and leaves the old entry's text alone, since other
// indicators may use it. An entry no longer used stays in the table until compactNames drops it.
int Document::renameIndicator(Indicator& indicator, std::string_view name)
{
    Construct* owner = ownerOf(indicator);
    if (owner == nullptr && !unattached_.contains(&indicator)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    // The new name and the switch to it become one undo step. If the indicator already has that
    // name, nothing was added and the group ends without a step.
    EditGroup group(*this);
    const int index = findOrAddName(name);
    if (index < 0)
        return kFailed;
    if (indicator.nameIndex == index)
        return kOk;
    recordEdit();
    indicator.nameIndex = index;
    changed(ChangeKind::Renamed,
            {owner != nullptr ? refOf(SelectionEntry::forAttachedIndicator(*owner, indicator))
                              : refOf(SelectionEntry::forUnattachedIndicator(indicator))});
    return kOk;
}

int Document::setDeflation(Construct& c, int ownDeflation, bool useGlobalDeflation)
{
    if (!constructs_.contains(&c)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    if (c.ownDeflation == ownDeflation && c.useGlobalDeflation == useGlobalDeflation)
        return kOk;
    recordEdit();
    c.ownDeflation = ownDeflation;
    c.useGlobalDeflation = useGlobalDeflation;
    changed(ChangeKind::Attributes, {refOf(c)});
    return kOk;
}

// The missing value belongs to the name, so it applies to each indicator that uses this name
// index.
int Document::setMissingValue(int nameIndex, bool useGlobal, double value)
{
    IndicatorName* entry = nameAt(nameIndex);
    if (entry == nullptr) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg3)");
        return kFailed;
    }
    if (entry->useGlobalMissingValue == useGlobal && entry->missingValue == value)
        return kOk;
    recordEdit();
    entry->useGlobalMissingValue = useGlobal;
    entry->missingValue = value;
    changed(ChangeKind::Attributes, {{ObjectKind::Name, -1, nameIndex}});
    return kOk;
}

// --- Settings, texts and files --------------------------------------------------------

void Document::setSettings(const RunSettings& newSettings)
{
    if (settings == newSettings)
        return;
    recordEdit();
    settings = newSettings;
    changed(ChangeKind::Settings);
}

void Document::setOwnerLine(std::string_view text)
{
    if (!differs(ownerLine, text))
        return;
    recordEdit();
    ownerLine = text;
    changed(ChangeKind::Settings);
}

void Document::setDescription(std::string_view text)
{
    if (!differs(description, text))
        return;
    recordEdit();
    description = text;
    changed(ChangeKind::Settings);
}

void Document::setTitle(std::string_view text)
{
    if (!differs(title, text))
        return;
    recordEdit();
    title = text;
    changed(ChangeKind::Settings);
}

void Document::setAcceptanceVariable(std::string_view name)
{
    if (!differs(acceptanceVariable, name))
        return;
    recordEdit();
    acceptanceVariable = name;
    changed(ChangeKind::Settings);
}

void Document::setKelvoOptions(std::uint32_t options)
{
    if (kelvoOptions == options)
        return;
    recordEdit();
    kelvoOptions = options;
    changed(ChangeKind::Settings);
}

// Takes over settings a run has produced. Unlike setSettings it captures no state, so undo has no
// step for it.
void Document::setSettingsFromRun(const RunSettings& newSettings)
{
    if (settings == newSettings)
        return;
    settings = newSettings;
    changedOutside(ChangeKind::Settings);
}

void Document::setLinkedFiles(const LinkedFiles& newFiles)
{
    if (files == newFiles)
        return;
    recordEdit();
    files = newFiles;
    changed(ChangeKind::Files);
}

// --- Edit groups, undo and redo -------------------------------------------------------

void Document::beginEdit()
{
    // Groups nest by counting, and only the outermost begin resets the flag. An inner group
    // therefore cannot cause a second snapshot: deleteSelection with five objects selected still
    // records once.
    if (editDepth_++ == 0)
        editRecorded_ = false;
}

// Each beginEdit needs exactly one endEdit, or the document goes on holding back notifications and
// refuses undo and redo.
void Document::endEdit()
{
    if (--editDepth_ > 0)
        return;
    // The list is taken over and emptied before the observers are called, so an observer that
    // edits the document starts with an empty list and does not disturb this loop.
    std::vector<DocumentChange> changes = std::move(pending_);
    pending_.clear();
    for (const DocumentChange& change : changes)
        notify(change);
}

// Must be called before the first alteration, as it captures the document as it stands. Inside a
// group only the first call does so; outside, the history decides whether KEY continues the step
// before.
void Document::recordEdit(MergeKey key)
{
    if (editDepth_ > 0) {
        if (editRecorded_)
            return;
        editRecorded_ = true;
        // A group is a step of its own, so the drag's key is not passed on from inside one.
        key = 0;
    }
    if (!history_.continues(key))
        history_.record(capture(), key);
}

// The modified flag is set at once, even inside a group; only the notification waits.
void Document::changed(ChangeKind kind, std::vector<ObjectRef> objects)
{
    setModified(true);
    if (editDepth_ == 0) {
        notify({kind, std::move(objects)});
        return;
    }
    // Changes of one kind are gathered in a single notification: shifting three text items gives
    // one Moved with three references. Indexes are those at the time of each change, so deleting
    // constructs 0 and 1 in that order reports 0 twice, the second having moved up meanwhile.
    for (DocumentChange& change : pending_) {
        if (change.kind == kind) {
            change.objects.insert(change.objects.end(), objects.begin(), objects.end());
            return;
        }
    }
    pending_.push_back({kind, std::move(objects)});
}

// For changes that undo should not take back by themselves. The history is told before the
// observers are, so they already find it up to date.
void Document::changedOutside(ChangeKind kind, std::vector<ObjectRef> objects)
{
    history_.changedOutside();
    changed(kind, std::move(objects));
}

// Refused inside an open group, because restoring would replace the lists under an edit that is
// still going on.
bool Document::undo()
{
    if (!history_.canUndo() || editDepth_ > 0)
        return false;
    // The present state is handed over in exchange for the older one, so that redo can return to
    // it.
    restore(history_.undo(capture()));
    return true;
}

bool Document::redo()
{
    if (!history_.canRedo() || editDepth_ > 0)
        return false;
    restore(history_.redo(capture()));
    return true;
}

// Copies whole lists, so each snapshot costs memory and time in proportion to the diagram. It can
// be put back because constructs and names are referred to by index, not by address. The values
// stand in the order of DocumentState's members, and a new member must be added both here and in
// restore.
DocumentState Document::capture() const
{
    return {names_,       constructs_, texts_,    unattached_,        ownerLine,   description,
            title,        settings,    files,     acceptanceVariable, kelvoOptions};
}

void Document::restore(DocumentState state)
{
    // The selection points into the lists replaced below, so it has to be emptied first.
    selection_.clear();
    names_ = std::move(state.names);
    constructs_ = std::move(state.constructs);
    texts_ = std::move(state.texts);
    unattached_ = std::move(state.unattached);
    ownerLine = std::move(state.ownerLine);
    description = std::move(state.description);
    title = std::move(state.title);
    settings = state.settings;
    files = std::move(state.files);
    acceptanceVariable = std::move(state.acceptanceVariable);
    kelvoOptions = state.kelvoOptions;
    // Undoing or redoing may arrive at the saved state, so the flag comes from the history and is
    // not simply set. It is settled before the notification, so observers see the right value.
    setModified(!history_.clean());
    // Replaced names no objects: observers must read everything afresh and drop any pointers they
    // kept.
    notify({ChangeKind::Replaced, {}});
}

// --- Modified flag and observers ------------------------------------------------------

void Document::markSaved()
{
    // Marks the present point in the history, which restore later asks about to decide whether the
    // document counts as modified.
    history_.markClean();
    setModified(false);
}

void Document::resetHistory()
{
    history_.clear(true);
    setModified(false);
}

void Document::setModified(bool modified)
{
    // Observers hear only of a real change of the flag, not of each further edit to a document
    // already modified.
    if (modified_ == modified)
        return;
    modified_ = modified;
    // Walks a copy, since an observer may add or remove itself in its callback and so change the
    // list.
    for (DocumentObserver* observer : std::vector<DocumentObserver*>(observers_))
        observer->modifiedChanged(modified);
}

void Document::notify(const DocumentChange& change)
{
    // Moves and value changes leave the revision as it is, so an unchanged number does not mean an
    // unchanged drawing. A gathered notification counts once.
    if (change.kind != ChangeKind::Moved && change.kind != ChangeKind::Values)
        ++revision_;
    for (DocumentObserver* observer : std::vector<DocumentObserver*>(observers_))
        observer->documentChanged(change);
}

DocumentObserver::~DocumentObserver()
{
    // Detaches itself, so the document keeps no pointer to a destroyed observer.
    if (observed_ != nullptr)
        observed_->removeObserver(*this);
}

Document::~Document()
{
    for (DocumentObserver* observer : std::vector<DocumentObserver*>(observers_)) {
        // Cleared before the call: an observer may destroy itself in documentClosed, and its
        // destructor would otherwise call back into a document that is being destroyed.
        observer->observed_ = nullptr;
        observer->documentClosed();
    }
}

void Document::addObserver(DocumentObserver& observer)
{
    if (observer.observed_ == this)
        return;
    // An observer follows one document at a time, so joining this one leaves the other. Adding it
    // to the same document again does nothing, which keeps it from being notified twice.
    if (observer.observed_ != nullptr)
        observer.observed_->removeObserver(observer);
    observers_.push_back(&observer);
    observer.observed_ = this;
}

void Document::removeObserver(DocumentObserver& observer)
{
    if (observer.observed_ != this)
        return;
    std::erase(observers_, &observer);
    observer.observed_ = nullptr;
}

ObjectRef Document::refOf(const Construct& c) const
{
    return {ObjectKind::Construct, -1, indexOf(c)};
}

// Turns an entry into indexes, which observers can use without holding pointers. Entries for links
// and attached indicators must have an owner, and the object must still be in its list.
ObjectRef Document::refOf(const SelectionEntry& entry) const
{
    const int owner = entry.owner != nullptr ? indexOf(*entry.owner) : -1;
    switch (entry.kind) {
    case SelectionKind::Construct:
        return refOf(*entry.construct());
    case SelectionKind::UnattachedIndicator:
        return {ObjectKind::UnattachedIndicator, -1, unattached_.indexOf(entry.indicator())};
    case SelectionKind::ConstructLink:
        return {ObjectKind::Link, owner, entry.owner->links.indexOf(entry.link())};
    case SelectionKind::AttachedIndicator:
    // The link to an indicator has no reference kind of its own and is reported as the indicator
    // itself.
    case SelectionKind::IndicatorLink:
        return {ObjectKind::AttachedIndicator, owner,
                entry.owner->indicators.indexOf(entry.indicator())};
    case SelectionKind::TextItem:
        break;
    }
    return {ObjectKind::TextItem, -1, texts_.indexOf(entry.textItem())};
}

// --- Selection ------------------------------------------------------------------------

int Document::selectArea(int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    int result = kOk;
    auto pick = [&](const SelectionEntry& entry) {
        // A failed addition is remembered but does not stop the search, so the result can be
        // kOutOfMemory with part of the area selected.
        if (selection_.add(entry, host_) < 0)
            result = kOutOfMemory;
    };
    for (Construct& c : constructs_) {
        if (strictlyInside(c.x, c.y, left, top, right, bottom))
            pick(SelectionEntry::forConstruct(c));
        // Hidden indicators are not picked, in keeping with toggleShowIndicators.
        if (!c.showIndicators)
            continue;
        for (Indicator& indicator : c.indicators)
            if (strictlyInside(indicator.x, indicator.y, left, top, right, bottom))
                pick(SelectionEntry::forAttachedIndicator(c, indicator));
    }
    for (Indicator& indicator : unattached_)
        if (strictlyInside(indicator.x, indicator.y, left, top, right, bottom))
            pick(SelectionEntry::forUnattachedIndicator(indicator));
    for (TextItem& t : texts_)
        if (strictlyInside(t.x, t.y, left, top, right, bottom))
            pick(SelectionEntry::forTextItem(t));
    // A link is selected when both its ends are, so this needs a pass of its own after the first:
    // within that pass a link to a construct further down the list would be missed. Constructs
    // selected before the call count too.
    for (Construct& c : constructs_) {
        if (!selection_.containsConstruct(c))
            continue;
        for (ConstructLink& link : c.links) {
            const Construct* target = constructAt(link.target);
            if (target != nullptr && selection_.containsConstruct(*target))
                pick(SelectionEntry::forLink(c, link));
        }
    }
    return result;
}

// Deletes what is selected as one undo step. A failure does not stop it; the last failing status
// is returned and the selection is empty at the end.
int Document::deleteSelection()
{
    EditGroup group(*this);
    int result = kOk;
    // Each delete also drops the entries that referred to what it removed, so the entries
    // still waiting are always valid.
    while (!selection_.empty()) {
        SelectionEntry entry = selection_.entries().front();
        // The entry is taken out before its object is deleted, so the loop also ends when a
        // deletion fails and would not have dropped it.
        selection_.remove(entry);
        int status = kFailed;
        switch (entry.kind) {
        case SelectionKind::Construct:
            status = deleteConstruct(*entry.construct());
            break;
        case SelectionKind::UnattachedIndicator:
            status = deleteUnattachedIndicator(*entry.indicator());
            break;
        case SelectionKind::ConstructLink:
            status = deleteLink(*entry.owner, *entry.link());
            break;
        case SelectionKind::AttachedIndicator:
            status = deleteAttachedIndicator(*entry.owner, *entry.indicator());
            break;
        case SelectionKind::IndicatorLink:
            status = deleteIndicatorLink(*entry.owner, *entry.indicator());
            break;
        case SelectionKind::TextItem:
            status = deleteTextItem(*entry.textItem());
            break;
        }
        if (status != kOk)
            result = status;
    }
    return result;
}

// --- Numbering and values -------------------------------------------------------------

void Document::renumber()
{
    // Each kind is numbered from 0 through the whole document, not per construct: if the first
    // construct has three indicators, those of the second begin at 3. No edit is recorded and no
    // observer told.
    std::int32_t constructNumber = 0, indicatorNumber = 0, linkNumber = 0;
    for (Construct& c : constructs_) {
        c.sequence = constructNumber++;
        for (Indicator& indicator : c.indicators)
            indicator.sequence = indicatorNumber++;
        for (ConstructLink& link : c.links)
            link.sequence = linkNumber++;
    }
}

// Drops the names nobody uses and renumbers the references to the rest, keeping their order.
// Indexes held elsewhere are out of date afterwards.
int Document::compactNames()
{
    const int count = nameCount();
    // All references are checked before anything is altered, because they serve as positions in
    // the tables below. A bad one ends the call with the document untouched.
    auto valid = [count](std::int32_t index) { return index >= 0 && index < count; };
    for (const Construct& c : constructs_)
        for (const Indicator& indicator : c.indicators)
            if (!valid(indicator.nameIndex)) {
                KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg10)");
                return kFailed;
            }
    for (const Indicator& indicator : unattached_)
        if (!valid(indicator.nameIndex)) {
            KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg11)");
            return kFailed;
        }

    std::vector<int> newIndex;
    ObjectList<IndicatorName> compacted;
    // The new table and the index map are built beside the old ones. If memory runs out here, the
    // references and the old table still match; only the found marks have changed.
    try {
        newIndex.assign(static_cast<std::size_t>(count), -1);
        for (IndicatorName& entry : names_)
            entry.found = false;
        auto mark = [this](std::int32_t index) { names_.elementAt(index)->found = true; };
        for (const Construct& c : constructs_)
            for (const Indicator& indicator : c.indicators)
                mark(indicator.nameIndex);
        for (const Indicator& indicator : unattached_)
            mark(indicator.nameIndex);
        // Case selection by variable refers to the name table too; its name must stay.
        if (valid(settings.acceptanceType))
            mark(settings.acceptanceType);
        int old = 0;
        // With names a, b and c of which b is unused, the map becomes 0, -1, 1 and the new table
        // holds a and c.
        for (const IndicatorName& entry : names_) {
            if (entry.found) {
                newIndex[static_cast<std::size_t>(old)] = static_cast<int>(compacted.count());
                compacted.append(&entry);
            }
            ++old;
        }
    } catch (const std::bad_alloc&) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg13)");
        return kFailed;
    }

    // Needs no test for -1: each index passed here was marked above and so has a place in the new
    // table.
    auto remap = [&newIndex](std::int32_t& index) {
        index = newIndex[static_cast<std::size_t>(index)];
    };
    for (Construct& c : constructs_)
        for (Indicator& indicator : c.indicators)
            remap(indicator.nameIndex);
    for (Indicator& indicator : unattached_)
        remap(indicator.nameIndex);
    // A value outside the table is not a name index and stays as it is. A new index is never
    // larger than the old one, so the cast loses nothing.
    if (valid(settings.acceptanceType))
        settings.acceptanceType = static_cast<std::int16_t>(
            newIndex[static_cast<std::size_t>(settings.acceptanceType)]);
    // Equal counts mean that no name was dropped. Each index was then mapped to itself, so there
    // is nothing to report.
    if (compacted.count() == names_.count())
        return kOk;
    // The indexes reported are those of the old table, so an observer must apply them to the
    // numbering from before the call.
    std::vector<ObjectRef> dropped;
    for (int old = 0; old < count; ++old)
        if (newIndex[static_cast<std::size_t>(old)] < 0)
            dropped.push_back({ObjectKind::Name, -1, old});
    names_ = std::move(compacted);
    changedOutside(ChangeKind::Removed, std::move(dropped));
    return kOk;
}

// Counts the indicators of ghost constructs as well, so it can exceed the number of deckColumns.
int Document::totalAttachedIndicators() const
{
    int total = 0;
    for (const Construct& c : constructs_)
        total += c.indicatorCount();
    return total;
}

int Document::totalLinks() const
{
    int total = 0;
    for (const Construct& c : constructs_)
        total += c.linkCount();
    return total;
}

// The blocks keep the order of the construct list, with ghosts left out, so a position here need
// not equal the construct's index. The pointers lead into the document and hold only until its
// lists change.
std::vector<const Construct*> Document::deckBlocks() const
{
    std::vector<const Construct*> blocks;
    for (const Construct& c : constructs_)
        if (!c.ghost)
            blocks.push_back(&c);
    return blocks;
}

// Runs block by block, and within a block in indicator order: blocks of three and two indicators
// give columns 0 to 2 and 3 to 4. An indicator's place in this list is thus its column.
std::vector<DeckColumn> Document::deckColumns() const
{
    std::vector<DeckColumn> columns;
    for (const Construct* block : deckBlocks())
        for (const Indicator& indicator : block->indicators)
            columns.push_back({block, &indicator});
    return columns;
}

// Clears the display bit everywhere, unattached indicators included, and keeps the values.
// Observers are told only if something was in fact displayed.
void Document::hideValues()
{
    bool any = false;
    auto clear = [&any](std::uint8_t& flag) {
        // Must look at the bit before the next line clears it.
        any = any || (flag & kValueDisplayed) != 0;
        flag = static_cast<std::uint8_t>(flag & ~kValueDisplayed);
    };
    for (Construct& c : constructs_) {
        for (std::uint8_t& flag : c.valueFlags)
            clear(flag);
        for (Indicator& indicator : c.indicators)
            for (std::uint8_t& flag : indicator.valueFlags)
                clear(flag);
        for (ConstructLink& link : c.links)
            clear(link.valueFlag);
    }
    for (Indicator& indicator : unattached_)
        for (std::uint8_t& flag : indicator.valueFlags)
            clear(flag);
    if (any)
        changedOutside(ChangeKind::Values);
}

// To be called after values have been written straight into the objects, which by itself notifies
// nobody.
void Document::valuesWritten() { changedOutside(ChangeKind::Values); }

// A construct is endogenous when a link points to it. The flags are all cleared first, in a
// separate loop, because a link may point to a construct earlier or later in the list. Links with
// a bad target index are passed over.
void Document::recomputeEndogenous()
{
    for (Construct& c : constructs_)
        c.endogenous = false;
    for (Construct& c : constructs_)
        for (const ConstructLink& link : c.links)
            if (Construct* target = constructAt(link.target))
                target->endogenous = true;
}

// Switches the display for one class of values or for all. Unattached indicators are left alone
// here, in contrast to hideValues.
void Document::setDisplayBits(ValueClass which, bool on)
{
    // The construct values below depend on these flags, which may be out of date after links were
    // added or removed.
    recomputeEndogenous();
    bool any = false;
    auto apply = [&any](std::uint8_t& flag, bool set) {
        const std::uint8_t old = flag;
        flag = set ? static_cast<std::uint8_t>(flag | kValueDisplayed)
                   : static_cast<std::uint8_t>(flag & ~kValueDisplayed);
        any = any || flag != old;
    };
    const bool all = which == ValueClass::All;
    for (Construct& c : constructs_) {
        if (all || which == ValueClass::Constructs)
            for (std::uint8_t& flag : c.valueFlags)
                apply(flag, on && c.endogenous);
        if (all || which == ValueClass::Indicators)
            for (Indicator& indicator : c.indicators)
                for (std::uint8_t& flag : indicator.valueFlags)
                    apply(flag, on);
        if (all || which == ValueClass::Links)
            for (ConstructLink& link : c.links)
                apply(link.valueFlag, on);
    }
    // Reported once for the whole sweep, and not at all when each flag already stood as wanted.
    if (any)
        changedOutside(ChangeKind::Values);
}

// --- The one document -----------------------------------------------------------------

Document* DocumentSlot::create(Host* host)
{
    if (document_)
        return nullptr;
    document_ = std::make_unique<Document>(host);
    return document_.get();
}

}  // namespace kestrova
