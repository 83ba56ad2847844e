#include "model/settings_profile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "model/document.h"
#include "model/number_text.h"
#include "support/profile.h"

namespace kestrova {

namespace {

// How a run-setting key is read and written.
enum class Format {
    Dimensions,      // "%d", held to 1..9999, absent or 0 gives 1
    BlindfoldBlock,  // "%d", turning it off resets the blindfold construct
    Integer,         // "%d"
    Unsigned,        // "%u"
    UnsignedI,       // "%ui": the number followed by the letter i
    Seed,            // "%lu", read as decimal text and truncated
    Character,       // one character
    Real,            // fixed notation with 6 decimals, read as decimal text
    Flag,            // a bit of the resampling flags, "1" when on
    FlagWrittenOff,  // a bit of the resampling flags that is on by default, "0" when off
};

using Field = std::variant<std::int16_t RunSettings::*, std::int32_t RunSettings::*,
                           std::uint32_t RunSettings::*, char RunSettings::*,
                           double RunSettings::*>;

struct SettingKey {
    const char* name;
    Format format;
    Field field;
    std::uint32_t bit;  // for the flag formats
};

// The run-setting keys in the order save current writes them.
const SettingKey kSettingKeys[] = {
    {"DIMENSIONS", Format::Dimensions, &RunSettings::dimensions, 0},
    {"BLINDFOLD_OUTPUT", Format::Integer, &RunSettings::blindfoldOutput, 0},
    {"OUTPUT_CYCLE", Format::Integer, &RunSettings::outputCycle, 0},
    {"OUTPUT_MODEL_SPEC", Format::Integer, &RunSettings::outputModelSpec, 0},
    {"OUTPUT_RESULTS", Format::Integer, &RunSettings::outputResults, 0},
    {"INNER_WEIGHTING", Format::Integer, &RunSettings::innerWeighting, 0},
    {"MAX_ITERATIONS", Format::Integer, &RunSettings::maxIterations, 0},
    {"ACCURACY", Format::Integer, &RunSettings::accuracy, 0},
    {"METRIC", Format::Integer, &RunSettings::metric, 0},
    {"BLINDFOLD_BLOCK", Format::BlindfoldBlock, &RunSettings::blindfoldBlock, 0},
    {"BLINDFOLD_DISTANCE", Format::Integer, &RunSettings::blindfoldDistance, 0},
    {"SEPARATE_DATA", Format::Integer, &RunSettings::separateData, 0},
    {"ACCEPTANCE_OPERATOR", Format::Character, &RunSettings::acceptanceOperator, 0},
    {"ACCEPTANCE_VALUE", Format::Real, &RunSettings::acceptanceValue, 0},
    {"ACCEPTANCE_TYPE", Format::Integer, &RunSettings::acceptanceType, 0},
    {"PATH_MATRIX_FLAG", Format::Character, &RunSettings::pathMatrixFlag, 0},
    {"USE_NULL_VALUES", Format::Integer, &RunSettings::useNullValues, 0},
    {"NULL_VALUE", Format::Real, &RunSettings::nullValue, 0},
    {"OUTPUT_FIELD_WIDTH", Format::Integer, &RunSettings::outputFieldWidth, 0},
    {"DECIMAL_PRECISION", Format::Integer, &RunSettings::decimalPrecision, 0},
    {"DEFLATION", Format::Integer, &RunSettings::deflation, 0},
    {"APPEND_TO_PLS_DECK", Format::Integer, &RunSettings::appendToPlsDeck, 0},
    {"JACKKNIFE_NUMBER", Format::Unsigned, &RunSettings::jackknifeNumber, 0},
    {"BOOTSTRAP_CASES", Format::Unsigned, &RunSettings::bootstrapCases, 0},
    {"BOOTSTRAP_DECKS", Format::UnsignedI, &RunSettings::bootstrapDecks, 0},
    {"RANDOM_FUNCTION", Format::Integer, &RunSettings::randomFunction, 0},
    {"FREEZE_RANDOM_SEED", Format::Integer, &RunSettings::freezeRandomSeed, 0},
    {"RANDOM_SEED", Format::Seed, &RunSettings::randomSeed, 0},
    {"PREPROCESS_NORMAL", Format::Flag, &RunSettings::resamplingFlags, kPreprocessNormal},
    {"PREPROCESS_IND", Format::Flag, &RunSettings::resamplingFlags, kPreprocessInd},
    {"PREPROCESS_CST", Format::FlagWrittenOff, &RunSettings::resamplingFlags, kPreprocessCst},
    {"PREPROCESS_REPORT", Format::Flag, &RunSettings::resamplingFlags, kPreprocessReport},
    {"OUTPUT_RAW_DATA", Format::Flag, &RunSettings::resamplingFlags, kOutputRawData},
};

struct KelvoKey {
    const char* name;
    std::uint32_t bit;
};

const KelvoKey kKelvoKeys[] = {
    {"USER_SUPPLIED_DAT_FILE", kUserSuppliedDatFile},
    {"NEW_LST_OUTPUT", kNewLstOutput},
    {"OUTPUT_CROSSLOADINGS", kOutputCrossloadings},
};

template <typename T>
std::string decimal(T value)
{
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, ptr);
}

// Stores VALUE in the integer member FIELD of SETTINGS when it fits; a value beyond the
// field's range is malformed and leaves the field as it was.
template <typename T>
void storeInteger(RunSettings& settings, T RunSettings::*field, long long value)
{
    if (value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max())
        settings.*field = static_cast<T>(value);
}

void readIntegerKey(const SettingKey& key, long long value, RunSettings& settings)
{
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, std::int16_t RunSettings::*> ||
                          std::is_same_v<Member, std::int32_t RunSettings::*>)
                storeInteger(settings, member, value);
        },
        key.field);
}

void readKey(const SettingKey& key, const std::string& text, RunSettings& settings)
{
    switch (key.format) {
    case Format::Dimensions:
        settings.dimensions = holdDimensions(parseLeadingInteger(text).value_or(0));
        return;
    case Format::BlindfoldBlock:
        if (auto value = parseLeadingInteger(text);
            value && *value >= INT16_MIN && *value <= INT16_MAX)
            setBlindfoldBlock(settings, static_cast<std::int16_t>(*value));
        return;
    case Format::Integer:
        if (auto value = parseLeadingInteger(text))
            readIntegerKey(key, *value, settings);
        return;
    case Format::Unsigned:
    case Format::UnsignedI:
        // Written as unsigned numbers: a value above the signed range is a negative one.
        if (auto value = parseLeadingInteger(text); value && *value <= UINT32_MAX) {
            long long v = *value > INT32_MAX ? *value - (1LL << 32) : *value;
            readIntegerKey(key, v, settings);
        }
        return;
    case Format::Seed:
        if (auto value = parseLeadingDecimal(text); value && *value >= 0.0 && *value < 4294967296.0)
            settings.randomSeed = static_cast<std::uint32_t>(*value);
        return;
    case Format::Character:
        if (!text.empty())
            settings.*std::get<char RunSettings::*>(key.field) = text.front();
        return;
    case Format::Real:
        if (auto value = parseLeadingDecimal(text))
            settings.*std::get<double RunSettings::*>(key.field) = *value;
        return;
    case Format::Flag:
    case Format::FlagWrittenOff:
        if (auto value = parseLeadingInteger(text)) {
            std::uint32_t& flags = settings.*std::get<std::uint32_t RunSettings::*>(key.field);
            flags = *value != 0 ? (flags | key.bit) : (flags & ~key.bit);
        }
        return;
    }
}

// The text save current writes for KEY of SETTINGS, or nothing when the value is the
// default and is not written.
std::optional<std::string> keyText(const SettingKey& key, const RunSettings& settings)
{
    const RunSettings defaults;
    switch (key.format) {
    case Format::Flag:
    case Format::FlagWrittenOff: {
        auto member = std::get<std::uint32_t RunSettings::*>(key.field);
        bool on = (settings.*member & key.bit) != 0;
        if (on == ((defaults.*member & key.bit) != 0))
            return std::nullopt;
        return std::string(on ? "1" : "0");
    }
    default:
        break;
    }
    return std::visit(
        [&](auto member) -> std::optional<std::string> {
            if (settings.*member == defaults.*member)
                return std::nullopt;
            auto value = settings.*member;
            using T = decltype(value);
            if constexpr (std::is_same_v<T, char>) {
                return std::string(1, value);
            } else if constexpr (std::is_same_v<T, double>) {
                return formatFixed(value, 6);
            } else if constexpr (std::is_same_v<T, std::uint32_t>) {
                return decimal(value);
            } else {
                if (key.format == Format::Unsigned)
                    return decimal(static_cast<std::uint32_t>(value));
                if (key.format == Format::UnsignedI)
                    return decimal(static_cast<std::uint32_t>(value)) + "i";
                return decimal(static_cast<int>(value));
            }
        },
        key.field);
}

std::optional<WindowPosition> readWindowPosition(const Profile& profile, std::string_view key)
{
    auto text = profile.value(kSettingsSection, key);
    if (!text)
        return std::nullopt;
    std::string_view rest = *text;
    int numbers[4];
    for (int& number : numbers) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (ec != std::errc())
            return std::nullopt;
        rest.remove_prefix(static_cast<std::size_t>(ptr - rest.data()));
    }
    return WindowPosition{numbers[0], numbers[1], numbers[2], numbers[3]};
}

int readInt(const Profile& profile, std::string_view key, int fallback)
{
    auto text = profile.value(kSettingsSection, key);
    if (!text)
        return fallback;
    auto value = parseLeadingInteger(*text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return fallback;
    return static_cast<int>(*value);
}

// A workspace size: positive, else the default.
std::int32_t readMemorySize(const Profile& profile, std::string_view key, std::int32_t fallback)
{
    int value = readInt(profile, key, fallback);
    return value > 0 ? value : fallback;
}

// Collects the outcome of profile writes: one failure makes the whole save fail.
class Writer {
public:
    explicit Writer(Profile& profile) : profile_(profile) {}
    void write(std::string_view section, std::string_view key, std::string_view value)
    {
        if (!profile_.write(section, key, value))
            ok_ = false;
    }
    void erase(std::string_view section, std::string_view key)
    {
        if (!profile_.deleteKey(section, key))
            ok_ = false;
    }
    void position(std::string_view key, const std::optional<WindowPosition>& position)
    {
        if (!position)
            return;
        write(kSettingsSection, key,
              decimal(position->x) + " " + decimal(position->y) + " " +
                  decimal(position->width) + " " + decimal(position->height));
    }
    void nonEmpty(std::string_view key, const std::string& value)
    {
        if (!value.empty())
            write(kSettingsSection, key, value);
    }
    bool ok() const { return ok_; }

private:
    Profile& profile_;
    bool ok_ = true;
};

}  // namespace

std::string_view keepDeckWord(KeepDeck keep)
{
    switch (keep) {
    case KeepDeck::Yes:
        return "YES";
    case KeepDeck::No:
        return "NO";
    case KeepDeck::Auto:
        break;
    }
    return "AUTO";
}

std::optional<KeepDeck> keepDeckFromWord(std::string_view word)
{
    std::string upper(word);
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (KeepDeck keep : {KeepDeck::Auto, KeepDeck::Yes, KeepDeck::No})
        if (upper == keepDeckWord(keep))
            return keep;
    return std::nullopt;
}

Preferences readPreferences(const Profile& profile)
{
    Preferences p;
    const std::string_view s = kSettingsSection;
    p.workingDir = profile.getString(s, "WORKING_DIR", p.workingDir);
    p.editor = profile.getString(s, "EDITOR", p.editor);
    p.owner = profile.getString(s, "OWNER", p.owner);
    p.mainWindow = readWindowPosition(profile, "MainWinPos");
    p.executeBar = readWindowPosition(profile, "ExecuteWinPos");
    p.toolBar = readWindowPosition(profile, "ToolWinPos");
    p.zoomMap = readWindowPosition(profile, "ZoomWinPos");
    p.resultsWindow = readWindowPosition(profile, "ResultsWinPos");
    p.showExecuteBar = readInt(profile, "SHOW_EXECUTEBAR", p.showExecuteBar);
    p.showToolBar = readInt(profile, "SHOW_TOOLBAR", p.showToolBar);
    p.showZoomMap = readInt(profile, "SHOW_ZOOMWIN", p.showZoomMap);
    p.showResultsWindow = readInt(profile, "SHOW_RESULTSWIN", p.showResultsWindow);
    p.memoryReal = readMemorySize(profile, "MEMORY_REAL", p.memoryReal);
    p.memoryInteger = readMemorySize(profile, "MEMORY_INTEGER", p.memoryInteger);
    p.memoryCharacter = readMemorySize(profile, "MEMORY_CHARACTER", p.memoryCharacter);
    p.threads = std::max(0, readInt(profile, "THREADS", p.threads));
    p.bootstrapDrawsFile = profile.getString(s, "BOOTSTRAP_DRAWS_FILE", p.bootstrapDrawsFile);
    if (const std::optional<std::string> keep = profile.value(s, "KEEP_RESAMPLING_DECK"))
        p.keepResamplingDeck = keepDeckFromWord(*keep).value_or(p.keepResamplingDeck);
    p.rawDir = profile.getString(s, "RAW_DIR", p.rawDir);
    p.deckDir = profile.getString(s, "DECK_DIR", p.deckDir);
    p.resultsDir = profile.getString(s, "RESULTS_DIR", p.resultsDir);
    p.defaultToSelect = readInt(profile, "DEFAULT_TO_SELECT", p.defaultToSelect);
    return p;
}

void readRunSettings(const Profile& profile, RunSettings& settings)
{
    for (const SettingKey& key : kSettingKeys) {
        auto text = profile.value(kSettingsSection, key.name);
        if (text)
            readKey(key, *text, settings);
        else if (key.format == Format::Dimensions)
            settings.dimensions = 1;
    }
}

void readRunSettings(const Profile& profile, Document& document)
{
    readRunSettings(profile, document.settings);
}

void readKelvoOptions(const Profile& profile, Document& document)
{
    std::uint32_t options = kKelvoAvailable;
    for (const KelvoKey& key : kKelvoKeys) {
        auto text = profile.value(kKelvoSection, key.name);
        if (!text)
            continue;
        auto value = parseLeadingInteger(*text);
        if (value && *value != 0)
            options |= key.bit;
    }
    document.kelvoOptions = options;
}

int saveCurrentSettings(Profile& profile, const Preferences& preferences,
                        const RunSettings& settings, std::uint32_t kelvoOptions)
{
    const Preferences defaults;
    Writer out(profile);
    if (!profile.deleteSection(kSettingsSection))
        return -32000;

    const std::string_view s = kSettingsSection;
    out.nonEmpty("WORKING_DIR", preferences.workingDir);
    out.nonEmpty("EDITOR", preferences.editor);
    out.nonEmpty("OWNER", preferences.owner);
    out.write(s, "SHOW_EXECUTEBAR", decimal(preferences.showExecuteBar));
    out.write(s, "SHOW_TOOLBAR", decimal(preferences.showToolBar));
    out.write(s, "SHOW_ZOOMWIN", decimal(preferences.showZoomMap));
    out.write(s, "SHOW_RESULTSWIN", decimal(preferences.showResultsWindow));
    out.position("MainWinPos", preferences.mainWindow);
    out.position("ExecuteWinPos", preferences.executeBar);
    out.position("ToolWinPos", preferences.toolBar);
    out.position("ZoomWinPos", preferences.zoomMap);
    out.position("ResultsWinPos", preferences.resultsWindow);
    if (preferences.memoryReal != defaults.memoryReal)
        out.write(s, "MEMORY_REAL", decimal(preferences.memoryReal));
    if (preferences.memoryInteger != defaults.memoryInteger)
        out.write(s, "MEMORY_INTEGER", decimal(preferences.memoryInteger));
    if (preferences.memoryCharacter != defaults.memoryCharacter)
        out.write(s, "MEMORY_CHARACTER", decimal(preferences.memoryCharacter));
    if (preferences.threads != defaults.threads)
        out.write(s, "THREADS", decimal(preferences.threads));
    out.nonEmpty("BOOTSTRAP_DRAWS_FILE", preferences.bootstrapDrawsFile);
    if (preferences.keepResamplingDeck != defaults.keepResamplingDeck)
        out.write(s, "KEEP_RESAMPLING_DECK", keepDeckWord(preferences.keepResamplingDeck));

    for (const SettingKey& key : kSettingKeys)
        if (auto text = keyText(key, settings))
            out.write(s, key.name, *text);

    out.nonEmpty("RAW_DIR", preferences.rawDir);
    out.nonEmpty("DECK_DIR", preferences.deckDir);
    out.nonEmpty("RESULTS_DIR", preferences.resultsDir);
    out.write(s, "DEFAULT_TO_SELECT", decimal(preferences.defaultToSelect));

    if (kelvoOptions & kKelvoAvailable) {
        for (const KelvoKey& key : kKelvoKeys) {
            if (kelvoOptions & key.bit)
                out.write(kKelvoSection, key.name, "1");
            else
                out.erase(kKelvoSection, key.name);
        }
    }
    return out.ok() ? 0 : -32000;
}

int resetSettings(Profile& profile)
{
    return profile.deleteSection(kSettingsSection) ? 0 : -32000;
}

std::string ownerLineFor(const Preferences& preferences)
{
    if (!preferences.owner.empty())
        return preferences.owner;
    for (const char* variable : {"LOGNAME", "USER"}) {
        const char* name = std::getenv(variable);
        if (name != nullptr && *name != '\0')
            return name;
    }
    return std::string();
}

void initialiseDocument(const Profile& profile, const Preferences& preferences,
                        Document& document)
{
    document.ownerLine = ownerLineFor(preferences);
    readRunSettings(profile, document);
    readKelvoOptions(profile, document);
}

int saveEditor(Profile& profile, std::string_view editor)
{
    return profile.write(kSettingsSection, "EDITOR", editor) ? 0 : -32000;
}

int saveMainWindowPosition(Profile& profile, const WindowPosition& placement)
{
    Writer out(profile);
    out.position("MainWinPos", placement);
    return out.ok() ? 0 : -32000;
}

}  // namespace kestrova
