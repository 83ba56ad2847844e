// The selection: the objects the user has picked on the canvas, in the order picked. The
// canvas draws them in red, the clipboard copies them and Clear deletes them.
#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "model/elements.h"

namespace kestrova {

class Host;

// What a selection entry (and a hit on the canvas) stands for.
enum class SelectionKind : int {
    Construct = 1,
    UnattachedIndicator = 2,
    ConstructLink = 3,      // owner: the link's source construct
    AttachedIndicator = 4,  // owner: the indicator's construct
    IndicatorLink = 5,      // owner: the indicator's construct
    TextItem = 6,
};

// One selected object: its kind, the construct that owns it (or null), and the object.
struct SelectionEntry {
    using Object = std::variant<Construct*, Indicator*, ConstructLink*, TextItem*>;

    SelectionKind kind = SelectionKind::Construct;
    Construct* owner = nullptr;
    Object object{static_cast<Construct*>(nullptr)};

    // Entry for construct C.
    static SelectionEntry forConstruct(Construct& c);
    // Entry for unattached indicator I.
    static SelectionEntry forUnattachedIndicator(Indicator& i);
    // Entry for LINK in the link list of construct SOURCE.
    static SelectionEntry forLink(Construct& source, ConstructLink& link);
    // Entry for indicator I attached to construct C.
    static SelectionEntry forAttachedIndicator(Construct& c, Indicator& i);
    // Entry for the link between construct C and its attached indicator I.
    static SelectionEntry forIndicatorLink(Construct& c, Indicator& i);
    // Entry for text item T.
    static SelectionEntry forTextItem(TextItem& t);

    // The object as a construct, indicator, link or text item; null when it is another kind.
    Construct* construct() const;
    Indicator* indicator() const;
    ConstructLink* link() const;
    TextItem* textItem() const;

    // True when this entry's object or owner is OBJECT.
    bool refersTo(const void* object) const;

    friend bool operator==(const SelectionEntry&, const SelectionEntry&) = default;
};

// An ordered list of distinct selection entries.
class Selection {
public:
    Selection();

    // Appends ENTRY. Returns 0 when added, 1 when it was already selected, and -31999 when no
    // memory was left (HOST, when set, shows "Not enough memory to select any more objects.").
    int add(const SelectionEntry& entry, Host* host);
    // Removes ENTRY; false when it was not selected.
    bool remove(const SelectionEntry& entry);
    // True when ENTRY is selected.
    bool contains(const SelectionEntry& entry) const;
    // True when construct C is selected as a construct.
    bool containsConstruct(const Construct& c) const;
    // Removes every entry whose object or owner is OBJECT.
    void forget(const void* object);
    // Removes every entry.
    void clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<SelectionEntry>& entries() const { return entries_; }
    std::vector<SelectionEntry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<SelectionEntry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<SelectionEntry> entries_;
};

}  // namespace kestrova
