// Building small path models for the deck tests.
#pragma once

#include <initializer_list>
#include <string_view>

#include "model/document.h"

namespace kestrova::testing {

// Appends a construct LABEL whose block holds indicators named NAMES.
inline Construct& addBlock(Document& document, std::string_view label,
                           std::initializer_list<std::string_view> names)
{
    Construct& c = *document.addConstruct();
    c.label = label;
    for (std::string_view name : names)
        document.addIndicator(&c)->nameIndex = document.findOrAddName(name);
    return c;
}

// Adds a link from construct FROM to construct TO (by list index).
inline void addPath(Document& document, int from, int to)
{
    document.addLink(*document.constructAt(from), *document.constructAt(to));
}

}  // namespace kestrova::testing
