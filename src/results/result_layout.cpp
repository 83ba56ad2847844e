#include "results/result_layout.h"

#include "model/document.h"

namespace kestrova {

std::size_t ResultLayout::indicatorCount() const
{
    std::size_t count = 0;
    for (const Block& block : blocks)
        count += block.indicatorColumns.size();
    return count;
}

std::vector<std::size_t> ResultLayout::predictorsOf(std::size_t to) const
{
    std::vector<std::size_t> predictors;
    for (const Path& path : paths)
        if (path.to == to)
            predictors.push_back(path.from);
    return predictors;
}

ResultLayout resultLayoutOf(const Document& document)
{
    ResultLayout layout;
    std::vector<long> blockOf;  // block index of each construct, -1 for a ghost
    std::size_t column = 0, indicatorColumn = 0;
    for (const Construct& c : document.constructs()) {
        blockOf.push_back(c.ghost ? -1 : static_cast<long>(layout.blocks.size()));
        if (!c.ghost) {
            ResultLayout::Block block{std::string(c.label.view()), column, c.indicatorsInward,
                                      {}, {}, c.x, c.y};
            std::size_t k = indicatorColumn;
            for (const Indicator& indicator : c.indicators) {
                const IndicatorName* name = document.nameOf(indicator);
                block.indicatorColumns.push_back(k++);
                block.indicatorNames.emplace_back(name != nullptr ? name->name.view()
                                                                  : std::string_view());
            }
            layout.blocks.push_back(std::move(block));
        }
        indicatorColumn += c.indicators.count();
        ++column;
    }
    std::size_t linkColumn = 0, source = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links) {
            const long from = blockOf[source];
            const long to = link.target >= 0 && static_cast<std::size_t>(link.target) < blockOf.size()
                                ? blockOf[static_cast<std::size_t>(link.target)]
                                : -1;
            if (from >= 0 && to >= 0)
                layout.paths.push_back({static_cast<std::size_t>(from),
                                        static_cast<std::size_t>(to), linkColumn});
            ++linkColumn;
        }
        ++source;
    }
    return layout;
}

}  // namespace kestrova
