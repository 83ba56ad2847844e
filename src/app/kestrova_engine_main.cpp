// kestrova-engine: runs one deck through the estimation engine alone. Writes the listing
// beside the deck, prints one line per module run and exits with 1 when a run failed.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/engine_entry.h"
#include "support/file_identity.h"
#include "support/file_lock.h"
#include "support/interruption.h"

namespace {

// Default workspace sizes, those of the application's memory settings.
constexpr std::int32_t kDefaultRealWords = 600000;
constexpr std::int32_t kDefaultIntegerWords = 200000;
constexpr std::int32_t kDefaultCharacterWords = 40000;

// Prints the outcome of each module run as the engine reports it.
class RunPrinter : public kestrova::engine::ProgressSink {
public:
    int runs = 0;
    void engineProgress(std::int32_t, std::int32_t, std::int32_t second) override
    {
        if (second != 5 && second != 6)
            return;
        ++runs;
        std::printf("module run %d: %s\n", runs, second == 5 ? "ok" : "failed");
    }
};

void usage()
{
    std::fprintf(stderr,
                 "usage: kestrova-engine [--real N] [--integer N] [--character N] "
                 "[--card-style 0|1] DECK.pls\n");
}

bool parseCount(const char* text, std::int32_t& value)
{
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::int32_t realWords = kDefaultRealWords;
    std::int32_t integerWords = kDefaultIntegerWords;
    std::int32_t characterWords = kDefaultCharacterWords;
    std::int32_t cardStyle = 1;
    std::string deck;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::int32_t* target = nullptr;
        if (arg == "--real")
            target = &realWords;
        else if (arg == "--integer")
            target = &integerWords;
        else if (arg == "--character")
            target = &characterWords;
        else if (arg == "--card-style")
            target = &cardStyle;
        if (target) {
            if (i + 1 >= argc || !parseCount(argv[++i], *target)) {
                usage();
                return 2;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
            return 2;
        } else if (deck.empty()) {
            deck = arg;
        } else {
            usage();
            return 2;
        }
    }
    if (deck.empty() || cardStyle > 1) {
        usage();
        return 2;
    }
    // The engine creates a missing deck as an empty one and runs it cleanly; from the
    // command line a misspelt deck name must be an error instead.
    if (std::FILE* probe = std::fopen(deck.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        std::fprintf(stderr, "kestrova-engine: cannot open the deck: %s\n", deck.c_str());
        return 3;
    }

    const std::size_t slash = deck.rfind('/');
    const std::size_t dot = deck.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string listing = deck.substr(0, hasExtension ? dot : deck.size()) + ".lst";
    // Another run on the same deck or listing would mix its lines into this one's.
    std::vector<std::unique_ptr<kestrova::FileLock>> locks;
    for (const std::string& path : {deck, listing}) {
        if (!locks.empty() && kestrova::sameFile(path, deck))
            continue;
        kestrova::FileLock::Taken taken = kestrova::FileLock::take(path);
        if (!taken.lock) {
            std::fprintf(stderr, "kestrova-engine: %s\n",
                         kestrova::lockRefusedMessage(path, taken).c_str());
            return 3;
        }
        locks.push_back(std::move(taken.lock));
    }
    kestrova::interruption::install("kestrova-engine");
    const kestrova::interruption::Activity activity("the engine run of <" + deck + ">");
    const kestrova::interruption::PartialFile partialListing(listing);

    namespace engine = kestrova::engine;
    RunPrinter printer;
    engine::EngineRequest request;
    request.deckPath = deck;
    request.workspace = {realWords, integerWords, characterWords};
    request.cardStyle = cardStyle == 0 ? engine::CardStyle::SingleCard
                                       : engine::CardStyle::ParameterCards;
    request.progress = &printer;
    const engine::EngineResult result = engine::runEngine(request);
    if (result.outcome == engine::EntryOutcome::FilesNotOpened) {
        std::fprintf(stderr, "kestrova-engine: cannot open the deck or its listing: %s\n",
                     deck.c_str());
        return 3;
    }
    if (result.outcome == engine::EntryOutcome::ListingIsDeck) {
        std::fprintf(stderr,
                     "kestrova-engine: the listing would replace the deck %s; give the deck "
                     "another extension than .lst\n",
                     deck.c_str());
        return 3;
    }
    if (result.outcome == engine::EntryOutcome::WriteFailed) {
        std::fprintf(stderr,
                     "kestrova-engine: the listing %s could not be written in full; the disk "
                     "may be full\n",
                     listing.c_str());
        return 3;
    }
    if (result.outcome == engine::EntryOutcome::OutOfMemory) {
        std::fprintf(stderr, "kestrova-engine: out of memory\n");
        return 3;
    }
    return result.cleanDecks() < static_cast<int>(result.decks.size()) ? 1 : 0;
}
