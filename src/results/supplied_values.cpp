#include "results/supplied_values.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "results/result_set.h"
#include "support/file_stream.h"

namespace kestrova {
namespace {

constexpr std::size_t kHeadingLength = 14;
constexpr int kMaxSections = 3;

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The words of TEXT that a white-space character ends; a word at the very end of TEXT
// without one after it does not count.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isWhiteSpace(text[i]))
            continue;
        if (i > start)
            words.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return words;
}

// The number WORD begins with: after an optional minus sign it must begin with a digit or
// a point; what follows the number is ignored.
bool readNumber(std::string_view word, double& value)
{
    const std::string_view rest = !word.empty() && word[0] == '-' ? word.substr(1) : word;
    if (rest.empty() || !(rest[0] == '.' || (rest[0] >= '0' && rest[0] <= '9')))
        return false;
    value = parseLeadingDecimal(word).value_or(0.0);
    return true;
}

bool startsWith(std::string_view word, std::string_view prefix)
{
    return word.substr(0, prefix.size()) == prefix;
}

std::string readAll(FileStream& stream)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const std::size_t count = stream.readBlock(buffer, sizeof buffer);
        text.append(buffer, count);
        if (count < sizeof buffer)
            return text;
    }
}

}  // namespace

void readSuppliedValues(ResultSet& results, std::string_view path)
{
    FileStream::Opened opened = FileStream::open(path, OpenMode::Read);
    if (opened.stream == nullptr)
        return;
    const std::string text = readAll(*opened.stream);
    opened.stream->close();
    const std::vector<std::string_view> words =
        wordsOf(std::string_view(text).substr(std::min(kHeadingLength, text.size())));
    std::size_t next = 0;
    for (int section = 0; section < kMaxSections && next < words.size(); ++section) {
        const std::string_view name = words[next++];
        TableId id;
        if (startsWith(name, "Paths"))
            id = TableId::PathCoefficients;
        else if (startsWith(name, "Loadings"))
            id = TableId::Loadings;
        else if (startsWith(name, "Weights"))
            id = TableId::Weights;
        else
            return;
        ResultTable& table = results.table(id);
        std::vector<double> values;
        double value = 0.0;
        while (values.size() < table.columns() && next < words.size() &&
               readNumber(words[next++], value))
            values.push_back(value);
        if (values.size() == table.columns()) {
            table.suppliedRow = std::move(values);
            table.suppliedValues = true;
        }
    }
}

}  // namespace kestrova
