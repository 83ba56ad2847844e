// An object of the model by position (its kind, the index of its owning construct and its
// index in its list), for what must not hold a pointer into the model while the model may
// change under it: the canvas's pop-up menus.
#pragma once

#include <optional>

#include "model/selection.h"

namespace kestrova {
class Document;
}

namespace kestrova::gui {

struct ObjectPlace {
    SelectionKind kind = SelectionKind::Construct;
    int owner = -1;  // the owning construct's index, -1 when none
    int index = -1;  // the object's index in its list (for an indicator link, the indicator's)
};

// Where ENTRY's object stands in DOCUMENT.
ObjectPlace placeOf(const Document& document, const SelectionEntry& entry);
// The entry of the object at PLACE in DOCUMENT; nothing when no object stands there.
std::optional<SelectionEntry> entryAt(Document& document, const ObjectPlace& place);

}  // namespace kestrova::gui
