// Profile: named values in sections, as kept in an INI-format file. Section and key names
// are compared without regard to case. IniFile (ini_file.h) keeps a profile in a file;
// MemoryProfile keeps one in memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

class Profile {
public:
    virtual ~Profile() = default;

    // The value of KEY in SECTION, or nothing when either is missing.
    virtual std::optional<std::string> value(std::string_view section,
                                             std::string_view key) const = 0;
    // Sets KEY in SECTION to VALUE, creating both as needed. False when it could not be kept.
    virtual bool write(std::string_view section, std::string_view key, std::string_view value) = 0;
    // Removes KEY from SECTION. False when it could not be kept.
    virtual bool deleteKey(std::string_view section, std::string_view key) = 0;
    // Removes SECTION with all its keys. False when it could not be kept.
    virtual bool deleteSection(std::string_view section) = 0;

    // The value of KEY in SECTION, or FALLBACK when it is missing.
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
    // The leading decimal integer of KEY's value (after blanks, with an optional sign), or
    // FALLBACK when the key is missing. A value without digits reads as 0.
    int getInt(std::string_view section, std::string_view key, int fallback) const;
};

// C with A to Z made lower case, whatever the locale.
char asciiLower(char c);

// Compares two names without regard to ASCII case.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// A profile held in memory, for tests and for settings that are not kept in a file.
class MemoryProfile : public Profile {
public:
    std::optional<std::string> value(std::string_view section,
                                     std::string_view key) const override;
    bool write(std::string_view section, std::string_view key, std::string_view value) override;
    bool deleteKey(std::string_view section, std::string_view key) override;
    bool deleteSection(std::string_view section) override;

private:
    using Section = std::map<std::string, std::string, CaseInsensitiveLess>;
    std::map<std::string, Section, CaseInsensitiveLess> sections_;
};

}  // namespace kestrova
