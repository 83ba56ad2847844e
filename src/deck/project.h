// A project: a file in INI format (section DEFAULT_PATHS) that redirects where raw data,
// graph files and outputs are looked for. The shell installs one project at a time and
// shares it by reference count.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/file_stream.h"

namespace kestrova {

// Entries of a project, also the kinds of setProjectPath and openThroughProject.
enum ProjectEntryIndex : int {
    kProjectAll = 0,
    kProjectAllInput = 1,
    kProjectAllOutput = 2,
    kProjectProject = 3,
    kProjectRawData = 4,
    kProjectGraphFiles = 5,
    kProjectPlsFiles = 6,
    kProjectLstFiles = 7,
    kProjectJackFiles = 8,
    kProjectBootFiles = 9,
    kProjectRawOutputFiles = 10,
    kProjectRawWgtOutputFiles = 11,
    kProjectRawLdsOutputFiles = 12,
    kProjectRawPthOutputFiles = 13,
    kProjectRawMsrOutputFiles = 14,
    kProjectRawOtherInputFiles = 15,
    kProjectRawOtherOutputFiles = 16,
    kProjectFileSearch = 17,
    kProjectAllOutputEnv = 18,
    kProjectInput19 = 19,   // text entry without a key, set with the input directories
    kProjectOutput20 = 20,  // text entry without a key, set with the output directories
    kProjectPathMode = 21,  // integer entry, key PATH_MODE
    kProjectInteger22 = 22,  // integer entry without a key
    kProjectEntryCount = 23,
};

enum class ProjectValueType : int { Text = 0, Integer = 1, Real = 2 };

struct ProjectEntry {
    std::string_view section;
    std::string_view key;  // empty: the entry cannot be read from a project file
    ProjectValueType type;
    std::string text;  // a directory ending with "/" once set
    long long integer = 0;
    double real = 0.0;
};

// Reads an environment variable; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
// The process environment.
std::optional<std::string> processEnvironment(std::string_view name);

class Project {
public:
    // A project from the INI-format file PROJECT_FILE. Every input and output entry starts
    // as the project file's directory; each entry whose key is in the file takes its value.
    // With path mode 2 every output entry becomes the directory named by the environment
    // variable ALL_OUTPUT (read through ENVIRONMENT). Null when MUST_EXIST is set and the
    // file cannot be opened for reading.
    static std::shared_ptr<Project> create(std::string_view projectFile, bool mustExist,
                                           const EnvironmentLookup& environment =
                                               processEnvironment);

    const std::string& filePath() const { return filePath_; }
    // The directory of the project file, ending with "/".
    std::string directory() const;
    int pathMode() const { return static_cast<int>(entries_[kProjectPathMode].integer); }
    const ProjectEntry& entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

    // Sets entries to DIRECTORY (with a "/" appended when it lacks one): kind 0 every input
    // and output entry, kind 1 the input entries, kind 2 the output entries, any other text
    // entry itself. False for a kind that is no text entry.
    bool setPath(int kind, std::string_view directory);
    // The path of the file NAME of KIND by the path mode: 0 NAME itself, or the entry's
    // directory and NAME when NAME has no directory and setPath set that entry; 1 the
    // project directory, the entry's directory less its drive and leading "/", and NAME's
    // file part; 2 the entry's directory and NAME's file part (empty for a kind without a
    // text entry).
    std::string pathFor(int kind, std::string_view name) const;
    // Opens the file NAME of KIND at pathFor(KIND, NAME).
    FileStream::Opened open(int kind, std::string_view name, OpenMode mode) const;

private:
    Project();
    void setOne(int index, std::string_view directory);

    std::string filePath_;
    std::array<ProjectEntry, kProjectEntryCount> entries_;
    // Entries a setPath call named (SETPROJECTPATH of a batch file).
    std::array<bool, kProjectEntryCount> named_{};
};

}  // namespace kestrova
