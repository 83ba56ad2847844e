// Fuzzes "parameters.sub": any bytes as the supplied-values file of a model with three
// indicators and one path between two constructs. Property: a table takes supplied values only when its section
// was complete, and then exactly one value per column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "results/result_set.h"
#include "results/supplied_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kestrova::TableId;
    static const std::string path = kestrova::fuzz::scratchPath("supplied_values_fuzz", ".sub");
    if (!kestrova::fuzz::writeScratch(path, data, size))
        return 0;
    kestrova::ResultSet results;
    if (results.create(2, 3, 1, 2, 2) != 0)
        return 0;
    kestrova::readSuppliedValues(results, path);
    for (TableId id : {TableId::Weights, TableId::Loadings, TableId::PathCoefficients}) {
        const kestrova::ResultTable& table = results.table(id);
        if (table.suppliedValues && table.suppliedRow.size() != table.columns())
            std::abort();
    }
    return 0;
}
