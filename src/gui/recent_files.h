// File > Recent Files: the graph files last opened or saved, newest first, kept in the
// settings file (section RECENT_FILES, keys FILE1 to FILE8).
#pragma once

#include <string>
#include <vector>

namespace kestrova {
class Profile;
}

namespace kestrova::gui {

inline constexpr int kMaxRecentFiles = 8;

// The recent graph files of PROFILE, newest first, without the names of files gone since.
std::vector<std::string> recentFiles(const Profile& profile);
// Puts PATH first in PROFILE's recent files (once), keeping at most kMaxRecentFiles.
void addRecentFile(Profile& profile, const std::string& path);

}  // namespace kestrova::gui
