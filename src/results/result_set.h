// Result objects of an extraction: eighteen tables of 64-bit values, one column per
// indicator, link or construct in model order, one row per good deck of the run (row 0 the
// full sample) followed by the statistic rows of a resampling run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrova {

// The eighteen tables, in their fixed order.
enum class TableId : int {
    Work = 0,
    Weights = 1,
    Loadings = 2,
    IndicatorLocations = 3,
    IndicatorResidualVariances = 4,
    Communalities = 5,
    Redundancies = 6,
    PathCoefficients = 7,
    ConstructMeans = 8,
    ConstructLocations = 9,
    RSquared = 10,
    AvgResidualVariances = 11,
    AvgCommunalities = 12,
    AvgRedundancies = 13,
    CompositeReliabilities = 14,
    AverageVariancesExtracted = 15,
    ConstructByConstruct = 16,
    LinkByLink = 17,
};
inline constexpr int kTableCount = 18;

// Values per indicator and per construct, each with its own table.
inline constexpr std::size_t kObjectValues = 6;

// The table of indicator value VALUE (0 weight ... 5 redundancy, the slot order of an
// indicator's values).
constexpr TableId indicatorTable(std::size_t value)
{
    return static_cast<TableId>(static_cast<std::size_t>(TableId::Weights) + value);
}
// The table of construct value VALUE (0 mean ... 5 average redundancy, the slot order of a
// construct's values).
constexpr TableId constructTable(std::size_t value)
{
    return static_cast<TableId>(static_cast<std::size_t>(TableId::ConstructMeans) + value);
}
// Statistic rows of a deck table after a resampling run (none after a standard run).
inline constexpr std::size_t kStatisticRows = 11;

// One table: deck rows followed by statistic rows, every row COLUMNS values wide, all zero
// when allocated.
class ResultTable {
public:
    // Makes the table COLUMNS wide with DECK_ROWS deck rows and STATISTIC_ROWS statistic
    // rows, all zero; false (and an empty table) when the memory cannot be had.
    bool allocate(std::size_t columns, std::size_t deckRows, std::size_t statisticRows);
    // Drops every row; the table keeps no memory.
    void release();
    // Drops the last COUNT deck rows (at most all of them); the statistic rows stay.
    void dropLastDeckRows(std::size_t count);

    std::size_t columns() const { return columns_; }
    std::size_t deckRows() const { return deckRows_; }
    std::size_t statisticRows() const { return statisticRows_; }

    // Deck row ROW (0 the full sample); ROW must be below deckRows().
    std::span<double> deckRow(std::size_t row) { return rowAt(row); }
    std::span<const double> deckRow(std::size_t row) const { return rowAt(row); }
    // Statistic row ROW; ROW must be below statisticRows().
    std::span<double> statisticRow(std::size_t row) { return rowAt(deckRows_ + row); }
    std::span<const double> statisticRow(std::size_t row) const { return rowAt(deckRows_ + row); }

    // Set when the mean of subsamples is taken from suppliedRow (one value per column, read
    // from a file) instead of computed.
    bool suppliedValues = false;
    std::vector<double> suppliedRow;

private:
    std::span<double> rowAt(std::size_t row);
    std::span<const double> rowAt(std::size_t row) const;

    std::size_t columns_ = 0;
    std::size_t deckRows_ = 0;
    std::size_t statisticRows_ = 0;
    std::vector<double> values_;
};

// The results of one run: the model's counts and the eighteen tables.
class ResultSet {
public:
    // (Re)creates the tables for C constructs, M attached indicators, L links, GOOD good
    // subsample decks and SUBSAMPLE_DECKS subsample decks asked for; any previous tables are
    // dropped. Returns 0, or -31999 with every table released when memory runs out.
    int create(std::size_t c, std::size_t m, std::size_t l, std::size_t good,
               std::size_t subsampleDecks);
    // Frees the rows of all eighteen tables.
    void releaseTables();
    // Leaves COUNT good subsample decks out: every table with deck rows loses its last
    // COUNT of them and the good subsample count goes down by COUNT.
    void dropSubsampleRows(std::size_t count);

    // The table ID.
    ResultTable& table(TableId id) { return tables_[static_cast<std::size_t>(id)]; }
    const ResultTable& table(TableId id) const { return tables_[static_cast<std::size_t>(id)]; }

    std::size_t goodSubsamples = 0;  // N: subsample decks that ran clean
    std::size_t subsamples = 0;      // S: subsample decks the run was asked for
    std::int32_t skipped = 0;        // bad subsample decks met while reading a listing
    // Subsample decks that ran clean but whose results could not be read from the listing
    // (left out of the statistics), in deck order.
    std::vector<std::size_t> unreadableDecks;
    std::size_t constructs = 0;      // C
    std::size_t indicators = 0;      // M: attached indicators of all constructs
    std::size_t links = 0;           // L

private:
    std::array<ResultTable, kTableCount> tables_;
};

}  // namespace kestrova
