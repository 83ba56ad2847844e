#include "model/indicator_assignment.h"

#include <algorithm>

#include "model/document.h"

namespace kestrova {

AssignedPosition assignedIndicatorPosition(int x, int y, int k)
{
    return {x + (k % 5) * 50 - 100, y + (k / 5) * 50 + 75};
}

IndicatorAssignment::IndicatorAssignment(const Document& document, int constructIndex)
    : constructIndex_(constructIndex)
{
    const Construct* construct = document.constructAt(constructIndex);
    if (construct == nullptr)
        return;
    x_ = construct->x;
    y_ = construct->y;
    int index = 0;
    for (const Indicator& indicator : construct->indicators)
        indicators_.push_back({indicator.nameIndex, indicator.x, indicator.y, index++});
}

void IndicatorAssignment::assign(int nameIndex)
{
    const int k = static_cast<int>(indicators_.size()) + 1;
    const AssignedPosition at = assignedIndicatorPosition(x_, y_, k);
    indicators_.push_back({nameIndex, at.x, at.y, -1});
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

    EditGroup group(document);
    int status = document.relabelConstruct(*construct, label);
    for (Indicator* indicator : removed)
        if (status == kOk)
            status = document.deleteAttachedIndicator(*construct, *indicator);
    for (const Entry& entry : indicators_) {
        if (entry.original >= 0 || status != kOk)
            continue;
        Indicator prototype;
        prototype.nameIndex = entry.nameIndex;
        prototype.x = entry.x;
        prototype.y = entry.y;
        if (document.addIndicator(construct, &prototype, kKeepName | kKeepPosition) == nullptr)
            status = kFailed;
    }
    return status;
}

}  // namespace kestrova
