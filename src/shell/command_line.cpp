#include "shell/command_line.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace kestrova {

namespace {

// True when NAME's extension (after its last period, in its file part) is EXTENSION,
// compared without regard to case.
bool hasExtension(std::string_view name, std::string_view extension)
{
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    const std::string_view ext = name.substr(dot + 1);
    if (ext.size() != extension.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

// The field of LINE that the option WORD takes its value into, or null.
std::string* optionValue(CommandLine& line, std::string_view word)
{
    if (word == "--summary")
        return &line.summaryFile;
    if (word == "--import-model")
        return &line.importModel;
    if (word == "--data")
        return &line.dataFile;
    if (word == "-o")
        return &line.outputFile;
    if (word == "--export-model")
        return &line.exportModel;
    if (word == "--print-to")
        return &line.printTo;
    if (word == "--export-diagram")
        return &line.exportDiagram;
    return nullptr;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> args)
{
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--headless") {
            line.headless = true;
        } else if (word == "--version") {
            line.version = true;
        } else if (word == "--help" || word == "-h") {
            line.help = true;
        } else if (word == "--threads") {
            const std::string value = i + 1 < args.size() ? args[++i] : std::string();
            int count = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
            if (ec == std::errc() && end == value.data() + value.size() && count >= 0)
                line.threads = count;
            else if (line.badValue.empty())
                line.badValue = "--threads " + value;
        } else if (std::string* value = optionValue(line, word)) {
            if (i + 1 < args.size())
                *value = args[++i];
            else if (line.unknownOption.empty())
                line.unknownOption = word;
        } else if (word.starts_with("--")) {
            if (line.unknownOption.empty())
                line.unknownOption = word;
        } else if (word == "-M" || word == "-m") {
            if (i + 1 < args.size())
                line.batchFile = args[++i];
        } else if (word.starts_with("-M") || word.starts_with("-m")) {
            line.batchFile = word.substr(2);
        } else if (word.starts_with("-g") && word.size() > 2) {
            line.graphFile = word.substr(2);
        } else if (hasExtension(word, "plm")) {
            line.batchFile = word;
        } else if (hasExtension(word, "gph")) {
            line.graphFile = word;
        }
    }
    return line;
}

StartAction startAction(const CommandLine& line)
{
    if (!line.graphFile.empty())
        return StartAction::OpenGraph;
    if (!line.batchFile.empty())
        return StartAction::RunBatch;
    return StartAction::Nothing;
}

}  // namespace kestrova
