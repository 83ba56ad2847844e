// Times a bootstrap deck of 5,000 samples of the 250-case ECSI data (about 370 MB), written
// to a temporary directory, and prints the throughput in MB/s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_writer.h"
#include "deck/random_generator.h"
#include "deck/resampling_deck.h"
#include "model/document.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kSamples = 5000;

// The ECSI model of tests/data/ecsi/model.txt over its raw data.
void buildEcsi(kestrova::Document& document)
{
    const std::string data = KESTROVA_SOURCE_DIR "/tests/data/ecsi/";
    std::ifstream in(data + "model.txt");
    std::vector<std::string> labels;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "BLOCK") {
            std::string label;
            words >> label;
            labels.push_back(label);
            kestrova::Construct& c = *document.addConstruct();
            c.label = label;
            for (std::string name; words >> name;)
                document.addIndicator(&c)->nameIndex = document.findOrAddName(name);
        } else if (kind == "PATH") {
            std::string from, to;
            words >> from >> to;
            const auto index = [&labels](const std::string& l) {
                return static_cast<int>(std::find(labels.begin(), labels.end(), l) - labels.begin());
            };
            document.addLink(*document.constructAt(index(from)), *document.constructAt(index(to)));
        }
    }
    document.ownerLine = "ECSI";
    document.title = "ECSI mobile phone";
    document.files.rawData = data + "mobi.raw";
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/kestrova-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const fs::path deck = dir / "boot.pls";

    kestrova::Document document;
    buildEcsi(document);
    document.settings.bootstrapDecks = kSamples;
    document.settings.randomFunction = kestrova::kMultiplyWithCarry;
    int result = kestrova::prepareDeckGeneration(document);
    const auto start = Clock::now();
    if (result == kestrova::kOk)
        result = kestrova::generateBootstrap(document, deck.string());
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    const std::uintmax_t bytes = fs::exists(deck) ? fs::file_size(deck) : 0;
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("bootstrap deck: %d samples of %d cases, %.1f MB (%ju bytes), result %d, "
                "%.3f s, %.0f MB/s\n",
                kSamples, document.pipeline.rawCases, mb, bytes, result, s, mb / s);
    fs::remove_all(dir);
    return result == kestrova::kOk ? 0 : 1;
}
