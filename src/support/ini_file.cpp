#include "support/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/replace_file.h"

namespace kestrova {

namespace {

// Larger files are not settings files; they read as empty and are never rewritten.
constexpr std::int64_t kMaxFileSize = 16 * 1024 * 1024;

using Lines = std::vector<std::string>;

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// A line with a NUL byte is junk: no editor writes one, and its name or value would not
// survive being passed on as a C string.
bool hasNul(std::string_view line)
{
    return line.find('\0') != std::string_view::npos;
}

// The name of a "[name]" line.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[' || hasNul(line))
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "key=value" line; comments and junk give nothing.
std::optional<Entry> entry(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[' ||
        hasNul(line))
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = trim(line.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    return Entry{key, trim(line.substr(equals + 1))};
}

// Lines [first, end) of a section: its header line and everything up to the next header.
struct Range {
    std::size_t first;
    std::size_t end;
};

std::optional<Range> findSection(const Lines& lines, std::string_view section, std::size_t from = 0)
{
    for (std::size_t i = from; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (!name || !sameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

bool isKeyOf(const std::string& line, std::string_view key)
{
    auto found = entry(line);
    return found && sameName(found->key, key);
}

Lines splitLines(std::string_view text)
{
    Lines lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// Reads the lines of PATH. A missing file has no lines; false when the file exists but
// cannot be read, is not a regular file or is too large.
bool loadLines(const std::filesystem::path& path, Lines& lines)
{
    lines.clear();
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileSize;
    std::string text;
    char chunk[8192];
    while (ok) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(count));
        ok = static_cast<std::int64_t>(text.size()) <= kMaxFileSize;
    }
    ::close(fd);
    if (ok)
        lines = splitLines(text);
    return ok;
}

// Replaces the file at PATH by one holding LINES, atomically; its directory is made first
// when missing.
bool saveLines(const std::filesystem::path& path, const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return replaceFile(path, text, true);
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool storableName(std::string_view name, std::string_view forbidden)
{
    return !name.empty() && trim(name) == name && !hasLineBreak(name) && !hasNul(name) &&
           name.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    Lines lines;
    if (!loadLines(path_, lines))
        return std::nullopt;
    auto range = findSection(lines, section);
    if (!range)
        return std::nullopt;
    for (std::size_t i = range->first + 1; i < range->end; ++i) {
        auto found = entry(lines[i]);
        if (found && sameName(found->key, key))
            return std::string(found->value);
    }
    return std::nullopt;
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value)
{
    if (!storableName(section, "]") || !storableName(key, "=") || key.front() == ';' ||
        key.front() == '#' || key.front() == '[' || hasLineBreak(value) || hasNul(value))
        return false;
    Lines lines;
    if (!loadLines(path_, lines))
        return false;
    std::string line = std::string(key) + '=' + std::string(value);
    auto range = findSection(lines, section);
    if (!range) {
        lines.push_back('[' + std::string(section) + ']');
        lines.push_back(std::move(line));
        return saveLines(path_, lines);
    }
    for (std::size_t i = range->first + 1; i < range->end; ++i) {
        if (isKeyOf(lines[i], key)) {
            lines[i] = std::move(line);
            return saveLines(path_, lines);
        }
    }
    // A new key goes after the section's last line that is not blank.
    std::size_t at = range->end;
    while (at > range->first + 1 && trim(lines[at - 1]).empty())
        --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    return saveLines(path_, lines);
}

bool IniFile::deleteKey(std::string_view section, std::string_view key)
{
    Lines lines;
    if (!loadLines(path_, lines))
        return false;
    bool changed = false;
    for (auto range = findSection(lines, section); range;
         range = findSection(lines, section, range->end)) {
        for (std::size_t i = range->end; i-- > range->first + 1;) {
            if (isKeyOf(lines[i], key)) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                --range->end;
                changed = true;
            }
        }
    }
    return !changed || saveLines(path_, lines);
}

bool IniFile::deleteSection(std::string_view section)
{
    Lines lines;
    if (!loadLines(path_, lines))
        return false;
    bool changed = false;
    while (auto range = findSection(lines, section)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        changed = true;
    }
    return !changed || saveLines(path_, lines);
}

}  // namespace kestrova
