// The state of one engine entry: the common area with its defaults, the files by unit
// number, the workspace areas, the clock and the progress receiver. Every routine of the
// engine works on one Engine object; there is no engine-wide storage, so two entries may
// run side by side.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/engine_entry.h"
#include "engine/units.h"

namespace kestrova::engine {

// A 4-character word of the character workspace and of command words.
using Word = std::array<char, 4>;

inline Word word(std::string_view text)
{
    Word w{' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < w.size() && i < text.size(); ++i)
        w[i] = text[i];
    return w;
}

inline std::string_view wordText(const Word& w)
{
    return {w.data(), w.size()};
}


// Engine-wide values, reset to their defaults by INITCM at every entry.
struct CommonArea {
    std::int32_t inputUnit = 5;
    std::int32_t listingUnit = 6;
    std::int32_t unit7 = 7, unit8 = 8, unit9 = 9;
    std::int32_t messageUnit = -1;
    std::int32_t lineWidth = 124;
    std::int32_t pageLength = 60;
    std::int32_t printLevel = 0;
    std::int32_t errorNumber = 0;
    std::int32_t errorsReported = 0;
    std::int32_t moduleFailed = 0;
    Word moduleName = word("PLS ");
    std::array<char, 72> title{};
    // PARM values 1 to 49 at positions 1..49; parameter 1 is the input-check (EDIT) switch.
    std::array<std::int32_t, 50> parameters{};
    double zeroTolerance = 0.0;
    double inversionTolerance = 0.0;
    std::array<double, 3> accuracy{};
    double missingCode = 0.0;
    // Workspace bookkeeping, 1-based word positions.
    std::int32_t realAvailable = 1;
    std::int32_t realPointer = 1, realLimit = 1, realHighWater = 1;
    std::int32_t integerPointer = 0, integerLimit = 0;
    std::int32_t charPointer = 1, charLimit = 304;
    std::int32_t bytesPerReal = 8, bytesPerInteger = 4, bytesPerChar = 4;

    bool checkOnly() const { return parameters[1] == 1; }

    friend bool operator==(const CommonArea&, const CommonArea&) = default;
};

class Engine;


// The workspace handed to a module: the three areas of the entry (1-based positions) and
// the monitor's first free position in each, with the card style of the entry.
struct ModuleCall {
    std::span<double> real;
    std::span<std::int32_t> integer;
    std::span<Word> character;
    std::int32_t realPosition = 1;
    std::int32_t integerPosition = 1;
    std::int32_t characterPosition = 1;
    std::int32_t cardStyle = 1;
};


class Engine {
public:
    explicit Engine(ProgressSink* window = nullptr,
                    std::int32_t messageId = kEngineProgressMessage);

    CommonArea cm;
    ProgressSink* window;
    std::int32_t messageId;
    std::function<TimeOfDay()> clock = systemTimeOfDay;
    // Receives the cross-loadings of every dimension; may be empty.
    CrossLoadingWriter crossLoadingWriter;
    // Set when the cross-loading writer failed; the entry then ends in error.
    bool crossLoadingsFailed = false;
    // Receives the errors of every module run; may be empty.
    ModuleErrorsReport moduleErrors;
    // Receives the estimates of every module run; may be empty, and then none are kept.
    EstimatesReceiver estimatesReceiver;
    // The estimates of the module run in progress, handed over when it ends.
    ModuleEstimates estimates;
    // Asked between module runs, on the entry's thread; true stops the run. May be empty.
    std::function<bool()> cancelled;
    // Set when the run stopped because it was cancelled.
    bool runCancelled = false;
    // Threads that run the module runs of a deck side by side; 1 runs them one after
    // another on the entry's thread.
    int threads = 1;
    // Set once a routine asked for the ".DAT" file (unit 4).
    bool dataUnitUsed = false;

    // The modules of command groups 1 to 8; an empty slot runs as an absent module.
    ModuleTable modules;

    // Units 5 (the deck), 4 (the ".DAT" file) and 6 (the listing).
    CardFile deck;
    CardFile data;
    ListingFile listing;

    // Size of the integer area in words; integer allocations are checked against it.
    std::int32_t integerAreaSize = 0;
    // Clock values of CPTIME: the start and the total at the last timing line.
    float clockStart = 0.0f;
    float clockLast = 0.0f;

    // The card file of UNIT (0 stands for the card input unit), or nullptr.
    CardFile* cardUnit(std::int32_t unit);
    // Writes LINE to UNIT when it is the listing unit; other units have no file.
    void write(std::int32_t unit, std::string_view line);
    // Writes LINE to the listing.
    void list(std::string_view line) { write(cm.listingUnit, line); }
    // Reads the next card from the card input unit: its first 72 columns, blank-padded.
    bool readCard(std::string& card);
    // Sends one progress message to the window.
    void send(std::int32_t first, std::int32_t second);
};

}  // namespace kestrova::engine
