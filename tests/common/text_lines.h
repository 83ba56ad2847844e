// Splitting written text files into lines for line-by-line comparison with fixtures.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace kestrova {

// The lines of TEXT, each without its CR LF, so that a difference names its line; a last
// line without CR LF is marked " (no CR LF)".
inline std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start) + " (no CR LF)");
    return lines;
}

// The listing TEXT less the lines that tell the time: the banner's date and time and the
// timing lines, which differ from run to run.
inline std::string withoutTimes(const std::string& text)
{
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("0CPU-Time =") || line.starts_with(" Total =") ||
            line.find("YEAR-MONTH-DAY:") != std::string::npos ||
            line.find("HOUR:MIN:SECS:") != std::string::npos)
            continue;
        kept += line + "\n";
    }
    return kept;
}

}  // namespace kestrova
