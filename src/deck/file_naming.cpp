#include "deck/file_naming.h"

#include <filesystem>
#include <system_error>

#include "model/document.h"
#include "support/path_names.h"

namespace kestrova {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDeckExtension = ".pls";

std::string withSlash(std::string directory)
{
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

bool isDirectory(const fs::path& path)
{
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

bool exists(const fs::path& path)
{
    std::error_code ignored;
    return fs::exists(path, ignored);
}

bool isWindowsName(std::string_view name)
{
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    return (drive || name.find('\\') != std::string_view::npos) && !exists(std::string(name));
}

// The directory of GRAPH_PATH, or its nearest existing parent, ending with "/";
// WORKING_DIRECTORY when the document has no graph file or none of them exists.
std::string baseDirectory(std::string_view graphPath, std::string_view workingDirectory)
{
    if (graphPath.empty())
        return withSlash(std::string(workingDirectory));
    fs::path directory = fs::path(std::string(workingDirectory)) / std::string(graphPath);
    directory = directory.lexically_normal().parent_path();
    while (!directory.empty() && !isDirectory(directory)) {
        if (directory == directory.parent_path())
            return withSlash(std::string(workingDirectory));
        directory = directory.parent_path();
    }
    if (directory.empty())
        return withSlash(std::string(workingDirectory));
    return withSlash(directory.string());
}

// A name written on Windows as a path here: the drive dropped, "\" read as "/". A drive root
// becomes WORKING_DIRECTORY, and a name whose directory does not exist here is looked for in
// BASE.
std::string translateWindowsName(std::string_view name, const std::string& base,
                                 std::string_view workingDirectory)
{
    if (name.size() >= 2 && name[1] == ':')
        name.remove_prefix(2);
    std::string rest(name);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    if (rest.find_first_not_of('/') == std::string::npos)
        return withSlash(std::string(workingDirectory));
    std::string path = rest.front() == '/' ? rest : base + rest;
    const std::size_t slash = path.find_last_of('/');
    if (!isDirectory(path.substr(0, slash + 1)))
        path = base + std::string(filePart(path));
    return path;
}

}  // namespace

std::string_view filePart(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string separateDataPath(std::string_view deckPath)
{
    return replaceExtension(deckPath, ".DAT");
}

std::string defaultDeckName(std::string_view graphPath)
{
    const std::string_view file = filePart(graphPath);
    if (file.empty())
        return "NONAME01" + std::string(kDeckExtension);
    return replaceExtension(file, kDeckExtension);
}

std::string resolveLinkedName(std::string_view linked, std::string_view base,
                              std::string_view defaultName, std::string_view workingDirectory)
{
    const std::string directory = withSlash(std::string(base));
    if (linked.empty()) {
        if (defaultName.find('.') == std::string_view::npos)
            return std::string();
        return directory + replaceExtension(defaultName, kDeckExtension);
    }
    std::string name = isWindowsName(linked)
                           ? translateWindowsName(linked, directory, workingDirectory)
                           : std::string(linked);
    if (name.front() != '/')
        name = directory + name;
    if (name.back() == '/' || isDirectory(name))
        return withSlash(name) + std::string(defaultName);
    if (filePart(name).find('.') != std::string_view::npos) {
        if (name.back() == '.')
            name.pop_back();
        return name;
    }
    return name + std::string(kDeckExtension);
}

std::string nameForKind(const Document& document, int kind, std::string_view workingDirectory)
{
    const std::string base = baseDirectory(document.graphPath.view(), workingDirectory);
    const std::string jack = "JACK" + std::string(kDeckExtension);
    const std::string boot = "BOOT" + std::string(kDeckExtension);
    std::string_view linked;
    std::string defaultName;
    std::string_view extension;
    switch (kind) {
    case kDeckFileKind:
    case kStandardListingKind:
        linked = document.files.deck.view();
        defaultName = defaultDeckName(document.graphPath.view());
        break;
    case kBootstrapListingKind:
    case kBootstrapDeckKind:
    case kBootstrapResultsKind:
        linked = document.files.bootstrapDeck.view();
        defaultName = boot;
        break;
    case kJackknifeListingKind:
    case kJackknifeDeckKind:
    case kJackknifeResultsKind:
        linked = document.files.jackknifeDeck.view();
        defaultName = jack;
        break;
    default:
        return std::string();
    }
    if (kind == kStandardListingKind || kind == kBootstrapListingKind ||
        kind == kJackknifeListingKind)
        extension = ".lst";
    else if (kind == kBootstrapResultsKind || kind == kJackknifeResultsKind)
        extension = ".out";
    std::string name = resolveLinkedName(linked, base, defaultName, workingDirectory);
    if (name.empty() || extension.empty())
        return name;
    return replaceExtension(name, extension);
}

}  // namespace kestrova
