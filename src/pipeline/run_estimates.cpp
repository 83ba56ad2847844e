/*
 * Keeps a run's decks in arrival order and turns them into a result set for one model. Decks
 * accumulate through clear and then add; fillResultSet compares them with a layout derived from
 * the document before copying, because the estimates are positional arrays without names. Row 0 of
 * the result takes the full sample. The subsample decks that pass both the status and the shape
 * check follow without gaps, so a row number is not a deck number.
 */
#include "pipeline/run_estimates.h"

#include "model/document.h"
#include "results/listing_reader.h"
#include "results/result_layout.h"
#include "results/result_set.h"

namespace kestrova {

namespace {

// True when ESTIMATES hold dimension DIMENSION of a run of LAYOUT's blocks and indicators.
bool fitsLayout(const engine::ModuleEstimates& estimates, const ResultLayout& layout,
                std::size_t dimension)
{
    // Equal totals are not enough: blocks of 3 and 2 indicators and blocks of 2 and 3 both hold 5,
    // yet their weights belong to different columns. The block count is settled first because the
    // loop indexes blockIndicators by the layout's count.
    if (estimates.blocks != static_cast<std::int32_t>(layout.blocks.size()) ||
        estimates.indicators != static_cast<std::int32_t>(layout.indicatorCount()) ||
        dimension >= estimates.dimensions.size())
        return false;
    for (std::size_t b = 0; b < layout.blocks.size(); ++b)
        if (estimates.blockIndicators[b] !=
            static_cast<std::int32_t>(layout.blocks[b].indicatorColumns.size()))
            return false;
    return true;
}

void fillRow(const ResultLayout& layout, const engine::DimensionEstimates& d, ResultSet& results,
             std::size_t row)
{
    const std::span<double> weights = results.table(TableId::Weights).deckRow(row);
    const std::span<double> loadings = results.table(TableId::Loadings).deckRow(row);
    const std::span<double> paths = results.table(TableId::PathCoefficients).deckRow(row);
    const std::span<double> rSquared = results.table(TableId::RSquared).deckRow(row);
    const std::size_t blocks = layout.blocks.size();
    // Runs on across the blocks: after a first block of 2 indicators, the second block starts
    // reading at element 2.
    std::size_t mv = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const ResultLayout::Block& block = layout.blocks[b];
        rSquared[block.column] = d.rSquared[b];
        for (std::size_t column : block.indicatorColumns) {
            weights[column] = d.weights[mv];
            loadings[column] = d.loadings[mv];
            ++mv;
        }
    }
    // The path matrix has one row per target block: with 4 blocks, the path from block 1 to block
    // 2 is element 2 * 4 + 1 = 9.
    for (const ResultLayout::Path& path : layout.paths)
        paths[path.column] = d.paths[path.to * blocks + path.from];
}

}  // namespace

void RunEstimates::clear(RunKind kind)
{
    kind_ = kind;
    decks_.clear();
}

void RunEstimates::add(const engine::ModuleEstimates& estimates)
{
    // The scores are dropped from this copy, so the caller's estimates keep theirs.
    decks_.push_back(estimates);
    // A subsample deck is kept for its statistics; its scores would only fill the memory.
    if (decks_.size() > 1)
        for (engine::DimensionEstimates& d : decks_.back().dimensions)
            std::vector<double>().swap(d.scores);
}

int fillResultSet(const Document& document, const RunEstimates& estimates,
                  const std::vector<std::int32_t>& deckStatus, int dimension, ResultSet& results)
{
    if (estimates.decks() == 0 || dimension < 1)
        return kFailed;
    const ResultLayout layout = resultLayoutOf(document);
    const auto shown = static_cast<std::size_t>(dimension - 1);
    if (!fitsLayout(estimates.deck(0), layout, shown))
        return kFailed;
    std::vector<std::size_t> good;
    // Deck numbers index deckStatus directly, so entry 0 is passed over with the full sample, and
    // decks beyond the end of the array are left out.
    for (std::size_t deck = 1; deck < estimates.decks() && deck < deckStatus.size(); ++deck)
        if (deckStatus[deck] == kDeckGood && fitsLayout(estimates.deck(deck), layout, 0))
            good.push_back(deck);
    const int created = results.create(static_cast<std::size_t>(document.constructCount()),
                                       static_cast<std::size_t>(document.totalAttachedIndicators()),
                                       static_cast<std::size_t>(document.totalLinks()),
                                       good.size(), estimates.decks() - 1);
    if (created != kOk)
        return created;
    fillRow(layout, estimates.deck(0).dimensions[shown], results, 0);
    // With decks 1 and 3 good, they land in rows 1 and 2.
    for (std::size_t row = 0; row < good.size(); ++row)
        fillRow(layout, estimates.deck(good[row]).dimensions[0], results, row + 1);
    results.goodSubsamples = good.size();
    return kOk;
}

}  // namespace kestrova
