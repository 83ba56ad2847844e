#include "model/selection.h"

#include <algorithm>
#include <new>

#include "support/host.h"

namespace kestrova {

namespace {

// Room the selection starts with; it grows as needed.
constexpr std::size_t kInitialRoom = 1000;

template <typename T>
T* held(const SelectionEntry::Object& object)
{
    T* const* p = std::get_if<T*>(&object);
    return p != nullptr ? *p : nullptr;
}

}  // namespace

SelectionEntry SelectionEntry::forConstruct(Construct& c)
{
    return {SelectionKind::Construct, nullptr, &c};
}

SelectionEntry SelectionEntry::forUnattachedIndicator(Indicator& i)
{
    return {SelectionKind::UnattachedIndicator, nullptr, &i};
}

SelectionEntry SelectionEntry::forLink(Construct& source, ConstructLink& link)
{
    return {SelectionKind::ConstructLink, &source, &link};
}

SelectionEntry SelectionEntry::forAttachedIndicator(Construct& c, Indicator& i)
{
    return {SelectionKind::AttachedIndicator, &c, &i};
}

SelectionEntry SelectionEntry::forIndicatorLink(Construct& c, Indicator& i)
{
    return {SelectionKind::IndicatorLink, &c, &i};
}

SelectionEntry SelectionEntry::forTextItem(TextItem& t)
{
    return {SelectionKind::TextItem, nullptr, &t};
}

Construct* SelectionEntry::construct() const { return held<Construct>(object); }
Indicator* SelectionEntry::indicator() const { return held<Indicator>(object); }
ConstructLink* SelectionEntry::link() const { return held<ConstructLink>(object); }
TextItem* SelectionEntry::textItem() const { return held<TextItem>(object); }

bool SelectionEntry::refersTo(const void* target) const
{
    if (owner == target)
        return true;
    return std::visit([target](auto* p) { return static_cast<const void*>(p) == target; },
                      object);
}

Selection::Selection() { entries_.reserve(kInitialRoom); }

int Selection::add(const SelectionEntry& entry, Host* host)
{
    if (contains(entry))
        return 1;
    try {
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        if (host != nullptr)
            host->messageBox("Kestrova Memory Error",
                             "Not enough memory to select any more objects.", Icon::Error,
                             Buttons::Ok);
        return -31999;
    }
    return 0;
}

bool Selection::remove(const SelectionEntry& entry)
{
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

bool Selection::contains(const SelectionEntry& entry) const
{
    return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
}

bool Selection::containsConstruct(const Construct& c) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&c](const SelectionEntry& e) {
        return e.kind == SelectionKind::Construct && e.construct() == &c;
    });
}

void Selection::forget(const void* object)
{
    std::erase_if(entries_, [object](const SelectionEntry& e) { return e.refersTo(object); });
}

}  // namespace kestrova
