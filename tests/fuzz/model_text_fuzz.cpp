// Reads arbitrary text as a model text and as CSV data. A model read without a fault,
// written as text and read again, must give the same text; CSV rows always have as many
// fields as the header, and their conversion never writes a token the raw data reader
// would split or cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "deck/csv_data.h"
#include "model/model_layout.h"
#include "model/model_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const kestrova::ParsedModel parsed = kestrova::parseModelText(text);
    if (parsed.errors.empty()) {
        const std::string written = kestrova::writeModelText(parsed.model);
        const kestrova::ParsedModel again = kestrova::parseModelText(written);
        if (!again.errors.empty() || kestrova::writeModelText(again.model) != written)
            std::abort();
        if (parsed.model.blocks.size() < 60)
            kestrova::layOutModel(parsed.model);
    }

    const kestrova::CsvRead csv = kestrova::parseCsv(text);
    for (const std::vector<std::string>& row : csv.table.rows)
        if (row.size() != csv.table.header.size())
            std::abort();
    if (csv.errors.empty() && !csv.table.header.empty()) {
        std::vector<int> columns;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < csv.table.header.size(); ++i) {
            columns.push_back(static_cast<int>(i));
            names.push_back("v" + std::to_string(i));
        }
        const kestrova::RawConversion raw =
            kestrova::convertCsvToRaw(csv.table, columns, names, 0.0, false);
        for (char c : raw.text)
            if (c != ' ' && c != '\n' && c != '-' && c != '.' && c != 'v' && (c < '0' || c > '9'))
                std::abort();
    }
    return 0;
}
