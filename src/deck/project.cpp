#include "deck/project.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "deck/file_naming.h"
#include "model/number_text.h"
#include "support/ini_file.h"

namespace kestrova {

namespace {

constexpr std::string_view kSection = "DEFAULT_PATHS";
constexpr std::size_t kMaxProjectText = 2048;

constexpr std::array<std::string_view, kProjectEntryCount> kKeys = {
    "ALL", "ALL_INPUT", "ALL_OUTPUT", "PROJECT", "RAWDATA", "GRAPH_FILES", "PLS_FILES",
    "LST_FILES", "JACK_FILES", "BOOT_FILES", "RAW_OUTPUT_FILES", "RAW_WGT_OUTPUT_FILES",
    "RAW_LDS_OUTPUT_FILES", "RAW_PTH_OUTPUT_FILES", "RAW_MSR_OUTPUT_FILES",
    "RAW_OTHER_INPUT_FILES", "RAW_OTHER_OUTPUT_FILES", "FILE_SEARCH", "ALL_OUTPUT_ENV", "", "",
    "PATH_MODE", ""};

constexpr std::array kInputEntries = {kProjectProject, kProjectRawData, kProjectGraphFiles,
                                      kProjectAllOutputEnv, kProjectInput19};
constexpr std::array kOutputEntries = {
    kProjectPlsFiles,          kProjectLstFiles,           kProjectBootFiles,
    kProjectJackFiles,         kProjectRawWgtOutputFiles,  kProjectRawLdsOutputFiles,
    kProjectRawMsrOutputFiles, kProjectRawPthOutputFiles,  kProjectRawOtherInputFiles,
    kProjectRawOtherOutputFiles, kProjectFileSearch,       kProjectOutput20};

bool isTextEntry(int index) { return index >= 0 && index < kProjectPathMode; }

// DIRECTORY without a leading drive ("C:") and leading separators, with "\" read as "/".
std::string relativePart(std::string_view directory)
{
    if (directory.size() >= 2 && directory[1] == ':')
        directory.remove_prefix(2);
    std::string relative(directory);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    relative.erase(0, relative.find_first_not_of('/'));
    return relative;
}

}  // namespace

std::optional<std::string> processEnvironment(std::string_view name)
{
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

Project::Project()
{
    for (int i = 0; i < kProjectEntryCount; ++i) {
        ProjectEntry& e = entries_[static_cast<std::size_t>(i)];
        e.section = kSection;
        e.key = kKeys[static_cast<std::size_t>(i)];
        e.type = isTextEntry(i) ? ProjectValueType::Text : ProjectValueType::Integer;
    }
}

std::shared_ptr<Project> Project::create(std::string_view projectFile, bool mustExist,
                                         const EnvironmentLookup& environment)
{
    if (mustExist && !FileStream::open(projectFile, OpenMode::Read).stream)
        return nullptr;
    std::shared_ptr<Project> project(new Project());
    std::error_code ignored;
    project->filePath_ = std::filesystem::absolute(std::string(projectFile), ignored).string();
    project->setPath(kProjectAll, project->directory());
    project->named_.fill(false);

    const IniFile file(project->filePath_);
    for (ProjectEntry& e : project->entries_) {
        if (e.key.empty())
            continue;
        const std::optional<std::string> value = file.value(e.section, e.key);
        if (!value)
            continue;
        switch (e.type) {
        case ProjectValueType::Text:
            e.text = value->substr(0, kMaxProjectText);
            std::replace(e.text.begin(), e.text.end(), '\\', '/');
            if (!e.text.empty() && e.text.back() != '/')
                e.text += '/';
            break;
        case ProjectValueType::Integer:
            e.integer = parseLeadingInteger(*value).value_or(0);
            break;
        case ProjectValueType::Real:
            e.real = parseLeadingDecimal(*value).value_or(0.0);
            break;
        }
    }
    if (project->pathMode() == 2)
        if (const std::optional<std::string> output = environment("ALL_OUTPUT"))
            project->setPath(kProjectAllOutput, *output);
    return project;
}

std::string Project::directory() const
{
    const std::size_t slash = filePath_.find_last_of('/');
    return slash == std::string::npos ? std::string() : filePath_.substr(0, slash + 1);
}

void Project::setOne(int index, std::string_view directory)
{
    named_[static_cast<std::size_t>(index)] = true;
    std::string& text = entries_[static_cast<std::size_t>(index)].text;
    text = directory.substr(0, kMaxProjectText);
    if (text.empty() || text.back() != '/')
        text += '/';
}

bool Project::setPath(int kind, std::string_view directory)
{
    if (!isTextEntry(kind))
        return false;
    if (kind == kProjectAll || kind == kProjectAllInput)
        for (int index : kInputEntries)
            setOne(index, directory);
    if (kind == kProjectAll || kind == kProjectAllOutput)
        for (int index : kOutputEntries)
            setOne(index, directory);
    if (kind > kProjectAllOutput)
        setOne(kind, directory);
    return true;
}

std::string Project::pathFor(int kind, std::string_view name) const
{
    switch (pathMode()) {
    case 1:
        if (!isTextEntry(kind))
            return std::string(name);
        return directory() + relativePart(entry(kind).text) + std::string(filePart(name));
    case 2:
        if (!isTextEntry(kind))
            return std::string();
        return entry(kind).text + std::string(filePart(name));
    default:
        if (isTextEntry(kind) && named_[static_cast<std::size_t>(kind)] &&
            name.find('/') == std::string_view::npos && !name.empty())
            return entry(kind).text + std::string(name);
        return std::string(name);
    }
}

FileStream::Opened Project::open(int kind, std::string_view name, OpenMode mode) const
{
    return FileStream::open(pathFor(kind, name), mode);
}

}  // namespace kestrova
