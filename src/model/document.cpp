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

bool strictlyInside(std::int32_t x, std::int32_t y, int left, int top, int right, int bottom)
{
    return left < x && x < right && top < y && y < bottom;
}

}  // namespace

Document::Document(Host* host) : host_(host) {}

// --- Adding ---------------------------------------------------------------------------

Construct* Document::addConstruct(const Construct* prototype, unsigned keep)
{
    if (constructs_.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return nullptr;
    }
    Construct fresh;
    fresh.label = "Construct_" + std::to_string(constructs_.count());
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
    return constructs_.append(&fresh);
}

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
    Indicator fresh;
    if (prototype != nullptr && (keep & kKeepName)) {
        fresh.nameIndex = prototype->nameIndex;
    } else {
        int index = findOrAddName(kNewIndicatorName);
        if (index < 0)
            return nullptr;
        fresh.nameIndex = index;
    }
    if (prototype != nullptr && (keep & kKeepPosition)) {
        fresh.x = prototype->x;
        fresh.y = prototype->y;
    }
    return list.append(&fresh);
}

TextItem* Document::addTextItem(const TextItem* prototype, unsigned keep)
{
    if (texts_.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return nullptr;
    }
    TextItem fresh;
    fresh.text = "Text Item_" + std::to_string(texts_.count());
    if (prototype != nullptr && (keep & kKeepPosition)) {
        fresh.x = prototype->x;
        fresh.y = prototype->y;
    }
    if (prototype != nullptr && (keep & kKeepText))
        fresh.text = prototype->text;
    return texts_.append(&fresh);
}

ConstructLink* Document::addLink(Construct& source, const Construct& target)
{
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
    return source.links.append(&link);
}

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
    Indicator* attached = construct.indicators.append(&indicator);
    forgetIndicator(indicator);
    unattached_.remove(&indicator);
    return attached;
}

// --- Name table -----------------------------------------------------------------------

int Document::findOrAddName(std::string_view name)
{
    int index = findName(name);
    if (index >= 0)
        return index;
    if (names_.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return -1;
    }
    IndicatorName entry;
    entry.name = name;
    entry.useGlobalMissingValue = true;
    names_.append(&entry);
    return nameCount() - 1;
}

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

void Document::forgetConstructLists(Construct& c)
{
    for (Indicator& indicator : c.indicators)
        selection_.forget(&indicator);
    for (ConstructLink& link : c.links)
        selection_.forget(&link);
    selection_.forget(&c);
}

int Document::deleteConstruct(Construct& c)
{
    const int deleted = indexOf(c);
    if (deleted < 0) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    forgetConstructLists(c);
    constructs_.remove(&c);
    for (Construct& other : constructs_) {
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
    if (s.blindfoldBlock != 0) {
        if (s.blindfoldConstruct == deleted)
            setBlindfoldBlock(s, 0);
        else if (s.blindfoldConstruct > deleted)
            --s.blindfoldConstruct;
    }
    return kOk;
}

int Document::deleteAttachedIndicator(Construct& c, Indicator& indicator)
{
    if (!constructs_.contains(&c) || !c.indicators.contains(&indicator)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    forgetIndicator(indicator);
    c.indicators.remove(&indicator);
    return kOk;
}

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
    unattached_.append(&indicator);
    forgetIndicator(indicator);
    c.indicators.remove(&indicator);
    return kOk;
}

int Document::deleteUnattachedIndicator(Indicator& indicator)
{
    if (!unattached_.contains(&indicator)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    forgetIndicator(indicator);
    unattached_.remove(&indicator);
    return kOk;
}

int Document::deleteTextItem(TextItem& t)
{
    if (!texts_.contains(&t)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    selection_.forget(&t);
    texts_.remove(&t);
    return kOk;
}

int Document::deleteLink(Construct& source, ConstructLink& link)
{
    if (!constructs_.contains(&source) || !source.links.contains(&link)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    selection_.forget(&link);
    source.links.remove(&link);
    return kOk;
}

int Document::reverseLink(Construct& source, ConstructLink& link)
{
    const int sourceIndex = indexOf(source);
    if (sourceIndex < 0 || !source.links.contains(&link)) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg4)");
        return kFailed;
    }
    Construct* target = constructAt(link.target);
    if (target == nullptr) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg5)");
        return kFailed;
    }
    if (target->links.full()) {
        KESTROVA_INTERNAL_ERROR(host_, "PLS - Internal Error (pg17)");
        return kFailed;
    }
    selection_.forget(&link);
    source.links.remove(&link);
    ConstructLink reversed;
    reversed.target = sourceIndex;
    target->links.append(&reversed);
    return kOk;
}

void Document::toggleShowIndicators(Construct& c)
{
    c.showIndicators = !c.showIndicators;
    // Hidden indicators can be neither seen nor picked, so they must not stay selected
    // (a Clear would delete them unseen).
    if (!c.showIndicators)
        for (Indicator& indicator : c.indicators)
            forgetIndicator(indicator);
}

// --- Selection ------------------------------------------------------------------------

int Document::selectArea(int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    int result = kOk;
    auto pick = [&](const SelectionEntry& entry) {
        if (selection_.add(entry, host_) < 0)
            result = kOutOfMemory;
    };
    for (Construct& c : constructs_) {
        if (strictlyInside(c.x, c.y, left, top, right, bottom))
            pick(SelectionEntry::forConstruct(c));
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

int Document::deleteSelection()
{
    int result = kOk;
    // Each delete also drops the entries that referred to what it removed, so the entries
    // still waiting are always valid.
    while (!selection_.empty()) {
        SelectionEntry entry = selection_.entries().front();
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
    std::int32_t constructNumber = 0, indicatorNumber = 0, linkNumber = 0;
    for (Construct& c : constructs_) {
        c.sequence = constructNumber++;
        for (Indicator& indicator : c.indicators)
            indicator.sequence = indicatorNumber++;
        for (ConstructLink& link : c.links)
            link.sequence = linkNumber++;
    }
}

int Document::compactNames()
{
    const int count = nameCount();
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

    auto remap = [&newIndex](std::int32_t& index) {
        index = newIndex[static_cast<std::size_t>(index)];
    };
    for (Construct& c : constructs_)
        for (Indicator& indicator : c.indicators)
            remap(indicator.nameIndex);
    for (Indicator& indicator : unattached_)
        remap(indicator.nameIndex);
    if (valid(settings.acceptanceType))
        settings.acceptanceType = static_cast<std::int16_t>(
            newIndex[static_cast<std::size_t>(settings.acceptanceType)]);
    names_ = std::move(compacted);
    return kOk;
}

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

std::vector<const Construct*> Document::deckBlocks() const
{
    std::vector<const Construct*> blocks;
    for (const Construct& c : constructs_)
        if (!c.ghost)
            blocks.push_back(&c);
    return blocks;
}

std::vector<DeckColumn> Document::deckColumns() const
{
    std::vector<DeckColumn> columns;
    for (const Construct* block : deckBlocks())
        for (const Indicator& indicator : block->indicators)
            columns.push_back({block, &indicator});
    return columns;
}

void Document::hideValues()
{
    constexpr std::uint8_t kClear = static_cast<std::uint8_t>(~kValueDisplayed);
    for (Construct& c : constructs_) {
        for (std::uint8_t& flag : c.valueFlags)
            flag &= kClear;
        for (Indicator& indicator : c.indicators)
            for (std::uint8_t& flag : indicator.valueFlags)
                flag &= kClear;
        for (ConstructLink& link : c.links)
            link.valueFlag &= kClear;
    }
    for (Indicator& indicator : unattached_)
        for (std::uint8_t& flag : indicator.valueFlags)
            flag &= kClear;
}

void Document::recomputeEndogenous()
{
    for (Construct& c : constructs_)
        c.endogenous = false;
    for (Construct& c : constructs_)
        for (const ConstructLink& link : c.links)
            if (Construct* target = constructAt(link.target))
                target->endogenous = true;
}

void Document::setDisplayBits(ValueClass which, bool on)
{
    recomputeEndogenous();
    auto apply = [](std::uint8_t& flag, bool set) {
        flag = set ? static_cast<std::uint8_t>(flag | kValueDisplayed)
                   : static_cast<std::uint8_t>(flag & ~kValueDisplayed);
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
