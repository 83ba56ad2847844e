// Times what an import of a model text with CSV data costs: reading and converting a CSV
// file of 100,000 cases of 24 indicators, and laying out models of 7, 30 and 80 constructs.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "deck/csv_data.h"
#include "model/model_layout.h"
#include "model/model_text.h"

namespace {

using kestrova::bench::Clock;
using kestrova::bench::millisecondsSince;

constexpr int kCases = 100000;
constexpr int kColumns = 24;

std::string csvText()
{
    std::string text;
    for (int v = 0; v < kColumns; ++v)
        text += "v" + std::to_string(v) + (v + 1 < kColumns ? "," : "\r\n");
    unsigned state = 1;
    for (int c = 0; c < kCases; ++c)
        for (int v = 0; v < kColumns; ++v) {
            state = state * 1103515245u + 12345u;
            const unsigned value = (state >> 16) % 100;
            text += std::to_string(value / 10) + "." + std::to_string(value % 10) +
                    (v + 1 < kColumns ? "," : "\r\n");
        }
    return text;
}

// CONSTRUCTS blocks of PER indicators, each construct after the first with paths from up to
// three earlier ones.
std::string modelText(int constructs, int per)
{
    std::string text;
    unsigned state = 7;
    for (int c = 0; c < constructs; ++c) {
        text += "C" + std::to_string(c) + " =~ ";
        for (int i = 0; i < per; ++i)
            text += (i ? " + i" : "i") + std::to_string(c) + "_" + std::to_string(i);
        text += "\n";
        for (int k = 0; k < 3 && c > 0; ++k) {
            state = state * 1103515245u + 12345u;
            const int from = static_cast<int>((state >> 16) % static_cast<unsigned>(c));
            text += "C" + std::to_string(c) + " ~ C" + std::to_string(from) + "\n";
        }
    }
    return text;
}

}  // namespace

int main()
{
    const std::string csv = csvText();
    Clock::time_point start = Clock::now();
    const kestrova::CsvRead read = kestrova::parseCsv(csv);
    const double parseMs = millisecondsSince(start);
    std::vector<int> columns;
    std::vector<std::string> names;
    for (int v = 0; v < kColumns; ++v) {
        columns.push_back(v);
        names.push_back("v" + std::to_string(v));
    }
    start = Clock::now();
    const kestrova::RawConversion raw =
        kestrova::convertCsvToRaw(read.table, columns, names, 0.0, false);
    const double convertMs = millisecondsSince(start);
    if (!read.errors.empty() || !raw.errors.empty())
        return 1;
    std::printf("CSV of %d cases x %d columns (%.1f MB): read %.0f ms, converted %.0f ms\n",
                kCases, kColumns, static_cast<double>(csv.size()) / 1e6, parseMs, convertMs);

    for (const auto& [constructs, per] : {std::pair(7, 4), std::pair(30, 5), std::pair(80, 8)}) {
        // Duplicate paths drawn at random are faults of the text; the layout takes the rest.
        kestrova::ParsedModel parsed = kestrova::parseModelText(modelText(constructs, per));
        start = Clock::now();
        const kestrova::ModelLayout layout = kestrova::layOutModel(parsed.model);
        std::printf("layout of %d constructs, %d indicators, %zu paths: %.0f ms%s\n", constructs,
                    constructs * per, parsed.model.paths.size(), millisecondsSince(start),
                    layout.fits ? "" : " (larger than the canvas)");
    }
    return 0;
}
