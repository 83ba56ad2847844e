/*
 * Tests how run settings, preferences and the KELVO options travel between a settings profile and
 * the program's structures. The tests write keys into a MemoryProfile and read structures out, or
 * save structures and look at the keys. Saving leaves out run settings that equal their defaults,
 * and reading falls back on a default or the current value when a key is missing or malformed, so
 * both directions have to agree on the defaults. Many checks therefore compare a whole structure
 * with a default-built one.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/settings_profile.h"
#include "support/profile.h"

namespace kestrova {
namespace {

// start is a copy, so a caller can use the same starting values for several reads. When it is
// omitted, reading begins from the defaults, and a refused value shows up as no difference from
// them.
RunSettings readFrom(const MemoryProfile& profile, RunSettings start = {})
{
    readRunSettings(profile, start);
    return start;
}

MemoryProfile profileWith(const char* key, const char* value)
{
    MemoryProfile p;
    p.write("KESTROVA", key, value);
    return p;
}

TEST(RunSettingsProfile, WithoutValuesANewDocumentHasTheDefaults)
{
    MemoryProfile empty;
    Document doc;
    readRunSettings(empty, doc);
    const RunSettings& s = doc.settings;
    EXPECT_EQ(s.dimensions, 1);
    EXPECT_EQ(s.innerWeighting, 1);
    EXPECT_EQ(s.maxIterations, 100);
    EXPECT_EQ(s.accuracy, 5);
    EXPECT_EQ(s.metric, 1);
    EXPECT_EQ(s.blindfoldBlock, 0);
    EXPECT_EQ(s.outputFieldWidth, 12);
    EXPECT_EQ(s.decimalPrecision, 2);
    EXPECT_EQ(s.resamplingFlags, kPreprocessCst);
    EXPECT_EQ(s, RunSettings{});
}

// Numbers out of range are treated by key. DIMENSIONS is held to 9999 at the top, while 0,
// negative or unreadable values give 1. JACKKNIFE_NUMBER takes 4294967295 as the 32-bit pattern of
// -1, but 4294967296 needs one bit more and leaves the default. RANDOM_SEED has the same upper
// limit and refuses a minus sign.
TEST(RunSettingsProfile, KeysFollowTheirReadingRules)
{
    struct Case {
        const char* key;
        const char* value;
        RunSettings expected;
    };
    // Builds an expected value from the defaults plus one change, so a row also fails when reading
    // its key alters some other field.
    auto with = [](auto change) {
        RunSettings s;
        change(s);
        return s;
    };
    // Numbers are read up to the first character that does not fit: "250i" gives 250, "12345.9" as
    // a seed 12345, and "1e5" as NULL_VALUE 1.0, since the exponent is not read. A flag is turned
    // on by "2" as well as by "1", while "on" is no number and changes nothing. A character
    // setting takes the first character, so "<=" gives '<'.
    const Case cases[] = {
        {"PREPROCESS_CST", "0", with([](RunSettings& s) { s.resamplingFlags = 0; })},
        {"PREPROCESS_IND", "2", with([](RunSettings& s) { s.resamplingFlags |= kPreprocessInd; })},
        {"OUTPUT_RAW_DATA", "1",
         with([](RunSettings& s) { s.resamplingFlags |= kOutputRawData; })},
        {"PREPROCESS_CST", "on", RunSettings{}},
        {"DIMENSIONS", "20000", with([](RunSettings& s) { s.dimensions = 9999; })},
        {"DIMENSIONS", "9999", with([](RunSettings& s) { s.dimensions = 9999; })},
        {"DIMENSIONS", "99999999999999", with([](RunSettings& s) { s.dimensions = 9999; })},
        {"DIMENSIONS", "0", RunSettings{}},
        {"DIMENSIONS", "-4", RunSettings{}},
        {"DIMENSIONS", "three", RunSettings{}},
        {"DIMENSIONS", "3", with([](RunSettings& s) { s.dimensions = 3; })},
        {"BOOTSTRAP_DECKS", "250i", with([](RunSettings& s) { s.bootstrapDecks = 250; })},
        {"JACKKNIFE_NUMBER", "4294967295", with([](RunSettings& s) { s.jackknifeNumber = -1; })},
        {"JACKKNIFE_NUMBER", "4294967296", RunSettings{}},
        {"INNER_WEIGHTING", "2", with([](RunSettings& s) { s.innerWeighting = 2; })},
        {"INNER_WEIGHTING", "70000", RunSettings{}},
        {"MAX_ITERATIONS", "many", RunSettings{}},
        {"ACCEPTANCE_TYPE", "-2", with([](RunSettings& s) { s.acceptanceType = -2; })},
        {"ACCEPTANCE_OPERATOR", "<=", with([](RunSettings& s) { s.acceptanceOperator = '<'; })},
        {"ACCEPTANCE_OPERATOR", "", RunSettings{}},
        {"PATH_MATRIX_FLAG", "X", with([](RunSettings& s) { s.pathMatrixFlag = 'X'; })},
        {"ACCEPTANCE_VALUE", "2.500000", with([](RunSettings& s) { s.acceptanceValue = 2.5; })},
        {"ACCEPTANCE_VALUE", "-.5 units", with([](RunSettings& s) { s.acceptanceValue = -0.5; })},
        {"ACCEPTANCE_VALUE", "n/a", RunSettings{}},
        {"NULL_VALUE", "-99.000000", with([](RunSettings& s) { s.nullValue = -99.0; })},
        {"NULL_VALUE", "1e5", with([](RunSettings& s) { s.nullValue = 1.0; })},
        {"RANDOM_SEED", "12345.9", with([](RunSettings& s) { s.randomSeed = 12345; })},
        {"RANDOM_SEED", "4294967295", with([](RunSettings& s) { s.randomSeed = 4294967295u; })},
        {"RANDOM_SEED", "4294967296", RunSettings{}},
        {"RANDOM_SEED", "-7", RunSettings{}},
        {"RANDOM_SEED", "seed", RunSettings{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readFrom(profileWith(c.key, c.value)), c.expected)
            << c.key << "=" << c.value;
}

TEST(RunSettingsProfile, MissingKeysKeepTheCurrentValuesExceptDimensions)
{
    RunSettings start;
    start.dimensions = 4;
    start.maxIterations = 300;
    start.nullValue = -9.0;
    RunSettings read = readFrom(MemoryProfile{}, start);
    // A missing DIMENSIONS key gives 1 and not the 4 passed in; the other two keep what start
    // held.
    EXPECT_EQ(read.dimensions, 1);
    EXPECT_EQ(read.maxIterations, 300);
    EXPECT_EQ(read.nullValue, -9.0);
}

TEST(RunSettingsProfile, BlindfoldOffInTheFileResetsTheBlindfoldConstruct)
{
    RunSettings start;
    chooseBlindfoldConstruct(start, 3, 40);
    // A 0 in the file drops the whole choice: the construct goes back to 0 and the distance from
    // 40 to 25, although the file has no distance key.
    RunSettings read = readFrom(profileWith("BLINDFOLD_BLOCK", "0"), start);
    EXPECT_EQ(read.blindfoldBlock, 0);
    EXPECT_EQ(read.blindfoldConstruct, 0);
    EXPECT_EQ(read.blindfoldDistance, 25);

    // -1 counts as on: construct 3 stays, and the distance comes from its own key, 12 in place of
    // 40.
    MemoryProfile p = profileWith("BLINDFOLD_BLOCK", "-1");
    p.write("KESTROVA", "BLINDFOLD_DISTANCE", "12");
    read = readFrom(p, start);
    EXPECT_EQ(read.blindfoldBlock, -1);
    EXPECT_EQ(read.blindfoldConstruct, 3);
    EXPECT_EQ(read.blindfoldDistance, 12);
}

TEST(RunSettingsProfile, KelvoOptionsAreReadFromTheirSection)
{
    MemoryProfile p;
    p.write("KELVO", "USER_SUPPLIED_DAT_FILE", "1");
    p.write("KELVO", "NEW_LST_OUTPUT", "0");
    // 5 turns the option on just as 1 does. The key of the same name under KESTROVA has no effect,
    // so NEW_LST_OUTPUT stays off. The expected value also holds kKelvoAvailable, though no key
    // names it.
    p.write("KELVO", "OUTPUT_CROSSLOADINGS", "5");
    p.write("KESTROVA", "NEW_LST_OUTPUT", "1");
    Document doc;
    readKelvoOptions(p, doc);
    EXPECT_EQ(doc.kelvoOptions, kKelvoAvailable | kUserSuppliedDatFile | kOutputCrossloadings);
}

// The keys save current writes for SETTINGS with default preferences, less the preference
// keys that are always written.
std::map<std::string, std::string> savedRunSettings(const RunSettings& settings)
{
    MemoryProfile p;
    EXPECT_EQ(saveCurrentSettings(p, Preferences{}, settings, 0), 0);
    std::map<std::string, std::string> keys;
    // The run-setting keys this helper can see. A new setting has to be added here, or the table
    // test below would not notice its key being written.
    static const char* const kAllKeys[] = {
        "DIMENSIONS", "BLINDFOLD_OUTPUT", "OUTPUT_CYCLE", "OUTPUT_MODEL_SPEC", "OUTPUT_RESULTS",
        "INNER_WEIGHTING", "MAX_ITERATIONS", "ACCURACY", "METRIC", "BLINDFOLD_BLOCK",
        "BLINDFOLD_DISTANCE", "SEPARATE_DATA", "ACCEPTANCE_OPERATOR", "ACCEPTANCE_VALUE",
        "ACCEPTANCE_TYPE", "PATH_MATRIX_FLAG", "USE_NULL_VALUES", "NULL_VALUE",
        "OUTPUT_FIELD_WIDTH", "DECIMAL_PRECISION", "DEFLATION", "APPEND_TO_PLS_DECK",
        "JACKKNIFE_NUMBER", "BOOTSTRAP_CASES", "BOOTSTRAP_DECKS", "RANDOM_FUNCTION",
        "FREEZE_RANDOM_SEED", "RANDOM_SEED", "PREPROCESS_NORMAL", "PREPROCESS_IND",
        "PREPROCESS_CST", "PREPROCESS_REPORT", "OUTPUT_RAW_DATA",
    };
    for (const char* key : kAllKeys)
        if (auto value = p.value("KESTROVA", key))
            keys[key] = *value;
    return keys;
}

TEST(SaveCurrent, WritesOnlyNonDefaultRunSettingsInTheirFormats)
{
    using Keys = std::map<std::string, std::string>;
    struct Case {
        void (*change)(RunSettings&);
        Keys expected;
    };
    // Real values are written with six decimals, and jackknifeNumber as unsigned, so -1 becomes
    // "4294967295". With all five flags on, PREPROCESS_CST is absent because on is its default;
    // with none on, it is the only key, as 0. kSignCorrection, dimensionShown and nrow produce
    // none of the keys. Choosing a blindfold construct saves the block as 1 and the distance, but
    // not which construct it was.
    const Case cases[] = {
        {[](RunSettings&) {}, {}},
        {[](RunSettings& s) { s.dimensions = 3; }, {{"DIMENSIONS", "3"}}},
        {[](RunSettings& s) { s.innerWeighting = 2; }, {{"INNER_WEIGHTING", "2"}}},
        {[](RunSettings& s) { s.acceptanceType = -2; }, {{"ACCEPTANCE_TYPE", "-2"}}},
        {[](RunSettings& s) { s.bootstrapDecks = 250; }, {{"BOOTSTRAP_DECKS", "250i"}}},
        {[](RunSettings& s) { s.bootstrapCases = 40; }, {{"BOOTSTRAP_CASES", "40"}}},
        {[](RunSettings& s) { s.jackknifeNumber = -1; }, {{"JACKKNIFE_NUMBER", "4294967295"}}},
        {[](RunSettings& s) { s.randomSeed = 4000000000u; }, {{"RANDOM_SEED", "4000000000"}}},
        {[](RunSettings& s) { s.acceptanceOperator = '>'; }, {{"ACCEPTANCE_OPERATOR", ">"}}},
        {[](RunSettings& s) { s.pathMatrixFlag = '*'; }, {{"PATH_MATRIX_FLAG", "*"}}},
        {[](RunSettings& s) { s.acceptanceValue = 1.5; }, {{"ACCEPTANCE_VALUE", "1.500000"}}},
        {[](RunSettings& s) { s.nullValue = -99.0; }, {{"NULL_VALUE", "-99.000000"}}},
        {[](RunSettings& s) { s.useNullValues = 1; }, {{"USE_NULL_VALUES", "1"}}},
        {[](RunSettings& s) { s.resamplingFlags = 0; }, {{"PREPROCESS_CST", "0"}}},
        {[](RunSettings& s) { s.resamplingFlags = kPreprocessNormal | kPreprocessInd |
                                                  kPreprocessCst | kPreprocessReport |
                                                  kOutputRawData; },
         {{"PREPROCESS_NORMAL", "1"}, {"PREPROCESS_IND", "1"}, {"PREPROCESS_REPORT", "1"},
          {"OUTPUT_RAW_DATA", "1"}}},
        {[](RunSettings& s) { s.resamplingFlags |= kSignCorrection; }, {}},
        {[](RunSettings& s) { s.dimensionShown = 2; s.nrow = 60; }, {}},
        {[](RunSettings& s) { chooseBlindfoldConstruct(s, 2, 30); },
         {{"BLINDFOLD_BLOCK", "1"}, {"BLINDFOLD_DISTANCE", "30"}}},
    };
    int row = 0;
    for (const Case& c : cases) {
        RunSettings s;
        c.change(s);
        EXPECT_EQ(savedRunSettings(s), c.expected) << "row " << row;
        ++row;
    }
}

TEST(SaveCurrent, BootstrapDecksReadBackThroughTheLetterI)
{
    RunSettings s;
    s.bootstrapDecks = 250;
    MemoryProfile p;
    saveCurrentSettings(p, Preferences{}, s, 0);
    EXPECT_EQ(p.getString("KESTROVA", "BOOTSTRAP_DECKS", ""), "250i");
    EXPECT_EQ(readFrom(p).bootstrapDecks, 250);
}

// A setting left at its default here would not be written by saving, and reading it back would
// prove nothing. Fields that are not saved, such as blindfoldConstruct and dimensionShown, must
// stay at their defaults, or comparing the whole structure after reading would fail.
RunSettings everythingChanged()
{
    RunSettings s;
    s.dimensions = 7;
    s.blindfoldOutput = 3;
    s.outputCycle = 4;
    s.outputModelSpec = 6;
    s.outputResults = 2;
    s.innerWeighting = 3;
    s.maxIterations = 250;
    s.accuracy = 7;
    s.metric = 4;
    // A 0 in the file would set the distance back to 25, so the block is on here for the 9 below
    // to survive.
    s.blindfoldBlock = -1;
    s.blindfoldDistance = 9;
    s.separateData = 1;
    s.acceptanceOperator = '<';
    s.acceptanceValue = -3.25;
    s.acceptanceType = 2;
    s.pathMatrixFlag = '9';
    s.useNullValues = 1;
    s.nullValue = 99.5;
    s.outputFieldWidth = 16;
    s.decimalPrecision = 5;
    s.deflation = 3;
    s.appendToPlsDeck = 1;
    s.jackknifeNumber = 3;
    s.bootstrapCases = 80;
    s.bootstrapDecks = 500;
    s.randomFunction = 113;
    s.freezeRandomSeed = 1;
    s.randomSeed = 3000000000u;
    // Without kPreprocessCst, saving has to write that key as 0. kSignCorrection is absent because
    // it is not saved.
    s.resamplingFlags = kPreprocessNormal | kPreprocessReport | kOutputRawData;
    return s;
}

TEST(SaveCurrent, EverySettingReadsBack)
{
    MemoryProfile p;
    const RunSettings saved = everythingChanged();
    ASSERT_EQ(saveCurrentSettings(p, Preferences{}, saved, 0), 0);
    EXPECT_EQ(readFrom(p), saved);
}

TEST(SaveCurrent, NumbersIgnoreACommaDecimalLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale is changed.
    std::string restore = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    MemoryProfile p;
    const RunSettings saved = everythingChanged();
    saveCurrentSettings(p, Preferences{}, saved, 0);
    RunSettings read = readFrom(p);
    // Restored only after both saving and reading have run under the comma locale. Left in place,
    // it would carry over into tests that run later in the same process.
    std::setlocale(LC_ALL, restore.c_str());
    EXPECT_EQ(p.getString("KESTROVA", "ACCEPTANCE_VALUE", ""), "-3.250000");
    EXPECT_EQ(p.getString("KESTROVA", "NULL_VALUE", ""), "99.500000");
    EXPECT_EQ(read, saved);
}

TEST(SaveCurrent, ReplacesTheWholeSectionAndWritesThePreferences)
{
    MemoryProfile p;
    // Neither this key nor the next may survive: saving writes no STALE_KEY, and DIMENSIONS is at
    // its default in the settings saved below. The key under OTHER must stay.
    p.write("KESTROVA", "STALE_KEY", "1");
    p.write("KESTROVA", "DIMENSIONS", "4");
    p.write("OTHER", "KEEP", "yes");
    Preferences prefs;
    prefs.workingDir = "/home/u/models";
    prefs.editor = "gedit";
    prefs.owner = "Ann Lee";
    prefs.mainWindow = kMaximisedWindow;
    prefs.toolBar = WindowPosition{10, 20, 300, 40};
    prefs.showZoomMap = 1;
    prefs.memoryReal = 900000;
    prefs.deckDir = "/tmp/decks";
    prefs.defaultToSelect = 0;

    ASSERT_EQ(saveCurrentSettings(p, prefs, RunSettings{}, 0), 0);

    // The SHOW_ keys are written even at their defaults, unlike run settings. A maximised window
    // is stored as four times -1.
    const std::map<std::string, std::string> expected = {
        {"WORKING_DIR", "/home/u/models"},
        {"EDITOR", "gedit"},
        {"OWNER", "Ann Lee"},
        {"SHOW_EXECUTEBAR", "1"},
        {"SHOW_TOOLBAR", "1"},
        {"SHOW_ZOOMWIN", "1"},
        {"SHOW_RESULTSWIN", "0"},
        {"MainWinPos", "-1 -1 -1 -1"},
        {"ToolWinPos", "10 20 300 40"},
        {"MEMORY_REAL", "900000"},
        {"DECK_DIR", "/tmp/decks"},
        {"DEFAULT_TO_SELECT", "0"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(p.getString("KESTROVA", key, "<missing>"), value) << key;
    // Besides the two old keys, these are preferences that were not set; they get no key at all.
    for (const char* absent : {"STALE_KEY", "DIMENSIONS", "ExecuteWinPos", "ZoomWinPos",
                               "ResultsWinPos", "MEMORY_INTEGER", "MEMORY_CHARACTER",
                               "THREADS", "BOOTSTRAP_DRAWS_FILE", "KEEP_RESAMPLING_DECK",
                               "RAW_DIR", "RESULTS_DIR"})
        EXPECT_FALSE(p.value("KESTROVA", absent)) << absent;
    EXPECT_EQ(p.getString("OTHER", "KEEP", ""), "yes");
}

TEST(SaveCurrent, PreferencesReadBack)
{
    MemoryProfile p;
    Preferences prefs;
    prefs.workingDir = "/w";
    prefs.editor = "kate";
    prefs.mainWindow = WindowPosition{5, 6, 700, 500};
    prefs.executeBar = WindowPosition{1, 2, 3, 4};
    prefs.toolBar = kMaximisedWindow;
    prefs.zoomMap = WindowPosition{-20, 30, 100, 100};
    prefs.resultsWindow = WindowPosition{0, 0, 10, 10};
    prefs.showExecuteBar = 0;
    prefs.showResultsWindow = 1;
    prefs.memoryInteger = 123;
    prefs.memoryCharacter = 456;
    prefs.threads = 3;
    prefs.bootstrapDrawsFile = "study/draws 200.txt";
    prefs.keepResamplingDeck = KeepDeck::No;
    prefs.rawDir = "/raw";
    prefs.resultsDir = "/results";
    saveCurrentSettings(p, prefs, RunSettings{}, 0);
    EXPECT_EQ(readPreferences(p), prefs);
    EXPECT_TRUE(readPreferences(p).toolBar->maximised());
}

TEST(SaveCurrent, KelvoKeysAreWrittenOnlyWhenAvailable)
{
    MemoryProfile p;
    p.write("KELVO", "NEW_LST_OUTPUT", "1");
    // Without kKelvoAvailable the KELVO section is neither written nor cleared, even though
    // another option flag is passed.
    saveCurrentSettings(p, Preferences{}, RunSettings{}, kUserSuppliedDatFile);
    EXPECT_FALSE(p.value("KELVO", "USER_SUPPLIED_DAT_FILE"));
    EXPECT_EQ(p.getString("KELVO", "NEW_LST_OUTPUT", ""), "1");

    // With kKelvoAvailable the section is replaced. Options that are off get no key, so the
    // earlier NEW_LST_OUTPUT disappears.
    saveCurrentSettings(p, Preferences{}, RunSettings{}, kKelvoAvailable | kUserSuppliedDatFile);
    EXPECT_EQ(p.getString("KELVO", "USER_SUPPLIED_DAT_FILE", ""), "1");
    EXPECT_FALSE(p.value("KELVO", "NEW_LST_OUTPUT"));
    EXPECT_FALSE(p.value("KELVO", "OUTPUT_CROSSLOADINGS"));
}

TEST(Preferences, DefaultsAndMalformedValues)
{
    MemoryProfile p;
    EXPECT_EQ(readPreferences(p), Preferences{});
    // A position needs four numbers; one bad word or a missing number makes the whole position
    // count as unset. The memory values here are negative, zero and too large, and each falls back
    // to its default. The bad keys stay in the profile, so the later checks cover them again.
    p.write("KESTROVA", "MainWinPos", "10 20 thirty 40");
    p.write("KESTROVA", "ToolWinPos", "1 2 3");
    p.write("KESTROVA", "SHOW_TOOLBAR", "no");
    p.write("KESTROVA", "MEMORY_REAL", "-5");
    p.write("KESTROVA", "MEMORY_INTEGER", "0");
    p.write("KESTROVA", "MEMORY_CHARACTER", "99999999999");
    p.write("KESTROVA", "THREADS", "-2");
    EXPECT_EQ(readPreferences(p), Preferences{});
    p.write("KESTROVA", "THREADS", "many");
    EXPECT_EQ(readPreferences(p), Preferences{});
    p.write("KESTROVA", "KEEP_RESAMPLING_DECK", "sometimes");
    EXPECT_EQ(readPreferences(p), Preferences{});
}

TEST(Preferences, KeepResamplingDeckInAnyCase)
{
    MemoryProfile p;
    EXPECT_EQ(readPreferences(p).keepResamplingDeck, KeepDeck::Auto);
    // Words match without regard to case, but only in full, as the "Y" at the end shows.
    for (const auto& [word, keep] : {std::pair{"yes", KeepDeck::Yes}, std::pair{"No", KeepDeck::No},
                                     std::pair{"AUTO", KeepDeck::Auto}}) {
        p.write("KESTROVA", "KEEP_RESAMPLING_DECK", word);
        EXPECT_EQ(readPreferences(p).keepResamplingDeck, keep) << word;
    }
    EXPECT_EQ(keepDeckWord(KeepDeck::Yes), "YES");
    EXPECT_FALSE(keepDeckFromWord("Y"));
}

TEST(ResetSettings, DeletesOnlyTheSettingsSection)
{
    MemoryProfile p;
    p.write("KESTROVA", "DIMENSIONS", "5");
    p.write("KELVO", "NEW_LST_OUTPUT", "1");
    EXPECT_EQ(resetSettings(p), 0);
    EXPECT_FALSE(p.value("KESTROVA", "DIMENSIONS"));
    EXPECT_EQ(p.getString("KELVO", "NEW_LST_OUTPUT", ""), "1");
}

TEST(NewDocument, TakesOwnerSettingsAndKelvoOptionsFromTheProfile)
{
    MemoryProfile p;
    p.write("KESTROVA", "OWNER", "Ann Lee");
    p.write("KESTROVA", "MAX_ITERATIONS", "300");
    p.write("KELVO", "NEW_LST_OUTPUT", "1");
    Document doc;
    initialiseDocument(p, readPreferences(p), doc);
    EXPECT_EQ(doc.ownerLine.str(), "Ann Lee");
    EXPECT_EQ(doc.settings.maxIterations, 300);
    EXPECT_EQ(doc.kelvoOptions, kKelvoAvailable | kNewLstOutput);
}

TEST(SaveEditor, WritesTheEditorAtOnce)
{
    MemoryProfile p;
    EXPECT_EQ(saveEditor(p, "vim"), 0);
    EXPECT_EQ(readPreferences(p).editor, "vim");
}

// A profile that refuses every change, like a file that cannot be written.
class ReadOnlyProfile : public MemoryProfile {
public:
    // Only the changing calls are overridden; reading still works as in MemoryProfile. The false
    // result is the one sign that a change was not kept.
    bool write(std::string_view, std::string_view, std::string_view) override { return false; }
    bool deleteKey(std::string_view, std::string_view) override { return false; }
    bool deleteSection(std::string_view) override { return false; }
};

TEST(SaveCurrent, AProfileThatCannotKeepValuesFails)
{
    ReadOnlyProfile p;
    // Each of the three saving calls must pass the refusal on as -32000, where success is 0.
    EXPECT_EQ(saveCurrentSettings(p, Preferences{}, RunSettings{}, kKelvoAvailable), -32000);
    EXPECT_EQ(resetSettings(p), -32000);
    EXPECT_EQ(saveEditor(p, "vim"), -32000);
}

}  // namespace
}  // namespace kestrova
