// Commands: a command number with the origin that issued it and the file names it acts on.
// Menus, bars, the start-up sequence and batch command files all issue commands the same way.
#pragma once

#include <string>

namespace kestrova {

// Who issued a command. The close request (command 1019) also uses the two exit origins.
enum class CommandOrigin : int {
    Menu = 0,               // menu, accelerator or bar button
    StartUp = 1,            // posted by the start-up sequence
    Batch = 2,              // a line of a batch command file
    ExitWithoutSaving = 3,  // close request: close without asking
    SaveAndExit = 4,        // close request: save under the current name, then close
};

// The command numbers a batch command file can reach, and the menu's Undo and Redo.
namespace command {
inline constexpr int kOpenGraph = 1002;
inline constexpr int kOpenProject = 1003;
inline constexpr int kLinkAllFiles = 1005;
inline constexpr int kSave = 1012;
inline constexpr int kSaveAs = 1014;
inline constexpr int kExit = 1019;
inline constexpr int kSetProjectPath = 1020;
inline constexpr int kBatchLine = 1021;
inline constexpr int kExportResults = 1030;
inline constexpr int kUndo = 2001;  // Ctrl+Z, menu only
inline constexpr int kRedo = 2013;  // Ctrl+Shift+Z or Ctrl+Y, menu only
inline constexpr int kRunStandard = 7001;
inline constexpr int kRunJackknife = 7003;
inline constexpr int kRunBootstrap = 7005;
inline constexpr int kGenerateMultigroup = 7007;
inline constexpr int kGenerateDeck = 7009;
inline constexpr int kRunEngine = 7011;
inline constexpr int kExtractResults = 7013;
inline constexpr int kRunStandardInMemory = 7016;
}  // namespace command

// Project path kinds of command 1020.
namespace project_path {
inline constexpr int kAll = 0;
inline constexpr int kAllOutput = 2;
inline constexpr int kRawData = 4;
inline constexpr int kGraphFiles = 5;
inline constexpr int kAllOutputEnvironment = 22;
}  // namespace project_path

// The names a command acts on; each command reads only its own fields, the others stay empty.
struct CommandArguments {
    std::string graphFile;    // 1002: opened without a dialog when not empty
    std::string rawDataFile;  // 1002: linked after the graph when not empty
    std::string saveAsName;   // 1014: saved without a dialog when not empty
    std::string projectFile;  // 1003
    std::string projectPath;  // 1020: the directory
    int projectPathKind = project_path::kAll;  // 1020
    std::string batchFile;    // 1021 from the start-up sequence or a menu
    std::string exportFolder;  // 1030: written without a dialog when not empty
    double confidenceLevel = 0.95;  // 1030: of the bootstrap confidence intervals

    friend bool operator==(const CommandArguments&, const CommandArguments&) = default;
};

struct Command {
    int number = 0;
    CommandOrigin origin = CommandOrigin::Menu;
    CommandArguments arguments;

    friend bool operator==(const Command&, const Command&) = default;
};

// Status codes of the command layer besides the handlers' own.
inline constexpr int kCommandUnknown = 5001;  // not in the command table: nothing was done
inline constexpr int kCommandIgnoredWhileBusy = 5002;

}  // namespace kestrova
