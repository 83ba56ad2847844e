// A profile kept in an INI-format file ("[Section]" lines and "key=value" lines). Every read
// looks at the file as it is now; every change rewrites it atomically, keeping other
// sections, comments and unrecognised lines as they are.
#pragma once

#include <filesystem>

#include "support/profile.h"

namespace kestrova {

class IniFile : public Profile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The trimmed value of the first KEY in the first SECTION of that name. A missing,
    // unreadable or oversized file reads as empty.
    std::optional<std::string> value(std::string_view section,
                                     std::string_view key) const override;
    // False when the file cannot be read or written, or when a name or the value cannot be
    // kept in the file (line breaks, "]" in a section name, "=" in a key, blanks around a
    // name, an empty name).
    bool write(std::string_view section, std::string_view key, std::string_view value) override;
    bool deleteKey(std::string_view section, std::string_view key) override;
    bool deleteSection(std::string_view section) override;

private:
    std::filesystem::path path_;
};

}  // namespace kestrova
