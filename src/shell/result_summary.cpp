#include "shell/result_summary.h"

#include <algorithm>

#include "model/document.h"
#include "model/number_text.h"

namespace kestrova {

namespace {

// LABEL with its line breaks turned into blanks.
std::string oneLine(const std::string& label)
{
    std::string text = label;
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string resultSummary(const Document& document)
{
    std::size_t width = 0;
    for (const Construct& construct : document.constructs())
        width = std::max(width, oneLine(construct.label.str()).size());

    std::string paths;
    for (const Construct& source : document.constructs()) {
        for (const ConstructLink& link : source.links) {
            const Construct* target = document.constructAt(link.target);
            if (target == nullptr || !valueShown(link.valueFlag))
                continue;
            paths += "  " + padded(oneLine(source.label.str()), width) + " -> "
                     + padded(oneLine(target->label.str()), width) + "  "
                     + formatFixed(link.pathCoefficient, 4) + "\n";
        }
    }
    std::string rsquared;
    for (const Construct& construct : document.constructs()) {
        if (!valueShown(construct.valueFlags[kConstructRSquared]))
            continue;
        rsquared += "  " + padded(oneLine(construct.label.str()), width) + "  "
                    + formatFixed(construct.values[kConstructRSquared], 4) + "\n";
    }
    if (paths.empty() && rsquared.empty())
        return "No estimates.\n";
    std::string text;
    if (!paths.empty())
        text += "Path coefficients\n" + paths;
    if (!rsquared.empty())
        text += "R-squared\n" + rsquared;
    return text;
}

}  // namespace kestrova
