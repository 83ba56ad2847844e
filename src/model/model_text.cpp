#include "model/model_text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "model/document.h"
#include "model/model_layout.h"

namespace kestrova {

namespace {

// --- Tokens -----------------------------------------------------------------------------

enum class Kind { Word, Quoted, Measure, Compose, Regress, Plus, End, Eol, Bad };

struct Token {
    Kind kind = Kind::End;
    std::string text;  // a word or the unescaped quoted text; the offending text of Bad
    TextPlace place;
};

// Characters that end a bare word.
bool endsWord(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' ||
           c == '#' || c == '+' || c == '~' || c == '=' || c == '<' || c == ';' || c == '"';
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token next()
    {
        skipBlanksAndComments();
        Token token;
        token.place = {line_, column()};
        if (pos_ >= text_.size()) {
            token.kind = Kind::End;
            return token;
        }
        const char c = text_[pos_];
        if (c == '\r' || c == '\n' || c == ';') {
            token.kind = Kind::Eol;
            token.text = c == ';' ? ";" : "";
            advanceLineEnd();
            return token;
        }
        if (c == '+') {
            ++pos_;
            token.kind = Kind::Plus;
            return token;
        }
        if (c == '~') {
            ++pos_;
            token.kind = Kind::Regress;
            return token;
        }
        if ((c == '=' || c == '<') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '~') {
            pos_ += 2;
            token.kind = c == '=' ? Kind::Measure : Kind::Compose;
            return token;
        }
        if (c == '"')
            return quoted(token);
        if (c == '=' || c == '<') {
            ++pos_;
            token.kind = Kind::Bad;
            token.text = std::string(1, c);
            return token;
        }
        std::size_t end = pos_;
        while (end < text_.size() && !endsWord(text_[end]))
            ++end;
        token.kind = Kind::Word;
        token.text = std::string(text_.substr(pos_, end - pos_));
        pos_ = end;
        return token;
    }

private:
    int column() const { return static_cast<int>(pos_ - lineStart_) + 1; }

    void skipBlanksAndComments()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n')
                    ++pos_;
            } else {
                return;
            }
        }
    }

    // Passes over a line end (CR LF, CR or LF) or a ";".
    void advanceLineEnd()
    {
        const char c = text_[pos_++];
        if (c == ';')
            return;
        if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
        ++line_;
        lineStart_ = pos_;
    }

    Token quoted(Token& token)
    {
        std::size_t p = pos_ + 1;
        std::string text;
        while (p < text_.size() && text_[p] != '"' && text_[p] != '\r' && text_[p] != '\n') {
            if (text_[p] == '\\' && p + 1 < text_.size()) {
                const char e = text_[p + 1];
                if (e == '"' || e == '\\') {
                    text += e;
                    p += 2;
                    continue;
                }
                if (e == 'n') {
                    text += "\r\n";
                    p += 2;
                    continue;
                }
            }
            text += text_[p++];
        }
        if (p >= text_.size() || text_[p] != '"') {
            token.kind = Kind::Bad;
            token.text = "\"";
            pos_ = p;
            return token;
        }
        pos_ = p + 1;
        token.kind = Kind::Quoted;
        token.text = std::move(text);
        return token;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
};

// --- Statements ---------------------------------------------------------------------------

bool isName(const Token& t)
{
    return t.kind == Kind::Word || t.kind == Kind::Quoted;
}

std::string quote(std::string_view name)
{
    return '"' + std::string(name) + '"';
}

std::string describe(const Token& t)
{
    switch (t.kind) {
    case Kind::Word:
    case Kind::Quoted:
        return quote(t.text);
    case Kind::Measure:
        return "\"=~\"";
    case Kind::Compose:
        return "\"<~\"";
    case Kind::Regress:
        return "\"~\"";
    case Kind::Plus:
        return "\"+\"";
    case Kind::Eol:
        return t.text == ";" ? "\";\"" : "the end of the line";
    case Kind::End:
        return "the end of the text";
    case Kind::Bad:
        return quote(t.text);
    }
    return {};
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct NamedPath {
    std::string from, to;
    TextPlace place;  // of the source's name
    TextPlace toPlace;
};

class Parser {
public:
    explicit Parser(std::string_view text) : lexer_(text) { advance(); }

    ParsedModel run()
    {
        while (current_.kind != Kind::End) {
            if (current_.kind == Kind::Eol) {
                advance();
                continue;
            }
            statement();
        }
        resolvePaths();
        std::stable_sort(result_.errors.begin(), result_.errors.end(),
                         [](const TextError& a, const TextError& b) {
                             return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                         });
        return std::move(result_);
    }

private:
    void advance() { current_ = lexer_.next(); }

    void error(TextPlace place, std::string message)
    {
        result_.errors.push_back({place.line, place.column, std::move(message)});
    }

    // Reports the unexpected current token and passes over the rest of the statement.
    void unexpected(std::string_view expected)
    {
        if (current_.kind == Kind::Bad && current_.text == "\"")
            error(current_.place, "a quoted name is not closed on its line");
        else
            error(current_.place, "expected " + std::string(expected) + ", found " +
                                      describe(current_));
        skipStatement();
    }

    void skipStatement()
    {
        while (current_.kind != Kind::Eol && current_.kind != Kind::End)
            advance();
    }

    // A name followed by "=~", "<~" or "~" and its right-hand side.
    void statement()
    {
        if (!isName(current_)) {
            unexpected("a construct name");
            return;
        }
        const Token left = current_;
        advance();
        const Kind op = current_.kind;
        if (op != Kind::Measure && op != Kind::Compose && op != Kind::Regress) {
            unexpected("\"=~\", \"<~\" or \"~\" after " + describe(left));
            return;
        }
        const TextPlace opPlace = current_.place;
        advance();
        std::vector<Token> items;
        if (!rightHandSide(items))
            return;
        if (items.empty()) {
            if (op == Kind::Regress)
                error(opPlace, "the paths into " + quote(left.text) + " name no construct");
            else
                error(opPlace, "construct " + quote(left.text) + " has no indicators");
            return;
        }
        if (op == Kind::Regress)
            paths(left, items);
        else
            block(left, op == Kind::Compose, items);
    }

    // Names separated by "+", going on to the next line after a "+". False after an error.
    bool rightHandSide(std::vector<Token>& items)
    {
        if (current_.kind == Kind::Eol || current_.kind == Kind::End) {
            advance();
            return true;
        }
        for (;;) {
            if (!isName(current_)) {
                unexpected("a name");
                return false;
            }
            items.push_back(current_);
            advance();
            if (current_.kind == Kind::Eol || current_.kind == Kind::End) {
                advance();
                return true;
            }
            if (current_.kind != Kind::Plus) {
                unexpected("\"+\" or the end of the line");
                return false;
            }
            advance();
            while (current_.kind == Kind::Eol && current_.text.empty())
                advance();
        }
    }

    bool checkLabel(const Token& t)
    {
        if (t.text.empty()) {
            error(t.place, "a construct name is empty");
            return false;
        }
        if (t.text.find('\0') != std::string::npos) {
            error(t.place, "a construct name holds a NUL character");
            return false;
        }
        if (t.text.size() > kMaxConstructLabel) {
            error(t.place, "construct name " + quote(t.text.substr(0, 20)) + "... is longer than " +
                               std::to_string(kMaxConstructLabel) + " characters");
            return false;
        }
        return true;
    }

    bool checkIndicator(const Token& t)
    {
        if (t.text.empty() || !isAsciiLetter(t.text.front())) {
            error(t.place, "indicator name " + quote(t.text) + " does not begin with a letter");
            return false;
        }
        // A raw data file ends a name at white space and ends the file at the byte 255.
        const bool unfit = std::any_of(t.text.begin(), t.text.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b <= ' ' || b == 0x7F || b == 0xFF;
        });
        if (unfit) {
            error(t.place, "indicator name " + quote(t.text) +
                               " holds white space or a control character");
            return false;
        }
        if (t.text.size() > kMaxIndicatorName) {
            error(t.place, "indicator name " + quote(t.text) + " is longer than " +
                               std::to_string(kMaxIndicatorName) + " characters");
            return false;
        }
        return true;
    }

    void block(const Token& label, bool inward, const std::vector<Token>& items)
    {
        if (!checkLabel(label))
            return;
        auto found = blockIndex_.find(label.text);
        if (found == blockIndex_.end()) {
            found = blockIndex_.emplace(label.text, result_.model.blocks.size()).first;
            BlockSpec spec;
            spec.label = label.text;
            spec.inward = inward;
            spec.place = label.place;
            result_.model.blocks.push_back(std::move(spec));
        }
        BlockSpec& spec = result_.model.blocks[found->second];
        if (spec.inward != inward) {
            error(label.place, "construct " + quote(label.text) + " is a " +
                                   (spec.inward ? "formative (<~)" : "reflective (=~)") +
                                   " block at line " + std::to_string(spec.place.line) +
                                   " and cannot also be " +
                                   (inward ? "formative (<~)" : "reflective (=~)"));
            return;
        }
        for (const Token& item : items) {
            if (!checkIndicator(item))
                continue;
            const auto owner = indicatorOwner_.find(item.text);
            if (owner != indicatorOwner_.end()) {
                const BlockSpec& other = result_.model.blocks[owner->second.first];
                error(item.place, "indicator " + quote(item.text) + " is already in the block of " +
                                      quote(other.label) + " at line " +
                                      std::to_string(owner->second.second.line));
                continue;
            }
            indicatorOwner_.emplace(item.text, std::pair(found->second, item.place));
            spec.indicators.push_back(item.text);
            spec.indicatorPlaces.push_back(item.place);
        }
    }

    void paths(const Token& target, const std::vector<Token>& sources)
    {
        if (!checkLabel(target))
            return;
        for (const Token& source : sources) {
            if (checkLabel(source))
                named_.push_back({source.text, target.text, source.place, target.place});
        }
    }

    std::optional<int> blockOf(const std::string& label, TextPlace place)
    {
        const auto found = blockIndex_.find(label);
        if (found != blockIndex_.end())
            return static_cast<int>(found->second);
        std::string message = "unknown construct " + quote(label) + ": no block defines it";
        const auto owner = indicatorOwner_.find(label);
        if (owner != indicatorOwner_.end()) {
            message += " (" + quote(label) + " is an indicator of " +
                       quote(result_.model.blocks[owner->second.first].label) + ")";
        } else {
            std::vector<std::string> labels;
            for (const BlockSpec& b : result_.model.blocks)
                labels.push_back(b.label);
            if (const auto near = nearestName(label, labels))
                message += " (did you mean " + quote(*near) + "?)";
        }
        error(place, std::move(message));
        return std::nullopt;
    }

    void resolvePaths()
    {
        std::map<std::pair<int, int>, int> seen;  // (from, to) -> line
        for (const NamedPath& p : named_) {
            const std::optional<int> to = blockOf(p.to, p.toPlace);
            const std::optional<int> from = blockOf(p.from, p.place);
            if (!from || !to)
                continue;
            if (*from == *to) {
                error(p.place, "path from " + quote(p.from) + " to itself");
                continue;
            }
            if (const auto same = seen.find({*from, *to}); same != seen.end()) {
                error(p.place, "path from " + quote(p.from) + " to " + quote(p.to) +
                                   " is already given at line " + std::to_string(same->second));
                continue;
            }
            if (const auto back = seen.find({*to, *from}); back != seen.end()) {
                error(p.place, "path from " + quote(p.from) + " to " + quote(p.to) +
                                   " runs against the path from " + quote(p.to) + " to " +
                                   quote(p.from) + " at line " + std::to_string(back->second));
                continue;
            }
            seen.emplace(std::pair(*from, *to), p.place.line);
            result_.model.paths.push_back({*from, *to});
        }
    }

    Lexer lexer_;
    Token current_;
    ParsedModel result_;
    std::map<std::string, std::size_t> blockIndex_;
    std::map<std::string, std::pair<std::size_t, TextPlace>> indicatorOwner_;
    std::vector<NamedPath> named_;
};

// --- Writing ------------------------------------------------------------------------------

// NAME as a bare word when it reads back as one, else in quotes.
std::string nameText(std::string_view name)
{
    const bool bare = !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return endsWord(c) || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    if (bare)
        return std::string(name);
    std::string out = "\"";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r' && i + 1 < name.size() && name[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<std::string> nearestName(std::string_view name, const std::vector<std::string>& names)
{
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : names) {
        // A difference of case alone ranks before any edit.
        const std::size_t distance = lower(candidate) == lower(name)
                                         ? 0
                                         : 2 * editDistance(lower(name), lower(candidate)) + 1;
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // Close enough: at most two edits, and fewer than half the name's characters.
    const std::size_t edits = bestDistance == 0 ? 0 : (bestDistance - 1) / 2;
    if (best && edits <= 2 && 2 * edits < std::max<std::size_t>(name.size(), 2))
        return best;
    return std::nullopt;
}

std::string formatTextErrors(std::string_view file, const std::vector<TextError>& errors)
{
    std::string out;
    for (const TextError& e : errors)
        out += std::string(file) + ':' + std::to_string(e.line) + ':' + std::to_string(e.column) +
               ": " + e.message + '\n';
    return out;
}

ParsedModel parseModelText(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    return Parser(text).run();
}

std::string writeModelText(const ModelSpec& model)
{
    std::string out;
    for (const BlockSpec& b : model.blocks) {
        out += nameText(b.label) + (b.inward ? " <~ " : " =~ ");
        for (std::size_t i = 0; i < b.indicators.size(); ++i)
            out += (i == 0 ? "" : " + ") + nameText(b.indicators[i]);
        out += '\n';
    }
    bool first = true;
    for (std::size_t to = 0; to < model.blocks.size(); ++to) {
        std::vector<bool> from(model.blocks.size(), false);
        for (const PathSpec& p : model.paths)
            if (p.to == static_cast<int>(to))
                from[static_cast<std::size_t>(p.from)] = true;
        if (std::find(from.begin(), from.end(), true) == from.end())
            continue;
        if (first)
            out += '\n';
        first = false;
        out += nameText(model.blocks[to].label) + " ~ ";
        bool firstSource = true;
        for (std::size_t f = 0; f < from.size(); ++f) {
            if (!from[f])
                continue;
            out += (firstSource ? "" : " + ") + nameText(model.blocks[f].label);
            firstSource = false;
        }
        out += '\n';
    }
    return out;
}

ModelSpec modelOfDocument(const Document& document, std::vector<std::string>* notes)
{
    ModelSpec model;
    std::vector<int> blockOf;  // construct index -> block index, -1 when left out
    for (const Construct& c : document.constructs()) {
        if (c.indicatorCount() == 0) {
            blockOf.push_back(-1);
            if (notes != nullptr)
                notes->push_back("construct " + quote(c.label.str()) +
                                 " has no indicators and is left out with its paths");
            continue;
        }
        blockOf.push_back(static_cast<int>(model.blocks.size()));
        BlockSpec block;
        block.label = c.label.str();
        block.inward = c.indicatorsInward;
        for (const Indicator& indicator : c.indicators) {
            const IndicatorName* name = document.nameOf(indicator);
            block.indicators.push_back(name != nullptr ? name->name.str() : std::string());
        }
        model.blocks.push_back(std::move(block));
    }
    int index = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links) {
            const int from = blockOf[static_cast<std::size_t>(index)];
            const int to =
                link.target >= 0 && static_cast<std::size_t>(link.target) < blockOf.size()
                ? blockOf[static_cast<std::size_t>(link.target)]
                : -1;
            if (from >= 0 && to >= 0)
                model.paths.push_back({from, to});
        }
        ++index;
    }
    if (notes != nullptr && document.unattachedCount() > 0)
        notes->push_back(std::to_string(document.unattachedCount()) +
                         " unattached indicator(s) left out");
    return model;
}

int addModelToDocument(const ModelSpec& model, const ModelLayout& layout, Document& document)
{
    std::vector<Construct*> added;
    for (std::size_t b = 0; b < model.blocks.size(); ++b) {
        const BlockSpec& block = model.blocks[b];
        Construct prototype;
        prototype.label = block.label;
        prototype.indicatorsInward = block.inward;
        prototype.x = layout.constructs[b].x;
        prototype.y = layout.constructs[b].y;
        Construct* c = document.addConstruct(&prototype, kKeepLabel | kKeepPosition);
        if (c == nullptr)
            return kFailed;
        added.push_back(c);
        for (std::size_t i = 0; i < block.indicators.size(); ++i) {
            Indicator indicator;
            indicator.nameIndex = document.findOrAddName(block.indicators[i]);
            indicator.x = layout.indicators[b][i].x;
            indicator.y = layout.indicators[b][i].y;
            if (indicator.nameIndex < 0 ||
                document.addIndicator(c, &indicator, kKeepName | kKeepPosition) == nullptr)
                return kFailed;
        }
    }
    for (const PathSpec& p : model.paths) {
        if (document.addLink(*added[static_cast<std::size_t>(p.from)],
                             *added[static_cast<std::size_t>(p.to)]) == nullptr)
            return kFailed;
    }
    return kOk;
}

}  // namespace kestrova
