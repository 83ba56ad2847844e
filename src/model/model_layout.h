// Automatic layout of a model given as text: constructs in columns by their depth in the
// path graph (exogenous constructs left, final outcomes right), each placed vertically where
// its links are short and pass no other object; each construct's indicators evenly spaced
// on its outer side (left of the first column, right of final outcomes, above or below in
// between). Texts are measured with a fixed estimate of their size at zoom 1. The same
// placement of one block's indicators serves indicators assigned to a drawn construct.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct ModelSpec;

struct LayoutPoint {
    int x = 0;
    int y = 0;
};

struct ModelLayout {
    std::vector<LayoutPoint> constructs;              // one per block, in block order
    std::vector<std::vector<LayoutPoint>> indicators;  // per block, one per indicator
    bool fits = true;  // false when the diagram was larger than the canvas and was pushed in
};

// The canvas area objects are kept in, and the text size the layout assumes (logical units
// per character and per line of the default font at zoom 1).
inline constexpr int kLayoutAreaMin = 30;
inline constexpr int kLayoutAreaMax = 4900;
inline constexpr int kLayoutCharWidth = 8;
inline constexpr int kLayoutLineHeight = 16;

// Places every construct and indicator of MODEL.
ModelLayout layOutModel(const ModelSpec& model);

// Where the indicators NAMES of a construct labelled LABEL at CONSTRUCT go, laid out as the
// layout of a whole model lays out one block: beside the construct (left or right), or in a
// row above or below it, on the side the directions to AWAY (the constructs its paths lead
// to or come from, or else the other constructs) come nearest to least; a side that would
// leave the canvas area only when every side would. One point per name, in order.
std::vector<LayoutPoint> layOutIndicatorsAround(LayoutPoint construct, std::string_view label,
                                                const std::vector<std::string>& names,
                                                const std::vector<LayoutPoint>& away);

}  // namespace kestrova
