// Run settings: how a deck is written and how the engine estimates. They live in the
// document, travel in the graph file and start from the KESTROVA section of the INI file.
// Field widths are those of the graph file's settings block.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// Bits of RunSettings::resamplingFlags.
inline constexpr std::uint32_t kPreprocessNormal = 0x1;   // "No change"
inline constexpr std::uint32_t kPreprocessInd = 0x2;      // "Individual Sign Changes"
inline constexpr std::uint32_t kPreprocessCst = 0x4;      // "Construct Level Changes"
inline constexpr std::uint32_t kPreprocessReport = 0x8;   // "Report Changes in File"
inline constexpr std::uint32_t kSignCorrection = 0x10;    // Output Options "Sign Correction"
inline constexpr std::uint32_t kOutputRawData = 0x20;     // "Output Raw Results (raw.out)"

// Kelvo option bits of the document (section KELVO of the INI file).
inline constexpr std::uint32_t kKelvoAvailable = 0x1;
inline constexpr std::uint32_t kUserSuppliedDatFile = 0x2;  // USER_SUPPLIED_DAT_FILE
inline constexpr std::uint32_t kNewLstOutput = 0x4;         // NEW_LST_OUTPUT
inline constexpr std::uint32_t kOutputCrossloadings = 0x8;  // OUTPUT_CROSSLOADINGS

// Case selection kinds of RunSettings::acceptanceType; 0 and above select by the variable
// with that index in the name table.
inline constexpr std::int16_t kAcceptNone = -1;
inline constexpr std::int16_t kAcceptByMissingCount = -2;
inline constexpr std::int16_t kAcceptByNamedVariable = -3;

// The omission distance a blindfolded block gets unless the user chooses another.
inline constexpr std::int16_t kDefaultBlindfoldDistance = 25;
// DIMENSIONS is held to 1..kMaxDimensions.
inline constexpr int kMaxDimensions = 9999;

// The run settings; the comment after each field names its INI key. Default values are the
// defaults of a new document.
struct RunSettings {
    std::int16_t dimensions = 1;          // DIMENSIONS, 1..9999
    std::int16_t blindfoldOutput = 2;     // BLINDFOLD_OUTPUT, 1..7
    std::int16_t outputCycle = 2;         // OUTPUT_CYCLE, 2..7
    std::int16_t outputModelSpec = 5;     // OUTPUT_MODEL_SPEC
    std::int16_t outputResults = 5;       // OUTPUT_RESULTS
    std::int16_t innerWeighting = 1;      // INNER_WEIGHTING: 1 Path, 2 Centroid, 3 Factor
    std::int16_t maxIterations = 100;     // MAX_ITERATIONS
    std::int16_t accuracy = 5;            // ACCURACY, decimal digits of the stop criterion
    std::int16_t metric = 1;              // METRIC, 1..5
    std::int16_t blindfoldBlock = 0;      // BLINDFOLD_BLOCK: 0 none, 1 redundancy, -1 communality
    std::int16_t blindfoldConstruct = 0;  // (no key) index of the blindfolded construct
    std::int16_t blindfoldDistance = kDefaultBlindfoldDistance;  // BLINDFOLD_DISTANCE
    std::int16_t nrow = 55;               // (no key) deck NROW value
    std::int16_t ncol = 77;               // (no key) deck NCOL value
    std::int32_t separateData = 0;        // SEPARATE_DATA
    char acceptanceOperator = '=';        // ACCEPTANCE_OPERATOR: '<', '=' or '>'
    double acceptanceValue = 0.0;         // ACCEPTANCE_VALUE
    std::int16_t acceptanceType = kAcceptNone;  // ACCEPTANCE_TYPE
    char pathMatrixFlag = '1';            // PATH_MATRIX_FLAG
    std::int32_t useNullValues = 0;       // USE_NULL_VALUES
    double nullValue = 0.0;               // NULL_VALUE, the global missing value
    std::int16_t outputFieldWidth = 12;   // OUTPUT_FIELD_WIDTH
    std::int16_t decimalPrecision = 2;    // DECIMAL_PRECISION
    std::int16_t deflation = 1;           // DEFLATION, see Deflation
    std::int16_t appendToPlsDeck = 0;     // APPEND_TO_PLS_DECK
    std::int16_t dimensionShown = 0;      // (no key) dimension whose results are drawn
    std::int32_t jackknifeNumber = 1;     // JACKKNIFE_NUMBER, cases omitted per subsample
    std::int32_t bootstrapCases = 0;      // BOOTSTRAP_CASES, 0: all cases of the raw data
    std::int32_t bootstrapDecks = 100;    // BOOTSTRAP_DECKS, 0 is taken as 100
    std::int32_t randomFunction = 111;    // RANDOM_FUNCTION: 111, 112 or 113
    std::int32_t freezeRandomSeed = 0;    // FREEZE_RANDOM_SEED
    std::uint32_t randomSeed = 0;         // RANDOM_SEED, generator seed and state
    std::uint32_t resamplingFlags = kPreprocessCst;  // PREPROCESS_* keys, OUTPUT_RAW_DATA

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

// Sets BLINDFOLD_BLOCK of SETTINGS to BLOCK; turning blindfolding off (0) also resets the
// blindfold construct to 0 and the omission distance to 25.
void setBlindfoldBlock(RunSettings& settings, std::int16_t block);

// Makes construct CONSTRUCT_INDEX the blindfolded block of SETTINGS with omission DISTANCE;
// when blindfolding was off it becomes redundancy blindfolding (BLINDFOLD_BLOCK 1).
void chooseBlindfoldConstruct(RunSettings& settings, std::int16_t constructIndex,
                              std::int16_t distance);

// The omission distance to offer for construct CONSTRUCT_INDEX: the current distance when it
// is already the blindfold construct of SETTINGS, else 25.
std::int16_t offeredBlindfoldDistance(const RunSettings& settings, int constructIndex);

// VALUE held to the DIMENSIONS range 1..9999.
std::int16_t holdDimensions(long long value);

// The number of bootstrap samples SETTINGS ask for (BOOTSTRAP_DECKS, with 0 taken as 100).
int bootstrapSampleCount(const RunSettings& settings);

// Ranges of the resampling counts, whatever set them (graph file, INI file, batch line or
// dialog): BOOTSTRAP_DECKS 0..kMaxBootstrapDecks (0 means 100), BOOTSTRAP_CASES
// 0..kMaxBootstrapCases (0 means the number of cases), JACKKNIFE_NUMBER 0 or more (0 means 1).
inline constexpr std::int32_t kMaxBootstrapDecks = 10000;
inline constexpr std::int32_t kMaxBootstrapCases = 1000000;

// Empty when OUTPUT_FIELD_WIDTH (2..100, and at least DECIMAL_PRECISION + 2) and
// DECIMAL_PRECISION (0..24) of SETTINGS lie in the ranges the options dialog holds them to;
// otherwise a message naming the setting, its value and its range.
std::string dataFormatProblem(const RunSettings& settings);

// Empty when the counts a jackknife (BOOTSTRAP false) or bootstrap run of SETTINGS uses lie in
// their ranges; otherwise a message naming the setting, its value and its range.
std::string resamplingCountProblem(const RunSettings& settings, bool bootstrap);

}  // namespace kestrova
