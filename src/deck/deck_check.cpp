#include "deck/deck_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/number_text.h"
#include "support/file_stream.h"

namespace kestrova {

namespace {

constexpr std::size_t kMaxCardLength = 1 << 16;

// The integers at the start of LINE, up to the first word that is not an integer.
std::vector<long long> leadingIntegers(std::string_view line)
{
    std::vector<long long> numbers;
    std::size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t\r\n", at);
        if (at == std::string_view::npos)
            return numbers;
        const std::size_t end = std::min(line.find_first_of(" \t\r\n", at), line.size());
        const std::string_view word = line.substr(at, end - at);
        const std::size_t digits = word.find_first_not_of("0123456789", word[0] == '-' ? 1 : 0);
        const std::optional<long long> value = parseLeadingInteger(word);
        if (digits != std::string_view::npos || !value)
            return numbers;
        numbers.push_back(*value);
        at = end;
    }
}

class CardReader {
public:
    explicit CardReader(FileStream& stream) : stream_(stream) {}
    // The next card, or nothing at the end of the deck.
    std::optional<std::string> next()
    {
        if (ended_)
            return std::nullopt;
        const int status = stream_.readLine(line_, kMaxCardLength);
        if (status == sio::kEndOfFileLine) {
            ended_ = true;
            if (line_.empty())
                return std::nullopt;
        } else if (status != sio::kOk && status != sio::kLineTooLong) {
            ended_ = true;
            return std::nullopt;
        }
        return line_;
    }

private:
    FileStream& stream_;
    std::string line_;
    bool ended_ = false;
};

bool startsWith(std::string_view line, std::string_view word)
{
    return line.substr(0, word.size()) == word;
}

// True when the last card of the deck in STREAM that is not blank is an end card. A deck whose
// generation was killed before it was complete has none.
bool endsWithEndCard(FileStream& stream)
{
    constexpr std::int64_t kTail = 4096;
    if (stream.seek(0, SeekOrigin::End) != sio::kOk)
        return false;
    const std::int64_t size = stream.tell();
    if (size < 0 || stream.seek(std::max<std::int64_t>(size - kTail, 0), SeekOrigin::Start) != sio::kOk)
        return false;
    std::string tail(static_cast<std::size_t>(std::min(size, kTail)), '\0');
    tail.resize(stream.readBlock(tail.data(), tail.size()));
    const std::size_t last = tail.find_last_not_of(" \t\r\n");
    if (last == std::string::npos)
        return false;
    const std::size_t start = tail.find_last_of("\r\n", last);
    std::string card = tail.substr(start == std::string::npos ? 0 : start + 1, 4);
    card.resize(4, ' ');
    for (std::string_view word : {"STOP", "stop", "FINI", "fini", "QUIT", "quit", "END ", "end ",
                                  "EXIT", "exit"})
        if (card == word)
            return true;
    return false;
}

// The integer in columns FIRST + 1 to FIRST + 4 of CARD (blanks ignored), 0 when there is
// none.
std::int32_t field4(std::string_view card, std::size_t first)
{
    if (first >= card.size())
        return 0;
    const std::vector<long long> numbers = leadingIntegers(card.substr(first, 4));
    if (numbers.empty() || numbers[0] < INT32_MIN || numbers[0] > INT32_MAX)
        return 0;
    return static_cast<std::int32_t>(numbers[0]);
}

DeckCheck failedCheck(int status)
{
    DeckCheck check;
    check.status = status;
    return check;
}

std::int32_t clampedCount(long long value)
{
    return static_cast<std::int32_t>(std::min<long long>(std::llabs(value), INT32_MAX));
}

// The check of the deck OPENED holds.
DeckCheck checkOpenedDeck(FileStream::Opened opened)
{
    if (!opened.stream)
        return failedCheck(opened.status);
    CardReader cards(*opened.stream);
    const DeckCheck invalid = failedCheck(kDeckInvalid);

    bool sawEnd = false;
    for (;;) {
        const std::optional<std::string> card = cards.next();
        if (!card || (sawEnd && startsWith(*card, "STOP")))
            return invalid;
        if (!sawEnd && startsWith(*card, "CEND"))
            sawEnd = true;
        else if (sawEnd && startsWith(*card, "PLSX"))
            break;
    }
    if (!cards.next())
        return invalid;
    const std::optional<std::string> countCard = cards.next();
    if (!countCard)
        return invalid;
    const std::vector<long long> counts = leadingIntegers(*countCard);
    if (counts.empty())
        return invalid;
    const bool compact = counts.size() >= 2;
    if (counts[0] == LLONG_MIN || (compact && counts[1] == LLONG_MIN))
        return invalid;
    DeckCheck checked;
    checked.compact = compact;
    if (compact) {
        // BLOC, CAS (negative with a missing values row), DIM, OUT, ... JAC in 4 columns.
        checked.cases = clampedCount(counts[1]);
        checked.dimensions = field4(*countCard, 8);
        checked.blindfold = field4(*countCard, 32);
    } else {
        const std::optional<std::string> caseCard = cards.next();
        if (!caseCard || !cards.next())
            return invalid;
        const std::optional<std::string> controlCard = cards.next();
        if (!controlCard)
            return invalid;
        const std::vector<long long> cases = leadingIntegers(*caseCard);
        checked.cases = cases.empty() || cases[0] == LLONG_MIN ? 0 : clampedCount(cases[0]);
        // DIM, OUT, WGH, NIT, DEC, MET, JAC in 4 columns each.
        checked.dimensions = field4(*controlCard, 0);
        checked.blindfold = field4(*controlCard, 24);
    }
    long long wanted = std::llabs(counts[0]);
    long long sum = 0;
    while (wanted > 0) {
        const std::optional<std::string> card = cards.next();
        if (!card)
            return invalid;
        for (long long value : leadingIntegers(*card)) {
            if (wanted == 0)
                break;
            sum += value;
            checked.indicators.push_back(static_cast<std::int32_t>(
                std::clamp<long long>(value, INT32_MIN, INT32_MAX)));
            --wanted;
        }
    }
    if (sum == 0 || !endsWithEndCard(*opened.stream))
        return invalid;
    return checked;
}

}  // namespace

DeckCheck checkDeck(std::string_view deckPath)
{
    return checkOpenedDeck(FileStream::open(deckPath, OpenMode::Read));
}

DeckCheck checkDeckText(std::string text)
{
    return checkOpenedDeck(FileStream::openMemory(std::move(text)));
}

}  // namespace kestrova
