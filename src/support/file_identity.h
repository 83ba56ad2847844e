// Which files a run reads, so that no output of the run ever replaces one of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Whether the names A and B denote one file: the same device and inode once symbolic links
// are followed, or the same absolute name (links resolved as far as they exist) when either
// file does not exist yet. Empty names denote no file.
bool sameFile(std::string_view a, std::string_view b);

// The files a run reads: raw data, user-supplied data file, graph file, batch file,
// "parameters.sub" and, for what is written after it, the deck.
class RunInputs {
public:
    // Adds PATH (nothing for an empty name).
    void add(std::string_view path);
    void clear() { files_.clear(); }
    // The input that writing OUTPUT would replace, or an empty view when there is none.
    std::string_view replacedBy(std::string_view output) const;
    const std::vector<std::string>& files() const { return files_; }

private:
    std::vector<std::string> files_;
};

// The text that refuses to write OUTPUT because it is the run's input INPUT.
std::string replacedInputMessage(std::string_view output, std::string_view input);

}  // namespace kestrova
