// Times the raw data header read and the writing of a standard deck of 100,000 cases of 24
// indicators, in a temporary directory, and prints the throughput in MB/s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "deck/deck_writer.h"
#include "deck/raw_data.h"
#include "model/document.h"
#include "model/error_text.h"
#include "support/run_state.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kCases = 100000;
constexpr int kConstructs = 8;
constexpr int kPerConstruct = 3;
constexpr int kHeaderReadCases = 520000;  // about 50 MB of raw data

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double megabytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / 1e6; }

// Writes a raw data file of CASES cases of 24 variables with one-decimal values.
void writeRaw(const fs::path& path, int cases)
{
    std::ofstream out(path, std::ios::binary);
    for (int v = 0; v < kConstructs * kPerConstruct; ++v)
        out << "v" << v << (v + 1 < kConstructs * kPerConstruct ? " " : "\n");
    std::string line;
    unsigned state = 1;
    for (int c = 0; c < cases; ++c) {
        line.clear();
        for (int v = 0; v < kConstructs * kPerConstruct; ++v) {
            state = state * 1103515245u + 12345u;
            const unsigned value = (state >> 16) % 100;
            line += std::to_string(value / 10) + "." + std::to_string(value % 10) + " ";
        }
        line.back() = '\n';
        out << line;
    }
}

void buildModel(kestrova::Document& document)
{
    for (int c = 0; c < kConstructs; ++c) {
        kestrova::Construct& construct = *document.addConstruct();
        for (int i = 0; i < kPerConstruct; ++i)
            document.addIndicator(&construct)->nameIndex =
                document.findOrAddName("v" + std::to_string(c * kPerConstruct + i));
        if (c > 0)
            document.addLink(*document.constructAt(c - 1), construct);
    }
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/kestrova-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path dir = pattern;

    const fs::path bigRaw = dir / "big.raw";
    writeRaw(bigRaw, kHeaderReadCases);
    {
        kestrova::Document document;
        document.files.rawData = bigRaw.string();
        kestrova::ErrorText errors;
        const auto start = Clock::now();
        const int result = kestrova::readRawHeader(document, errors);
        const double s = seconds(start);
        std::printf("raw header read: %.1f MB, %d cases, result %d, %.3f s, %.0f MB/s\n",
                    megabytes(fs::file_size(bigRaw)), document.rawShape().cases, result, s,
                    megabytes(fs::file_size(bigRaw)) / s);
    }

    const fs::path raw = dir / "data.raw";
    writeRaw(raw, kCases);
    kestrova::Document document;
    buildModel(document);
    document.files.rawData = raw.string();
    const fs::path deck = dir / "bench.pls";
    kestrova::ErrorText errors;
    const auto start = Clock::now();
    kestrova::RunState run;
    int result = kestrova::prepareDeckGeneration(document, document.settings, run, errors);
    const double prepared = seconds(start);
    if (result == kestrova::kOk)
        result = kestrova::generateDeck(document, document.settings, run, deck.string(), errors);
    const double s = seconds(start);
    std::printf("preparation (header read of %.1f MB): %.3f s\n", megabytes(fs::file_size(raw)),
                prepared);
    const std::uintmax_t bytes = fs::file_size(deck);
    std::printf("deck: %d cases of %d indicators, %.1f MB (%ju bytes), result %d, %.3f s, "
                "%.0f MB/s\n",
                run.casesWritten, kConstructs * kPerConstruct, megabytes(bytes),
                bytes, result, s, megabytes(bytes) / s);
    fs::remove_all(dir);
    return result == kestrova::kOk ? 0 : 1;
}
