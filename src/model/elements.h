// The elements of the path model: constructs (latent variables), indicators (manifest
// variables), links between constructs, free text items and the indicator-name table.
// Every element is known by its position in its list; list order is deck order.
#pragma once

#include <array>
#include <cstdint>

#include "model/bounded_text.h"
#include "model/object_list.h"

namespace kestrova {

// Bits of a value flag byte. A value is drawn only when both are set.
inline constexpr std::uint8_t kValueDisplayed = 1;  // the value may be drawn
inline constexpr std::uint8_t kValuePresent = 2;    // the last extraction read the value

// True when the value with flag byte FLAG may be drawn (present and displayed).
inline bool valueShown(std::uint8_t flag)
{
    return (flag & (kValueDisplayed | kValuePresent)) == (kValueDisplayed | kValuePresent);
}

// Slots of Construct::values (and of the first six Construct::valueFlags).
enum ConstructValue : int {
    kConstructMean = 0,
    kConstructLocation = 1,
    kConstructRSquared = 2,
    kConstructAvgResidualVariance = 3,
    kConstructAvgCommunality = 4,
    kConstructAvgRedundancy = 5,
};

// Slots of Indicator::values and Indicator::valueFlags.
enum IndicatorValue : int {
    kIndicatorWeight = 0,
    kIndicatorLoading = 1,
    kIndicatorLocation = 2,
    kIndicatorResidualVariance = 3,
    kIndicatorCommunality = 4,
    kIndicatorRedundancy = 5,
};

// Own deflation values of a construct (and values of the DEFLATION setting).
enum Deflation : int {
    kNoDeflation = 0,                       // "no deflation"
    kBlockResiduals = 1,                    // "use block residuals for higher dimension"
    kPredictionResidual = 2,                // "use prediction residual"
    kPredictionResidualReestimate = 3,      // "use prediction residual re-estimating loading"
};

// Keep bits of the add operations: a field whose bit is set is taken from the prototype,
// every other field gets its default.
inline constexpr unsigned kKeepLabel = 0x1;
inline constexpr unsigned kKeepPosition = 0x2;
inline constexpr unsigned kKeepOwnDeflation = 0x8;
inline constexpr unsigned kKeepUseGlobalDeflation = 0x10;
inline constexpr unsigned kKeepShowIndicators = 0x20;
inline constexpr unsigned kKeepName = 0x4000;
inline constexpr unsigned kKeepText = 0x10000;

// An indicator: attached to a construct, or unattached (kept in the document's own list).
struct Indicator {
    std::int32_t sequence = 0;  // running number over all attached indicators (renumbering)
    std::array<std::uint8_t, 6> valueFlags{};  // one flag byte per value, IndicatorValue order
    std::array<double, 6> values{};            // weight, loading, location, residual variance,
                                               // communality, redundancy
    std::int32_t x = 500;
    std::int32_t y = 500;
    std::int32_t nameIndex = 0;  // index into the name table
};

// A directed link, kept in the source construct's link list.
struct ConstructLink {
    std::int32_t sequence = 0;  // running number over all links (renumbering)
    std::uint8_t valueFlag = 0;
    double pathCoefficient = 0.0;
    std::int32_t target = 0;  // index of the target construct
};

// A construct (latent variable) with its block of indicators and its outgoing links.
struct Construct {
    std::int32_t sequence = 0;  // index in the construct list (renumbering)
    bool ghost = false;         // drawn, but takes no part in the deck's block cards
    std::array<std::uint8_t, 8> valueFlags{};  // first six belong to values, same order
    std::array<double, 6> values{};            // ConstructValue order
    std::int32_t x = 200;
    std::int32_t y = 200;
    bool endogenous = false;  // some link targets this construct (recomputed by extraction)
    BoundedText<256> label;   // may hold CR LF line breaks
    bool indicatorsInward = false;  // false: reflective block, true: formative block
    std::int32_t ownDeflation = kBlockResiduals;
    bool useGlobalDeflation = true;  // the block uses the DEFLATION setting
    bool showIndicators = true;      // false: drawn collapsed, indicators hidden
    ObjectList<Indicator> indicators;
    ObjectList<ConstructLink> links;  // outgoing links
    bool signFlipped = false;  // the sign correction reversed this block's signs

    // Number of attached indicators.
    int indicatorCount() const { return static_cast<int>(indicators.count()); }
    // Number of outgoing links.
    int linkCount() const { return static_cast<int>(links.count()); }
    // The deflation the deck uses for this block: GLOBAL_DEFLATION (the document's DEFLATION
    // setting) when the block follows it, else its own value.
    int deflation(int globalDeflation) const
    {
        return useGlobalDeflation ? globalDeflation : ownDeflation;
    }
};

// A free text item on the diagram.
struct TextItem {
    std::int32_t x = 250;
    std::int32_t y = 250;
    BoundedText<500> text;
};

// An entry of the indicator-name table. Names are compared byte for byte.
struct IndicatorName {
    BoundedText<256> name;  // the first 32 reach the graph file, the first 8 a deck
    bool useGlobalMissingValue = true;  // NULL_VALUE is this variable's missing value
    double missingValue = 0.0;          // own missing value
    bool found = false;          // the raw data file holds the name; in-use mark in compaction
    std::int32_t rawColumn = 0;  // 0-based position in the raw data file
};

}  // namespace kestrova
