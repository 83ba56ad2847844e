#include "model/indicator_assignment.h"

#include <algorithm>
#include <string>

#include "model/document.h"
#include "model/model_layout.h"

namespace kestrova {

namespace {

// What the indicators of construct INDEX of DOCUMENT keep away from: the constructs its
// paths lead to or come from, or without paths every other construct.
std::vector<LayoutPoint> awayFrom(const Document& document, int index)
{
    std::vector<LayoutPoint> linked, others;
    for (int i = 0; i < document.constructCount(); ++i) {
        const Construct& other = *document.constructAt(i);
        if (i == index)
            continue;
        others.push_back({other.x, other.y});
        const bool toOther = std::any_of(
            document.constructAt(index)->links.begin(), document.constructAt(index)->links.end(),
            [i](const ConstructLink& link) { return link.target == i; });
        const bool fromOther = std::any_of(other.links.begin(), other.links.end(),
            [index](const ConstructLink& link) { return link.target == index; });
        if (toOther || fromOther)
            linked.push_back({other.x, other.y});
    }
    return linked.empty() ? others : linked;
}

}  // namespace

IndicatorAssignment::IndicatorAssignment(const Document& document, int constructIndex)
    : constructIndex_(constructIndex)
{
    const Construct* construct = document.constructAt(constructIndex);
    if (construct == nullptr)
        return;
    formative_ = construct->indicatorsInward;
    int index = 0;
    for (const Indicator& indicator : construct->indicators)
        indicators_.push_back({indicator.nameIndex, index++});
}

void IndicatorAssignment::assign(int nameIndex)
{
    indicators_.push_back({nameIndex, -1});
}

bool IndicatorAssignment::remove(int nameIndex)
{
    const auto found = std::find_if(indicators_.begin(), indicators_.end(),
                                    [nameIndex](const Entry& e) { return e.nameIndex == nameIndex; });
    if (found == indicators_.end())
        return false;
    indicators_.erase(found);
    return true;
}

int IndicatorAssignment::apply(Document& document, std::string_view label) const
{
    Construct* construct = document.constructAt(constructIndex_);
    if (construct == nullptr)
        return kFailed;
    std::vector<bool> kept(construct->indicators.count(), false);
    for (const Entry& entry : indicators_)
        if (entry.original >= 0 && static_cast<std::size_t>(entry.original) < kept.size())
            kept[static_cast<std::size_t>(entry.original)] = true;
    std::vector<Indicator*> removed;
    std::size_t index = 0;
    for (Indicator& indicator : construct->indicators)
        if (!kept[index++])
            removed.push_back(&indicator);

    // Kept indicators stay in their order and the assigned ones follow, as in the working
    // copy; with any assigned, every one of them gets its place around the construct.
    const bool assigned = std::any_of(indicators_.begin(), indicators_.end(),
                                      [](const Entry& e) { return e.original < 0; });
    std::vector<LayoutPoint> places;
    if (assigned) {
        std::vector<std::string> names;
        for (const Entry& entry : indicators_) {
            const IndicatorName* name = document.nameAt(entry.nameIndex);
            names.push_back(name != nullptr ? name->name.str() : std::string());
        }
        places = layOutIndicatorsAround({construct->x, construct->y}, label, names,
                                        awayFrom(document, constructIndex_));
    }

    EditGroup group(document);
    int status = document.relabelConstruct(*construct, label);
    if (status == kOk && construct->indicatorsInward != formative_)
        document.toggleIndicatorDirection(*construct);
    for (Indicator* indicator : removed)
        if (status == kOk)
            status = document.deleteAttachedIndicator(*construct, *indicator);
    std::size_t place = 0;
    for (Indicator& indicator : construct->indicators) {
        if (status == kOk && assigned)
            status = document.moveObject(SelectionEntry::forAttachedIndicator(*construct, indicator),
                                         places[place].x, places[place].y);
        ++place;
    }
    for (const Entry& entry : indicators_) {
        if (entry.original >= 0 || status != kOk)
            continue;
        Indicator prototype;
        prototype.nameIndex = entry.nameIndex;
        prototype.x = places[place].x;
        prototype.y = places[place].y;
        ++place;
        if (document.addIndicator(construct, &prototype, kKeepName | kKeepPosition) == nullptr)
            status = kFailed;
    }
    return status;
}

}  // namespace kestrova
