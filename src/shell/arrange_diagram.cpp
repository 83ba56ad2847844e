#include "shell/arrange_diagram.h"

#include "model/document.h"
#include "model/model_layout.h"
#include "model/model_text.h"

namespace kestrova {

int arrangeDiagram(Document& document)
{
    if (document.constructCount() == 0)
        return kFailed;
    ModelSpec model;
    for (const Construct& c : document.constructs()) {
        BlockSpec block;
        block.label = c.label.str();
        block.inward = c.indicatorsInward;
        for (const Indicator& indicator : c.indicators) {
            const IndicatorName* name = document.nameOf(indicator);
            block.indicators.push_back(name != nullptr ? name->name.str() : std::string());
            block.indicatorPlaces.push_back({});
        }
        model.blocks.push_back(std::move(block));
    }
    for (int from = 0; from < document.constructCount(); ++from)
        for (const ConstructLink& link : document.constructAt(from)->links)
            model.paths.push_back({from, link.target});

    const ModelLayout layout = layOutModel(model);
    const EditGroup group(document);
    for (int i = 0; i < document.constructCount(); ++i) {
        Construct& c = *document.constructAt(i);
        const LayoutPoint at = layout.constructs[static_cast<std::size_t>(i)];
        document.moveObject(SelectionEntry::forConstruct(c), at.x, at.y);
        int k = 0;
        for (Indicator& indicator : c.indicators) {
            const LayoutPoint place =
                layout.indicators[static_cast<std::size_t>(i)][static_cast<std::size_t>(k++)];
            document.moveObject(SelectionEntry::forAttachedIndicator(c, indicator), place.x, place.y);
        }
    }
    return kOk;
}

}  // namespace kestrova
