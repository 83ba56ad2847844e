#include "model/object_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <new>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/number_text.h"

namespace kestrova {

namespace {

constexpr std::string_view kConstructKeyword = "CONSTRUCT";
constexpr std::string_view kLinksKeyword = "CST_CST";
constexpr std::string_view kUnattachedKeyword = "ORPHAN_IND";
constexpr std::string_view kTextKeyword = "TEXT";
constexpr std::string_view kLineEnd = "\r\n";
// Indicator names take exactly this many columns ("%-8.8s").
constexpr std::size_t kNameColumns = 8;

void appendNumber(std::string& out, long long value)
{
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// NAME cut or padded with blanks to eight columns.
void appendName(std::string& out, std::string_view name)
{
    name = name.substr(0, kNameColumns);
    out += name;
    out.append(kNameColumns - name.size(), ' ');
}

std::string_view nameOf(const Document& doc, const Indicator& indicator)
{
    const IndicatorName* entry = doc.nameOf(indicator);
    return entry != nullptr ? entry->name.view() : std::string_view();
}

void appendConstruct(std::string& out, const Document& doc, const Construct& c)
{
    const std::string label = escapeObjectText(c.label);
    out += kConstructKeyword;
    out += ' ';
    appendNumber(out, static_cast<long long>(label.size()));
    out += ' ';
    out += label;
    for (long long value : {doc.indexOf(c), c.x, c.y}) {
        out += ' ';
        appendNumber(out, value);
    }
    out += c.showIndicators ? " t " : " f ";
    appendNumber(out, c.indicatorCount());
    out += kLineEnd;
    for (const Indicator& indicator : c.indicators) {
        out += '\t';
        appendName(out, nameOf(doc, indicator));
        for (long long value : {indicator.x, indicator.y}) {
            out += ' ';
            appendNumber(out, value);
        }
    }
    out += kLineEnd;
}

// The CST_CST line of construct C: its selected links to selected constructs; nothing when
// it has none.
void appendLinks(std::string& out, const Document& doc, Construct& c)
{
    const Selection& selection = doc.selection();
    std::vector<int> targets;
    for (ConstructLink& link : c.links) {
        const Construct* target = doc.constructAt(link.target);
        if (target != nullptr && selection.containsConstruct(*target) &&
            selection.contains(SelectionEntry::forLink(c, link)))
            targets.push_back(link.target);
    }
    if (targets.empty())
        return;
    out += kLinksKeyword;
    out += ' ';
    appendNumber(out, doc.indexOf(c));
    out += ' ';
    appendNumber(out, static_cast<long long>(targets.size()));
    for (int target : targets) {
        out += '\t';
        appendNumber(out, target);
    }
    out += kLineEnd;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads object text: white-space separated tokens, and counted runs of characters.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // True when no token is left.
    bool atEnd()
    {
        skipSpace();
        return position_ == text_.size();
    }
    // The next token; empty at the end of the text.
    std::string_view token()
    {
        skipSpace();
        const std::size_t start = position_;
        while (position_ < text_.size() && !isSpace(text_[position_]))
            ++position_;
        return text_.substr(start, position_ - start);
    }
    // The next token as a number (its leading integer), or UNREADABLE.
    int number(int unreadable)
    {
        const std::optional<long long> value = parseLeadingInteger(token());
        if (!value)
            return unreadable;
        return static_cast<int>(std::clamp<long long>(*value, INT_MIN, INT_MAX));
    }
    // The COUNT characters after the one character (the single space) that follows the
    // token read last; fewer when the text ends first.
    std::string_view counted(int count)
    {
        if (position_ < text_.size())
            ++position_;
        const std::size_t start = position_;
        position_ += std::min(static_cast<std::size_t>(std::max(count, 0)),
                              text_.size() - position_);
        return text_.substr(start, position_ - start);
    }

private:
    void skipSpace()
    {
        while (position_ < text_.size() && isSpace(text_[position_]))
            ++position_;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

// Creates the objects of object text in a document and selects them.
class Paster {
public:
    Paster(Document& doc, std::string_view text) : doc_(doc), in_(text) {}

    int run()
    {
        doc_.selection().clear();
        for (std::string_view token = in_.token(); !token.empty(); token = in_.token()) {
            if (token.starts_with(kConstructKeyword))
                construct();
            else if (token.starts_with(kLinksKeyword))
                links();
            else if (token.starts_with(kUnattachedKeyword))
                unattachedIndicator();
            else if (token.starts_with(kTextKeyword))
                textItem();
        }
        return status_;
    }

private:
    void select(const SelectionEntry& entry)
    {
        if (doc_.select(entry) < 0)
            status_ = kOutOfMemory;
    }

    // The new construct of the construct with index TEXT_INDEX in the text, or null.
    Construct* pasted(int textIndex) const
    {
        for (const auto& [index, construct] : pairs_)
            if (index == textIndex)
                return construct;
        return nullptr;
    }

    void construct()
    {
        const int length = in_.number(0);
        Construct prototype;
        prototype.label = unescapeObjectText(in_.counted(length));
        const int textIndex = in_.number(-1);
        prototype.x = in_.number(-1);
        prototype.y = in_.number(-1);
        prototype.showIndicators = in_.token() != "f";
        const int count = in_.number(-1);
        Construct* c =
            doc_.addConstruct(&prototype, kKeepLabel | kKeepPosition | kKeepShowIndicators);
        if (c != nullptr) {
            pairs_.emplace_back(textIndex, c);
            select(SelectionEntry::forConstruct(*c));
        }
        for (int i = 0; i < count && !in_.atEnd(); ++i) {
            const std::string_view name = in_.token();
            Indicator prototypeIndicator;
            prototypeIndicator.x = in_.number(-1);
            prototypeIndicator.y = in_.number(-1);
            if (c == nullptr)
                continue;
            Indicator* indicator = addIndicator(c, name, prototypeIndicator);
            if (indicator == nullptr)
                c = nullptr;  // the lists are full: read past the rest of the indicators
            else if (c->showIndicators)
                select(SelectionEntry::forAttachedIndicator(*c, *indicator));
        }
    }

    void links()
    {
        Construct* source = pasted(in_.number(-1));
        const int count = in_.number(-1);
        for (int i = 0; i < count && !in_.atEnd(); ++i) {
            Construct* target = pasted(in_.number(-1));
            if (source == nullptr || target == nullptr)
                continue;
            if (ConstructLink* link = doc_.addLink(*source, *target); link != nullptr)
                select(SelectionEntry::forLink(*source, *link));
        }
    }

    void unattachedIndicator()
    {
        if (in_.atEnd())
            return;
        const std::string_view name = in_.token();
        Indicator prototype;
        prototype.x = in_.number(-1);
        prototype.y = in_.number(-1);
        if (Indicator* indicator = addIndicator(nullptr, name, prototype); indicator != nullptr)
            select(SelectionEntry::forUnattachedIndicator(*indicator));
    }

    void textItem()
    {
        TextItem prototype;
        prototype.x = in_.number(-1);
        prototype.y = in_.number(-1);
        const int length = in_.number(0);
        prototype.text = unescapeObjectText(in_.counted(length));
        if (TextItem* t = doc_.addTextItem(&prototype, kKeepPosition | kKeepText); t != nullptr)
            select(SelectionEntry::forTextItem(*t));
    }

    // Adds an indicator named NAME at the position of PROTOTYPE to construct C (unattached
    // when C is null); the name is found in the name table or added to it.
    Indicator* addIndicator(Construct* c, std::string_view name, Indicator prototype)
    {
        prototype.nameIndex = doc_.findOrAddName(name);
        if (prototype.nameIndex < 0)
            return nullptr;
        return doc_.addIndicator(c, &prototype, kKeepName | kKeepPosition);
    }

    Document& doc_;
    Scanner in_;
    std::vector<std::pair<int, Construct*>> pairs_;  // index in the text, new construct
    int status_ = kOk;
};

}  // namespace

std::string escapeObjectText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            out += "\\\\";
        } else if (text.substr(i, 2) == kLineEnd) {
            out += "\\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string unescapeObjectText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && next == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && next == 'n') {
            out += kLineEnd;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string objectText(const Document& document)
{
    std::string out;
    const Selection& selection = document.selection();
    for (const SelectionEntry& entry : selection)
        if (entry.kind == SelectionKind::Construct)
            appendConstruct(out, document, *entry.construct());
    for (const SelectionEntry& entry : selection)
        if (entry.kind == SelectionKind::Construct)
            appendLinks(out, document, *entry.construct());
    for (const SelectionEntry& entry : selection) {
        if (entry.kind == SelectionKind::UnattachedIndicator) {
            const Indicator& indicator = *entry.indicator();
            out += kUnattachedKeyword;
            out += ' ';
            appendName(out, nameOf(document, indicator));
            for (long long value : {indicator.x, indicator.y}) {
                out += ' ';
                appendNumber(out, value);
            }
            out += kLineEnd;
        } else if (entry.kind == SelectionKind::TextItem) {
            const TextItem& t = *entry.textItem();
            const std::string text = escapeObjectText(t.text);
            out += kTextKeyword;
            for (long long value : {static_cast<long long>(t.x), static_cast<long long>(t.y),
                                    static_cast<long long>(text.size())}) {
                out += ' ';
                appendNumber(out, value);
            }
            out += ' ';
            out += text;
            out += kLineEnd;
        }
    }
    return out;
}

int pasteObjectText(Document& document, std::string_view text)
{
    try {
        EditGroup group(document);
        return Paster(document, text).run();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

}  // namespace kestrova
