#include "deck/bootstrap_draws.h"

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

#include "deck/deck_fields.h"
#include "model/run_settings.h"
#include "support/file_stream.h"

namespace kestrova {

namespace {

// The most characters of a bad word a message repeats.
constexpr std::size_t kShownWordLength = 24;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads the samples of one file line by line, each word as it ends.
class DrawsParser {
public:
    DrawsParser(std::string_view name, std::int32_t cases, std::int32_t perSample)
        : name_(name), cases_(cases), perSample_(perSample)
    {
        draws_.cases = cases;
        draws_.perSample = perSample;
    }

    DrawsReading read(FileStream& in)
    {
        for (;;) {
            const int c = in.getCharacter();
            if (c == sio::kEndOfFile) {
                if (in.lastError() != sio::kOk)
                    return failed("<" + name_ + "> could not be read.");
                if (!endWord() || !endLine())
                    return failed(problem_);
                break;
            }
            const bool ok = c == '\n'   ? endWord() && endLine()
                            : c == ' ' || c == '\t' ? endWord()
                                                    : addToWord(static_cast<char>(c));
            if (!ok)
                return failed(problem_);
        }
        if (draws_.samples == 0)
            return failed("<" + name_ + "> holds no samples.");
        return DrawsReading{std::move(draws_), {}};
    }

private:
    DrawsReading failed(const std::string& what)
    {
        return DrawsReading{std::nullopt, "The bootstrap draws file " + what};
    }
    bool fail(std::string what)
    {
        problem_ = "<" + name_ + ">, line " + decimal(line_) + ": " + std::move(what);
        return false;
    }

    bool addToWord(char c)
    {
        if (word_.size() <= kShownWordLength)
            word_ += c;
        else
            wordCut_ = true;
        return true;
    }

    // Takes the word just read as the next case number of the line.
    bool endWord()
    {
        if (line_ == 1 && numbers_ == 0 && word_.rfind(kByteOrderMark, 0) == 0)
            word_.erase(0, kByteOrderMark.size());
        if (word_.empty() && !wordCut_)
            return true;
        const std::string shown = word_ + (wordCut_ ? "..." : "");
        std::size_t digits = word_[0] == '+' || word_[0] == '-' ? 1 : 0;
        if (digits == word_.size())
            return fail("\"" + shown + "\" is not a case number.");
        long long value = 0;
        for (; digits < word_.size(); ++digits) {
            const char d = word_[digits];
            if (d < '0' || d > '9')
                return fail("\"" + shown + "\" is not a case number.");
            // Anything beyond the cases is out of range however large, so stop growing there.
            if (value <= cases_)
                value = value * 10 + (d - '0');
        }
        if (wordCut_ || word_[0] == '-' || value < 1 || value > cases_)
            return fail("case " + shown + " is not one of the " + decimal(cases_) +
                        " cases (1 to " + decimal(cases_) + ").");
        ++numbers_;
        if (numbers_ <= perSample_)
            draws_.suppliedCases.push_back(static_cast<std::int32_t>(value));
        word_.clear();
        return true;
    }

    // Ends the line just read: an empty line is remembered, a sample is checked and kept.
    bool endLine()
    {
        if (numbers_ == 0) {
            if (firstEmptyLine_ == 0)
                firstEmptyLine_ = line_;
            ++line_;
            return true;
        }
        if (firstEmptyLine_ != 0) {
            line_ = firstEmptyLine_;
            return fail("the line is empty; only the end of the file may hold empty lines.");
        }
        if (numbers_ != perSample_)
            return fail("the line holds " + decimal(numbers_) +
                        (numbers_ == 1 ? " case number" : " case numbers") +
                        ", but each sample draws " + decimal(perSample_) +
                        " (BOOTSTRAP_CASES, 0 meaning all cases).");
        if (draws_.samples == kMaxBootstrapDecks)
            return fail("more samples than the " + decimal(kMaxBootstrapDecks) +
                        " a bootstrap run can draw.");
        ++draws_.samples;
        numbers_ = 0;
        ++line_;
        return true;
    }

    std::string name_;
    std::int32_t cases_;
    std::int32_t perSample_;
    RunState::BootstrapDraws draws_;
    std::string problem_;
    std::string word_;
    bool wordCut_ = false;
    std::int64_t line_ = 1;
    std::int64_t numbers_ = 0;          // case numbers on the line so far
    std::int64_t firstEmptyLine_ = 0;   // the first of the empty lines since the last sample
};

}  // namespace

DrawsReading readBootstrapDraws(FileStream& in, std::string_view name, std::int32_t cases,
                                std::int32_t perSample)
{
    try {
        return DrawsParser(name, cases, perSample).read(in);
    } catch (const std::bad_alloc&) {
        return DrawsReading{std::nullopt, "The bootstrap draws file <" + std::string(name) +
                                              "> does not fit in memory."};
    }
}

DrawsReading readBootstrapDrawsFile(std::string_view path, std::int32_t cases,
                                    std::int32_t perSample)
{
    FileStream::Opened opened = FileStream::open(path, OpenMode::Read);
    if (!opened.stream)
        return DrawsReading{std::nullopt,
                            "The bootstrap draws file <" + std::string(path) +
                                (opened.status == sio::kNotRegularFile
                                     ? "> is not a regular file."
                                     : "> could not be opened.")};
    return readBootstrapDraws(*opened.stream, path, cases, perSample);
}

std::string drawsFilePath(std::string_view name, std::string_view directory)
{
    const std::filesystem::path path{std::string(name)};
    if (name.empty() || path.is_absolute())
        return std::string(name);
    return (std::filesystem::path(std::string(directory)) / path).string();
}

}  // namespace kestrova
