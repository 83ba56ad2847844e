#include "gui/recent_files.h"

#include <algorithm>
#include <filesystem>

#include "support/profile.h"

namespace kestrova::gui {

namespace {

constexpr const char* kSection = "RECENT_FILES";

std::string keyOf(int index)
{
    return "FILE" + std::to_string(index + 1);
}

std::vector<std::string> storedFiles(const Profile& profile)
{
    std::vector<std::string> files;
    for (int i = 0; i < kMaxRecentFiles; ++i)
        if (const std::optional<std::string> name = profile.value(kSection, keyOf(i));
            name && !name->empty())
            files.push_back(*name);
    return files;
}

}  // namespace

std::vector<std::string> recentFiles(const Profile& profile)
{
    std::vector<std::string> files = storedFiles(profile);
    std::error_code error;
    std::erase_if(files, [&](const std::string& f) { return !std::filesystem::exists(f, error); });
    return files;
}

void addRecentFile(Profile& profile, const std::string& path)
{
    if (path.empty())
        return;
    std::vector<std::string> files = storedFiles(profile);
    if (!files.empty() && files.front() == path)
        return;
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > static_cast<std::size_t>(kMaxRecentFiles))
        files.resize(kMaxRecentFiles);
    profile.deleteSection(kSection);
    for (std::size_t i = 0; i < files.size(); ++i)
        profile.write(kSection, keyOf(static_cast<int>(i)), files[i]);
}

}  // namespace kestrova::gui
