// Reading and saving the run settings, the Kelvo options and the application preferences
// in the INI profile: section KESTROVA holds the preferences and the run settings, section
// KELVO the Kelvo options. A missing or malformed value leaves the default in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/run_settings.h"

namespace kestrova {

class Document;
class Profile;

inline constexpr std::string_view kSettingsSection = "KESTROVA";
inline constexpr std::string_view kKelvoSection = "KELVO";

// A window's placement as stored in the INI file ("x y width height").
struct WindowPosition {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // True for the placement "-1 -1 -1 -1", which means maximised.
    bool maximised() const { return x == -1 && y == -1 && width == -1 && height == -1; }
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

inline constexpr WindowPosition kMaximisedWindow{-1, -1, -1, -1};

// KEEP_RESAMPLING_DECK: whether a jackknife or bootstrap run writes its deck file (Yes), sends
// its decks straight to the engine without one (No), or writes it only when it is smaller
// than 1 GB and than half the free space of its directory (Auto).
enum class KeepDeck { Auto, Yes, No };

// The word of KEEP in the INI file and in batch files: "AUTO", "YES" or "NO".
std::string_view keepDeckWord(KeepDeck keep);
// The setting WORD names, in any case; nothing for another word.
std::optional<KeepDeck> keepDeckFromWord(std::string_view word);

// The application preferences (process-wide; not part of a document). The comment after
// each field names its INI key.
struct Preferences {
    std::string workingDir;  // WORKING_DIR, directory last used by a file dialog
    std::string editor;      // EDITOR, viewer of result files; empty: the desktop's opener
    std::string owner;       // OWNER, the document owner line; empty: the login name
    std::optional<WindowPosition> mainWindow;     // MainWinPos; absent: keep own placement
    std::optional<WindowPosition> executeBar;     // ExecuteWinPos
    std::optional<WindowPosition> toolBar;        // ToolWinPos
    std::optional<WindowPosition> zoomMap;        // ZoomWinPos
    std::optional<WindowPosition> resultsWindow;  // ResultsWinPos
    int showExecuteBar = 1;   // SHOW_EXECUTEBAR
    int showToolBar = 1;      // SHOW_TOOLBAR
    int showZoomMap = 0;      // SHOW_ZOOMWIN
    int showResultsWindow = 0;  // SHOW_RESULTSWIN
    std::int32_t memoryReal = 600000;      // MEMORY_REAL, engine 8-byte real words
    std::int32_t memoryInteger = 200000;   // MEMORY_INTEGER, engine integer words
    std::int32_t memoryCharacter = 40000;  // MEMORY_CHARACTER, engine 4-byte character words
    int threads = 0;  // THREADS, engine threads of a resampling run; 0: one per core
    // BOOTSTRAP_DRAWS_FILE, the samples of bootstrap runs (relative to the graph file's
    // directory); empty: the generator draws them.
    std::string bootstrapDrawsFile;
    KeepDeck keepResamplingDeck = KeepDeck::Auto;  // KEEP_RESAMPLING_DECK
    std::string rawDir;      // RAW_DIR
    std::string deckDir;     // DECK_DIR
    std::string resultsDir;  // RESULTS_DIR
    int defaultToSelect = 1;  // DEFAULT_TO_SELECT, tools return to select after use

    friend bool operator==(const Preferences&, const Preferences&) = default;
};

// The preferences held in PROFILE, with the defaults for missing or malformed keys.
Preferences readPreferences(const Profile& profile);

// Reads every run-setting key of PROFILE into SETTINGS, keeping the current value of a
// missing key; DIMENSIONS absent or 0 gives 1 and is held to 1..9999.
void readRunSettings(const Profile& profile, RunSettings& settings);

// Reads the run settings of PROFILE into DOCUMENT's settings.
void readRunSettings(const Profile& profile, Document& document);

// Reads the Kelvo options of PROFILE into DOCUMENT and marks them available.
void readKelvoOptions(const Profile& profile, Document& document);

// "Save current settings": replaces section KESTROVA of PROFILE by PREFERENCES and the
// run-setting values of SETTINGS that differ from the defaults, and, when KELVO_OPTIONS are
// available, writes the Kelvo keys that are on and deletes those that are off. Returns 0, or
// -32000 when the profile could not keep a value (the others are still written).
int saveCurrentSettings(Profile& profile, const Preferences& preferences,
                        const RunSettings& settings, std::uint32_t kelvoOptions);

// "Reset settings to default values": deletes section KESTROVA of PROFILE. Returns 0 or
// -32000.
int resetSettings(Profile& profile);

// The owner line of a new document: the OWNER preference of PREFERENCES when set, else the
// login name from the environment (LOGNAME, then USER), else empty.
std::string ownerLineFor(const Preferences& preferences);

// Prepares a newly created DOCUMENT: fills its owner line from PREFERENCES and reads the
// run settings and the Kelvo options of PROFILE into it.
void initialiseDocument(const Profile& profile, const Preferences& preferences,
                        Document& document);

// Writes EDITOR as the EDITOR key of PROFILE at once. Returns 0 or -32000.
int saveEditor(Profile& profile, std::string_view editor);

// Writes PLACEMENT as the MainWinPos key of PROFILE at once: the main window's placement
// when it closed, which the next start restores. Returns 0 or -32000.
int saveMainWindowPosition(Profile& profile, const WindowPosition& placement);

}  // namespace kestrova
