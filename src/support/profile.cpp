#include "support/profile.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace kestrova {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return asciiLower(x) < asciiLower(y); });
}

std::string Profile::getString(std::string_view section, std::string_view key,
                               std::string_view fallback) const
{
    auto found = value(section, key);
    return found ? *found : std::string(fallback);
}

int Profile::getInt(std::string_view section, std::string_view key, int fallback) const
{
    auto found = value(section, key);
    if (!found)
        return fallback;
    std::string_view text = *found;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        magnitude = std::min<long long>(magnitude * 10 + (c - '0'), 1LL + INT_MAX);
    }
    long long result = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(result, INT_MIN, INT_MAX));
}

std::optional<std::string> MemoryProfile::value(std::string_view section,
                                                std::string_view key) const
{
    auto s = sections_.find(section);
    if (s == sections_.end())
        return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

bool MemoryProfile::write(std::string_view section, std::string_view key, std::string_view value)
{
    auto s = sections_.find(section);
    if (s == sections_.end())
        s = sections_.emplace(std::string(section), Section{}).first;
    auto k = s->second.find(key);
    if (k == s->second.end())
        s->second.emplace(std::string(key), std::string(value));
    else
        k->second = std::string(value);
    return true;
}

bool MemoryProfile::deleteKey(std::string_view section, std::string_view key)
{
    auto s = sections_.find(section);
    if (s != sections_.end()) {
        auto k = s->second.find(key);
        if (k != s->second.end())
            s->second.erase(k);
    }
    return true;
}

bool MemoryProfile::deleteSection(std::string_view section)
{
    auto s = sections_.find(section);
    if (s != sections_.end())
        sections_.erase(s);
    return true;
}

}  // namespace kestrova
