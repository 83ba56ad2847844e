// What the option and object dialogs make of the text typed into their fields, and the rules
// that hold the run settings they store to their ranges. An entry that is not a number
// leaves its setting as it was; a number out of range is held to the nearest limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/run_settings.h"

namespace kestrova {

// Longest entries of the fields read as real numbers or whole numbers.
inline constexpr std::size_t kAcceptanceValueLength = 11;
inline constexpr std::size_t kMissingValueLength = 10;
inline constexpr std::size_t kWholeNumberLength = 10;

// The iteration limit and the accuracy fill four columns of the deck's C card.
inline constexpr int kMaxIterationsLimit = 9999;
inline constexpr int kMaxAccuracy = 9999;
// DECIMAL_PRECISION 0..24; OUTPUT_FIELD_WIDTH at most 100 and at least the decimals plus 2.
inline constexpr int kMaxDecimalPrecision = 24;
inline constexpr int kMaxOutputFieldWidth = 100;

// The bits of the resampling flags the Resampling Options dialog sets from its check boxes.
inline constexpr std::uint32_t kResamplingOptionBits =
    kPreprocessNormal | kPreprocessInd | kPreprocessCst | kPreprocessReport | kOutputRawData;

// TEXT as a plain integer: optional blanks around an optional sign and digits, nothing else.
// Nothing when TEXT is not such a number.
std::optional<long long> integerEntry(std::string_view text);

// The leading whole number of the first 10 characters of TEXT (resampling counts, the seed,
// memory sizes); nothing when they do not begin with one.
std::optional<long long> wholeNumberEntry(std::string_view text);

// The leading real number of the first MAX_LENGTH characters of TEXT in decimal notation
// (optional sign, digits with an optional point or decimal comma, optional exponent); the
// characters after it are ignored. Nothing when there is no such number or it is not finite.
std::optional<double> realEntry(std::string_view text, std::size_t maxLength);

// A missing value typed as TEXT: the first 10 characters, a leading "&" skipped, then read
// as realEntry.
std::optional<double> missingValueEntry(std::string_view text);

// Sets FIELD to ENTRY held to LOWEST..HIGHEST; no entry keeps FIELD.
template <typename Field>
void storeHeld(Field& field, std::optional<long long> entry, long long lowest, long long highest)
{
    if (!entry)
        return;
    const long long value = *entry < lowest ? lowest : (*entry > highest ? highest : *entry);
    field = static_cast<Field>(value);
}

// DIMENSIONS from TEXT: a number below 1 gives 1, above 9998 gives 9999.
void storeDimensions(RunSettings& settings, std::string_view text);

// DECIMAL_PRECISION from DECIMALS (held to 0..24) is stored first; then OUTPUT_FIELD_WIDTH
// from WIDTH, held to the new decimals plus 2 ..100. A width that is not a number keeps the
// current width, which is held to the same range.
void storeDataFormat(RunSettings& settings, std::string_view decimals, std::string_view width);

// BLINDFOLD_BLOCK from the Run Options list: turning blindfolding off when it was on also
// resets the blindfold construct to 0 and the omission distance to 25.
void storeBlindfoldMeasure(RunSettings& settings, std::int16_t block);

// FLAGS with the five bits of kResamplingOptionBits taken from CHECKED; the others unchanged.
std::uint32_t withResamplingOptions(std::uint32_t flags, std::uint32_t checked);

// FLAGS with the sign-correction bit set to ON; the others unchanged.
std::uint32_t withSignCorrection(std::uint32_t flags, bool on);

// TEXT as stored in the model, where a line break is CR LF: each lone LF becomes CR LF.
std::string withCrLf(std::string_view text);

// A model text as an edit field shows it: each CR LF becomes LF.
std::string withoutCr(std::string_view text);

}  // namespace kestrova
