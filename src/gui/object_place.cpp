/*
 * Converts a selection entry, which points into the model, into plain indices and back again.
 * placeOf needs an entry whose pointers are still good, while entryAt looks the indices up in the
 * document as it is at that moment, with a range check left to each lookup's null result. A place
 * therefore names a position and not an object: if an earlier element of the list has gone, the
 * same index gives its successor.
 */
#include "gui/object_place.h"

#include "model/document.h"

namespace kestrova::gui {

ObjectPlace placeOf(const Document& document, const SelectionEntry& entry)
{
    ObjectPlace place;
    place.kind = entry.kind;
    place.owner = entry.owner != nullptr ? document.indexOf(*entry.owner) : -1;
    switch (entry.kind) {
    case SelectionKind::Construct:
        place.index = document.indexOf(*entry.construct());
        break;
    case SelectionKind::UnattachedIndicator:
        place.index = document.unattachedIndicators().indexOf(entry.indicator());
        break;
    case SelectionKind::ConstructLink:
        // With no owner there is no list to search, so the index keeps its default of -1 and
        // entryAt gives nothing for this place.
        if (entry.owner != nullptr)
            place.index = entry.owner->links.indexOf(entry.link());
        break;
    case SelectionKind::AttachedIndicator:
    case SelectionKind::IndicatorLink:
        if (entry.owner != nullptr)
            place.index = entry.owner->indicators.indexOf(entry.indicator());
        break;
    case SelectionKind::TextItem:
        place.index = document.textItems().indexOf(entry.textItem());
        break;
    }
    return place;
}

std::optional<SelectionEntry> entryAt(Document& document, const ObjectPlace& place)
{
    // A place that was never filled in has index -1 and must not reach the list lookups.
    if (place.index < 0)
        return std::nullopt;
    // A missing owner becomes null here, and the kinds that live in an owner's list then fall
    // through to the empty result.
    Construct* owner = place.owner >= 0 ? document.constructAt(place.owner) : nullptr;
    switch (place.kind) {
    case SelectionKind::Construct:
        if (Construct* c = document.constructAt(place.index))
            return SelectionEntry::forConstruct(*c);
        break;
    case SelectionKind::UnattachedIndicator:
        if (Indicator* i = document.unattachedIndicators().elementAt(place.index))
            return SelectionEntry::forUnattachedIndicator(*i);
        break;
    case SelectionKind::ConstructLink:
        if (owner != nullptr)
            if (ConstructLink* link = owner->links.elementAt(place.index))
                return SelectionEntry::forLink(*owner, *link);
        break;
    case SelectionKind::AttachedIndicator:
        if (owner != nullptr)
            if (Indicator* i = owner->indicators.elementAt(place.index))
                return SelectionEntry::forAttachedIndicator(*owner, *i);
        break;
    // Shares list and index with the attached indicator; only the kind tells the two apart.
    case SelectionKind::IndicatorLink:
        if (owner != nullptr)
            if (Indicator* i = owner->indicators.elementAt(place.index))
                return SelectionEntry::forIndicatorLink(*owner, *i);
        break;
    case SelectionKind::TextItem:
        if (TextItem* t = document.textItems().elementAt(place.index))
            return SelectionEntry::forTextItem(*t);
        break;
    }
    return std::nullopt;
}

}  // namespace kestrova::gui
