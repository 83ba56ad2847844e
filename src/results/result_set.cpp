#include "results/result_set.h"

#include <algorithm>
#include <limits>
#include <new>

#include "model/document.h"

namespace kestrova {

bool ResultTable::allocate(std::size_t columns, std::size_t deckRows, std::size_t statisticRows)
{
    release();
    const std::size_t rows = deckRows + statisticRows;
    if (rows < deckRows || (columns != 0 && rows > values_.max_size() / columns))
        return false;
    try {
        values_.assign(rows * columns, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    columns_ = columns;
    deckRows_ = deckRows;
    statisticRows_ = statisticRows;
    return true;
}

void ResultTable::release()
{
    std::vector<double>().swap(values_);
    columns_ = deckRows_ = statisticRows_ = 0;
    suppliedValues = false;
    std::vector<double>().swap(suppliedRow);
}

void ResultTable::dropLastDeckRows(std::size_t count)
{
    count = std::min(count, deckRows_);
    const auto end = values_.begin() + static_cast<std::ptrdiff_t>(deckRows_ * columns_);
    values_.erase(end - static_cast<std::ptrdiff_t>(count * columns_), end);
    deckRows_ -= count;
}

std::span<double> ResultTable::rowAt(std::size_t row)
{
    return {values_.data() + row * columns_, columns_};
}

std::span<const double> ResultTable::rowAt(std::size_t row) const
{
    return {values_.data() + row * columns_, columns_};
}

int ResultSet::create(std::size_t c, std::size_t m, std::size_t l, std::size_t good,
                      std::size_t subsampleDecks)
{
    releaseTables();
    constructs = c;
    indicators = m;
    links = l;
    goodSubsamples = good;
    subsamples = subsampleDecks;
    skipped = 0;
    unreadableDecks.clear();
    if (good == std::numeric_limits<std::size_t>::max())  // no room for row 0
        return kOutOfMemory;
    const std::size_t deckRows = good + 1;
    const std::size_t statistics = good > 0 ? kStatisticRows : 0;
    bool ok = table(TableId::Work).allocate(std::max({c, m, l}), good, 0);
    for (std::size_t v = 0; ok && v < kObjectValues; ++v)
        ok = table(indicatorTable(v)).allocate(m, deckRows, statistics) &&
             table(constructTable(v)).allocate(c, deckRows, statistics);
    ok = ok && table(TableId::PathCoefficients).allocate(l, deckRows, statistics);
    ok = ok && table(TableId::CompositeReliabilities).allocate(c, 0, 1);
    ok = ok && table(TableId::AverageVariancesExtracted).allocate(c, 0, 1);
    // The construct-by-construct and link-by-link tables are reserved: nothing fills or
    // reads them yet, so they hold no rows (C times C or L times L values per deck would
    // cost memory for nothing and could make a large bootstrap fail).
    ok = ok && table(TableId::ConstructByConstruct).allocate(c * c, 0, 0);
    ok = ok && table(TableId::LinkByLink).allocate(l * l, 0, 0);
    if (!ok) {
        releaseTables();
        return kOutOfMemory;
    }
    return kOk;
}

void ResultSet::dropSubsampleRows(std::size_t count)
{
    count = std::min(count, goodSubsamples);
    for (ResultTable& t : tables_)
        if (t.deckRows() > 0)
            t.dropLastDeckRows(count);
    goodSubsamples -= count;
}

void ResultSet::releaseTables()
{
    for (ResultTable& t : tables_)
        t.release();
}

}  // namespace kestrova
