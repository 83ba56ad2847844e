#include "support/path_names.h"

namespace kestrova {

std::string_view withoutExtension(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string_view extensionOf(std::string_view path)
{
    return path.substr(withoutExtension(path).size());
}

std::string replaceExtension(std::string_view path, std::string_view extension)
{
    std::string result(withoutExtension(path));
    result += extension;
    return result;
}

std::string withBaseSuffix(std::string_view path, std::string_view suffix)
{
    std::string result(withoutExtension(path));
    result += suffix;
    result += extensionOf(path);
    return result;
}

}  // namespace kestrova
