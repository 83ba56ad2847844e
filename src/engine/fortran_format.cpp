/*
 * Turns Fortran FORMAT texts into trees of items, and walks such a tree to write values as text
 * records or to read the fields of records into variables. Format::parse must come first: it runs
 * Parser over the text and notes the group at which a longer list of values starts over. The
 * functions write and read then each drive a Cursor of their own, which hands out one step at a
 * time, so the tree itself is not changed by a walk. On output putValue picks the field routine
 * for a descriptor; on input assign cuts out the field and converts it with parseInteger or
 * parseReal. The field routines append to the caller's string, which lets one record grow from
 * step to step.
 */
#include "engine/fortran_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace kestrova::engine::fortran {

// ---- Output fields.

namespace {

void putStars(std::string& out, int w)
{
    if (w > 0)
        out.append(static_cast<std::size_t>(w), '*');
}

// Right-aligns TEXT in W columns, or writes W asterisks when it does not fit.
void putRight(std::string& out, std::string_view text, int w)
{
    // A G descriptor passes its width less four, so a negative width can arrive here; it writes
    // nothing. The test also has to come before the cast below, which would turn a negative width
    // into a huge one.
    if (w < 0)
        return;
    if (text.size() > static_cast<std::size_t>(w)) {
        putStars(out, w);
        return;
    }
    out.append(static_cast<std::size_t>(w) - text.size(), ' ');
    out.append(text);
}

// Writes "NaN", "Inf" or "-Inf" for a value that is not finite.
void putNonFinite(std::string& out, double value, int w)
{
    // A field too narrow for the word gets asterisks like a number: "-Inf" needs four columns and
    // shows as *** in three.
    putRight(out, std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), w);
}

// Tells whether rounding left anything of a value, so that a negative number printed as all zeros
// gets no minus sign.
bool hasNonZeroDigit(std::string_view s)
{
    return s.find_first_of("123456789") != std::string_view::npos;
}

// Ew.d or Dw.d with the exponent letter LETTER.
void putExponent(std::string& out, double value, int w, int d, char letter)
{
    if (!std::isfinite(value)) {
        putNonFinite(out, value, w);
        return;
    }
    // The limit on D bounds the buffers sized from it below.
    if (d < 0 || d > 999) {
        putStars(out, w);
        return;
    }
    // Zero keeps these defaults: with d = 3 it prints as 0.000E+00.
    std::string digits(static_cast<std::size_t>(d), '0');
    int exponent = 0;
    const double magnitude = std::fabs(value);
    if (magnitude != 0.0 && d > 0) {
        std::string buffer(static_cast<std::size_t>(d) + 32, '\0');
        // Scientific form has one digit before the point, so D significant digits need a precision
        // of d - 1. The library also does the carry: 9.996 with d = 3 comes back as 1.00e+01, not
        // as a mantissa of 10.
        auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::scientific, d - 1);
        if (ec != std::errc()) {
            putStars(out, w);
            return;
        }
        std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        const std::size_t e = text.find('e');
        digits.clear();
        for (char c : text.substr(0, e))
            if (c != '.')
                digits.push_back(c);
        int exp10 = 0;
        // from_chars accepts a minus sign but no plus sign, so a '+' is stepped over while a '-'
        // is left in the text.
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                        exp10);
        // The mantissa is written as 0.ddd instead of d.dd, which moves the point one place and
        // raises the exponent by one: 1230 with d = 3 gives "1.23e+03", then the digits 123 and
        // exponent 4, written 0.123E+04.
        exponent = exp10 + 1;
    }
    const bool negative = value < 0 && hasNonZeroDigit(digits);
    std::string exponentText;
    const int absExponent = std::abs(exponent);
    if (absExponent > 999) {
        putStars(out, w);
        return;
    }
    char sign = exponent < 0 ? '-' : '+';
    char expDigits[8];
    auto [expEnd, expEc] = std::to_chars(expDigits, expDigits + sizeof expDigits, absExponent);
    (void)expEc;
    std::string_view expView(expDigits, static_cast<std::size_t>(expEnd - expDigits));
    // Two exponent digits follow the letter and the sign. Three digits take the letter's column,
    // so the exponent part is four columns wide either way: 1e100 with d = 3 is written 0.100+101.
    if (absExponent <= 99) {
        exponentText.push_back(letter);
        exponentText.push_back(sign);
        if (expView.size() < 2)
            exponentText.push_back('0');
    } else {
        exponentText.push_back(sign);
    }
    exponentText.append(expView);

    std::string mantissa = "0." + digits;
    std::size_t length = (negative ? 1 : 0) + mantissa.size() + exponentText.size();
    // The zero before the point is given up only when the field is one or more columns short:
    // 0.123E+04 fills nine columns and becomes .123E+04 in eight. If that is still too long,
    // putRight writes asterisks.
    if (length > static_cast<std::size_t>(w) && d > 0) {
        mantissa.erase(0, 1);
        --length;
    }
    std::string text;
    if (negative)
        text.push_back('-');
    text += mantissa;
    text += exponentText;
    putRight(out, text, w);
}

}  // namespace

// Writes VALUE right-aligned in W columns with at least M digits; a negative M sets no minimum.
// With w = 5 and m = 3 the value -5 becomes " -005", the sign not counting as a digit.
void putI(std::string& out, std::int64_t value, int w, int m)
{
    char buffer[32];
    // Negating after the conversion to unsigned is defined for the smallest 64-bit integer too,
    // whose magnitude does not fit the signed type.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    (void)ec;
    std::string digits(buffer, end);
    // A minimum of zero digits makes the value zero an entirely blank field.
    if (m == 0 && value == 0)
        digits.clear();
    else if (m > 0 && digits.size() < static_cast<std::size_t>(m))
        digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    if (value < 0)
        digits.insert(0, 1, '-');
    putRight(out, digits, w);
}

// Writes VALUE with D decimals, rounded by to_chars, right-aligned in W columns. The text is built
// in full first, because whether the leading zero stays depends on its final length.
void putF(std::string& out, double value, int w, int d)
{
    if (!std::isfinite(value)) {
        putNonFinite(out, value, w);
        return;
    }
    if (d < 0 || d > 999) {
        putStars(out, w);
        return;
    }
    // The largest double has 309 digits before the point, so 340 characters beyond the decimals
    // leave room for them and the point.
    std::string buffer(static_cast<std::size_t>(d) + 340, '\0');
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                   std::chars_format::fixed, d);
    if (ec != std::errc()) {
        putStars(out, w);
        return;
    }
    std::string text(buffer.data(), end);
    // to_chars writes no point when the precision is 0, but an F field shows one: 12 is written as
    // "12.".
    if (d == 0)
        text.push_back('.');
    // The sign is decided on the rounded digits: -0.004 with d = 2 prints as 0.00, not -0.00.
    const bool negative = value < 0 && hasNonZeroDigit(text);
    if (negative)
        text.insert(0, 1, '-');
    // A leading zero before the point is written only when the field has room for it.
    const std::size_t zeroAt = negative ? 1 : 0;
    // For example -0.50 needs five columns and becomes -.50 in a field of four. With d = 0 the
    // zero must stay, or only the point would be left.
    if (text.size() > static_cast<std::size_t>(w) && d > 0 && text.compare(zeroAt, 2, "0.") == 0)
        text.erase(zeroAt, 1);
    putRight(out, text, w);
}

void putE(std::string& out, double value, int w, int d)
{
    putExponent(out, value, w, d, 'E');
}

// Writes TEXT in W columns: a wider field pads on the left, a narrower one keeps the first W
// characters, and a negative W (an A without a width) writes the text as long as it is. Unlike the
// numeric fields it never turns to asterisks.
void putA(std::string& out, std::string_view text, int w)
{
    if (w < 0) {
        out.append(text);
    } else if (static_cast<std::size_t>(w) > text.size()) {
        out.append(static_cast<std::size_t>(w) - text.size(), ' ');
        out.append(text);
    } else {
        out.append(text.substr(0, static_cast<std::size_t>(w)));
    }
}

void putX(std::string& out, int n)
{
    if (n > 0)
        out.append(static_cast<std::size_t>(n), ' ');
}

// ---- FORMAT texts.

struct Format::Item {
    enum class Kind { Group, Data, Literal, Skip, Slash } kind = Kind::Group;
    // For a Skip item this is the number of columns, handed out in a single step; for the other
    // kinds it is how often the item or group is gone through.
    int repeat = 1;
    char code = 0;  // Data: I F E D G A
    // -1 stands for a width left out, which the parser accepts for A only.
    int w = -1;
    int d = 0;
    int m = -1;
    std::string text;  // Literal
    std::vector<Item> children;  // Group
};

// Defined here, where Item is a complete type, so that the tree held in root_ can be destroyed.
Format::~Format() = default;

namespace {

// Largest count or width accepted in a format text. Checking it after each digit also keeps the
// sum in Parser::number from overflowing.
constexpr int kMaxCount = 99999;

// Recursive-descent parser over one format text. Every method moves the shared position pos_
// forward and none moves it back, so a failed parse leaves a partly filled tree that the caller
// has to throw away.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Needs the outer parentheses; whatever follows the closing one is not looked at.
    bool parseFormat(Format::Item& root)
    {
        root.kind = Format::Item::Kind::Group;
        if (!eat('('))
            return false;
        return parseList(root) && eat(')');
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }
    int peek()
    {
        // Blanks are skipped at every look ahead, which makes them meaningless between and inside
        // descriptors. Literal texts must therefore read text_ directly, or they would lose their
        // blanks.
        skipBlanks();
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
    }
    bool eat(char c)
    {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    static bool isDigit(int c) { return c >= '0' && c <= '9'; }

    // Reads an unsigned number (blanks between its digits are ignored); -1 when none.
    int number()
    {
        if (!isDigit(peek()))
            return -1;
        long value = 0;
        while (isDigit(peek())) {
            value = value * 10 + (text_[pos_++] - '0');
            // A second negative result, -2, marks a number above kMaxCount, so that callers can
            // tell it from a number that is absent (-1).
            if (value > kMaxCount)
                return -2;
        }
        return static_cast<int>(value);
    }

    // Fills GROUP with items up to its closing parenthesis, which is left for the caller to
    // consume. False means the text ended early or held something unknown. Commas are optional and
    // may be doubled, as in "(I5/F8.2)".
    bool parseList(Format::Item& group)
    {
        using Kind = Format::Item::Kind;
        for (;;) {
            while (eat(','))
                ;
            const int c0 = peek();
            if (c0 == ')' || c0 < 0)
                return c0 == ')';
            const int repeat = number();
            // Absence of a count (-1) passes and becomes 1 below, while a count written as 0 is
            // refused.
            if (repeat == -2 || repeat == 0)
                return false;
            Format::Item item;
            item.repeat = repeat < 0 ? 1 : repeat;
            const int c = peek();
            if (c < 0)
                return false;
            ++pos_;
            const char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            if (c == '(') {
                item.kind = Kind::Group;
                if (!parseList(item) || !eat(')'))
                    return false;
            } else if (c == '\'' || c == '"') {
                item.kind = Kind::Literal;
                for (;;) {
                    if (pos_ >= text_.size())
                        return false;
                    const char ch = text_[pos_++];
                    if (ch == c) {
                        // A doubled delimiter stands for one such character inside the literal:
                        // 'it''s' gives it's. A single one ends the text.
                        if (pos_ < text_.size() && text_[pos_] == c) {
                            item.text.push_back(ch);
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    item.text.push_back(ch);
                }
            } else if (c == '/') {
                item.kind = Kind::Slash;
            } else if (upper == 'X') {
                item.kind = Kind::Skip;
            } else if (upper == 'H') {
                // In nH the count is the length of the text, not a repetition, so the item's
                // repeat is set back to 1. The text starts right behind the H and its blanks
                // count: 5HA B C takes "A B C".
                if (repeat < 0 || pos_ + static_cast<std::size_t>(repeat) > text_.size())
                    return false;
                item.kind = Kind::Literal;
                item.text = std::string(text_.substr(pos_, static_cast<std::size_t>(repeat)));
                item.repeat = 1;
                pos_ += static_cast<std::size_t>(repeat);
            } else if (upper == 'I' || upper == 'F' || upper == 'E' || upper == 'D' ||
                       upper == 'G' || upper == 'A') {
                item.kind = Kind::Data;
                item.code = upper;
                item.w = number();
                // The short form without a width exists only for A; the other data descriptors
                // need a positive one.
                if (item.w == -2 || item.w == 0 || (item.w < 0 && upper != 'A'))
                    return false;
                if (upper == 'A') {
                    // Aw has no decimal part.
                } else if (eat('.')) {
                    const int d = number();
                    if (d < 0 || d > 999)
                        return false;
                    if (upper == 'I')
                        item.m = d;
                    else
                        item.d = d;
                    // An exponent width such as the E3 in E12.4E3 must be a number, but it is not
                    // kept in the item.
                    if ((upper == 'E' || upper == 'D' || upper == 'G') &&
                        (peek() == 'E' || peek() == 'e')) {
                        ++pos_;
                        if (number() < 0)
                            return false;
                    }
                } else if (upper != 'I') {
                    return false;
                }
            } else {
                return false;
            }
            group.children.push_back(std::move(item));
        }
    }
};

// One step of walking a format: a data descriptor, a control item, or the end of the format.
struct Step {
    enum class Kind { Data, Literal, Skip, Slash, End } kind;
    const Format::Item* item = nullptr;
};

// Walks a format item by item, expanding repeat counts lazily, and reverts at its end.
class Cursor {
public:
    explicit Cursor(const Format& format) : format_(format)
    {
        stack_.push_back({&format.root(), 0, 1, 0});
    }

    Step next()
    {
        using Kind = Format::Item::Kind;
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (frame.index >= frame.group->children.size()) {
                // repeatLeft includes the pass just finished: a group with count 2 goes back to
                // its first child once and is then left.
                if (--frame.repeatLeft > 0) {
                    frame.index = 0;
                    continue;
                }
                stack_.pop_back();
                if (stack_.empty())
                    break;
                // The parent still points at the group it opened and moves past it only now, when
                // all its passes are done.
                ++stack_.back().index;
                continue;
            }
            const Format::Item& item = frame.group->children[frame.index];
            if (item.kind == Kind::Group) {
                // The push may move the frames in memory, so the reference "frame" must not be
                // used after it; "item" stays valid because it lies in the format.
                stack_.push_back({&item, 0, item.repeat, 0});
                continue;
            }
            // Returned once for the whole count, since the caller takes the number of columns from
            // the item's repeat. Counting it in "done" as well would skip 3X three times over.
            if (item.kind == Kind::Skip) {
                ++frame.index;
                return {Step::Kind::Skip, &item};
            }
            if (++frame.done >= item.repeat) {
                frame.done = 0;
                ++frame.index;
            }
            switch (item.kind) {
            case Kind::Data:
                return {Step::Kind::Data, &item};
            case Kind::Literal:
                return {Step::Kind::Literal, &item};
            default:
                return {Step::Kind::Slash, &item};
            }
        }
        return {Step::Kind::End, nullptr};
    }

    // Continues from the reversion group (or the start) after the end of the format.
    void revert()
    {
        stack_.clear();
        const int index = format_.reversionIndex();
        // Starting at the group itself, not at its first child, puts its repeat count into force
        // again. In (I5,2(F8.2),A4) the walk goes on with two F8.2 fields and then A4, without the
        // I5.
        stack_.push_back({&format_.root(), index < 0 ? 0u : static_cast<std::size_t>(index), 1, 0});
    }

private:
    struct Frame {
        const Format::Item* group;
        std::size_t index;
        int repeatLeft;
        // How often the current child has been returned so far; back to 0 when the walk moves on
        // to the next child.
        int done;
    };
    const Format& format_;
    std::vector<Frame> stack_;
};

// Steps without a data item after which a format is taken to loop without end.
constexpr long kMaxIdleSteps = 1000000;
// Length beyond which an output record is taken to come from a runaway format.
constexpr std::size_t kMaxRecordLength = 1 << 20;

}  // namespace

// Returns the parsed format, or null when the text is not accepted. The reversion point is the
// last group directly inside the outer parentheses, hence the search from the end; groups nested
// deeper are reached through it.
std::unique_ptr<Format> Format::parse(std::string_view text)
{
    std::unique_ptr<Format> format(new Format);
    format->root_ = std::make_unique<Item>();
    Parser parser(text);
    if (!parser.parseFormat(*format->root_))
        return nullptr;
    const auto& children = format->root_->children;
    for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i].kind == Item::Kind::Group) {
            format->reversion_ = static_cast<int>(i);
            break;
        }
    }
    return format;
}

namespace {

// Appends one value under one data descriptor. Integers are converted for F, E, D and G, but a
// real number under I, text under a numeric descriptor and a number under A give asterisks instead
// of stopping the record.
void putValue(std::string& line, const Format::Item& item, const OutputValue& value)
{
    const bool numeric = value.kind != OutputValue::Kind::Text;
    const double real = value.kind == OutputValue::Kind::Integer
                            ? static_cast<double>(value.integer) : value.real;
    switch (item.code) {
    case 'I':
        if (value.kind == OutputValue::Kind::Integer)
            putI(line, value.integer, item.w, item.m);
        else
            putStars(line, item.w);
        break;
    case 'F':
        numeric ? putF(line, real, item.w, item.d) : putStars(line, item.w);
        break;
    case 'E':
        numeric ? putE(line, real, item.w, item.d) : putStars(line, item.w);
        break;
    case 'D':
        numeric ? putExponent(line, real, item.w, item.d, 'D') : putStars(line, item.w);
        break;
    case 'G': {
        if (!numeric) {
            putStars(line, item.w);
            break;
        }
        // Fixed form in w-4 columns when the value's exponent is 0 to d, else Ew.d.
        const double magnitude = std::fabs(real);
        int exponent = 0;
        // The number of digits before the point, 0 for values from 0.1 up to 1. The logarithm of
        // zero is not finite, so zero is kept out.
        if (magnitude != 0.0 && std::isfinite(real))
            exponent = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
        if (magnitude == 0.0 || (exponent >= 0 && exponent <= item.d && magnitude >= 0.1)) {
            // The D significant digits are shared between both sides of the point: 12.34 under
            // G10.3 has exponent 2, so it is written with one decimal in six columns, "  12.3",
            // and four blanks fill the field where an exponent would stand.
            putF(line, real, item.w - 4, item.d - (magnitude == 0.0 ? 1 : exponent));
            putX(line, 4);
        } else {
            putE(line, real, item.w, item.d);
        }
        break;
    }
    default:
        if (value.kind == OutputValue::Kind::Text)
            putA(line, value.text, item.w);
        else
            putStars(line, item.w);
        break;
    }
}

}  // namespace

// Appends to RECORDS what VALUES give under FORMAT. Five integers under (2I5) make three records
// of two, two and one values. False means the format could not take all values or ran away; the
// records made up to then stay in RECORDS.
bool write(const Format& format, std::span<const OutputValue> values,
           std::vector<std::string>& records)
{
    std::string line;
    Cursor cursor(format);
    std::size_t next = 0;
    bool dataSinceRevert = false;
    long idle = 0;
    for (;;) {
        const Step step = cursor.next();
        if ((step.kind != Step::Kind::Data && ++idle > kMaxIdleSteps) ||
            line.size() > kMaxRecordLength) {
            records.push_back(std::move(line));
            return false;
        }
        switch (step.kind) {
        case Step::Kind::End:
            records.push_back(std::move(line));
            line.clear();
            if (next >= values.size())
                return true;
            // Values are left but the last pass used none, so another pass would use none either
            // and the loop would not end.
            if (!dataSinceRevert)
                return false;
            cursor.revert();
            dataSinceRevert = false;
            break;
        case Step::Kind::Data:
            // Output stops at the first descriptor without a value. Literals in front of it have
            // been written, those behind it are not.
            if (next >= values.size()) {
                records.push_back(std::move(line));
                return true;
            }
            putValue(line, *step.item, values[next++]);
            dataSinceRevert = true;
            idle = 0;
            break;
        case Step::Kind::Literal:
            line += step.item->text;
            break;
        case Step::Kind::Skip:
            putX(line, step.item->repeat);
            break;
        case Step::Kind::Slash:
            records.push_back(std::move(line));
            line.clear();
            break;
        }
    }
}

// Reads a whole field as an integer. Blanks are dropped wherever they stand, so "1 2" is 12, and
// an empty field or a lone sign is 0. Any other character, a point included, makes it fail with
// VALUE at 0.
bool parseInteger(std::string_view field, std::int64_t& value)
{
    std::string compact;
    for (char c : field)
        if (c != ' ')
            compact.push_back(c);
    value = 0;
    if (compact.empty())
        return true;
    std::size_t start = 0;
    bool negative = false;
    if (compact[0] == '+' || compact[0] == '-') {
        negative = compact[0] == '-';
        start = 1;
        if (compact.size() == 1)
            return true;
    }
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(compact.data() + start, compact.data() + compact.size(),
                                     magnitude);
    // Comparing the end pointer rejects trailing characters, which from_chars alone would accept.
    // The bound on the magnitude keeps the conversion to signed and the negation in range.
    if (ec != std::errc() || end != compact.data() + compact.size() ||
        magnitude > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

namespace {

// 10 to the powers 0 to 22, each exact in a double.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the usual field of a deck, blanks, a sign and at most 15 digits with or without a
// point, into VALUE; false for anything else. With the digits and the power of ten both
// exact, one division or multiplication rounds correctly, so VALUE is the nearest double
// to the field's number, as the general path gives it.
bool parseShortReal(std::string_view field, int d, double& value)
{
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    bool negative = false;
    bool begun = false;
    for (const char c : field) {
        if (c == ' ')
            continue;
        if (c >= '0' && c <= '9') {
            // Fifteen digits stay below 2 to the power 53, so the mantissa converts to double
            // without rounding. Leading zeros count as digits too; a longer field just takes the
            // general path.
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else if ((c == '+' || c == '-') && !begun) {
            negative = c == '-';
        } else {
            return false;
        }
        begun = true;
    }
    if (digits == 0)
        return false;
    // A point in the field overrides D: with d = 2, "123" is 123 / 100 = 1.23, while "1.5" is 15 /
    // 10 = 1.5.
    const int scale = point ? -fraction : -d;
    if (scale < -22 || scale > 22)
        return false;
    const double whole = static_cast<double>(mantissa);
    const double magnitude = scale < 0 ? whole / kExactPowersOfTen[static_cast<std::size_t>(-scale)]
                                       : whole * kExactPowersOfTen[static_cast<std::size_t>(scale)];
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

// Reads a field as a real number, with D decimals implied when it has no point. The short form is
// tried first; its refusal is no error, because blank fields, exponents and long digit strings are
// handled here. False means that the field is not a number or is too large for a double.
bool parseReal(std::string_view field, int d, double& value)
{
    if (parseShortReal(field, d, value))
        return true;
    value = 0.0;
    std::string compact;
    for (char c : field)
        if (c != ' ')
            compact.push_back(c);
    if (compact.empty())
        return true;
    std::size_t i = 0;
    bool negative = false;
    if (compact[i] == '+' || compact[i] == '-')
        negative = compact[i++] == '-';
    std::string digits;
    bool point = false;
    long scale = 0;
    for (; i < compact.size(); ++i) {
        const char c = compact[i];
        if (c >= '0' && c <= '9') {
            // Digits are gathered without the point and SCALE records where it was, so the number
            // is converted, and rounded, only once at the end. "1.25E2" gives the digits 125,
            // scale -2 and exponent 2, that is "125e0".
            digits.push_back(c);
            if (point)
                --scale;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return i == compact.size() && !point && i > 0;  // a lone sign reads as 0
    // The implied decimals apply beside an exponent as well: "125E1" with d = 2 is 125e-1, or
    // 12.5.
    if (!point)
        scale = -d;
    long exponent = 0;
    if (i < compact.size()) {
        const char c = compact[i];
        // The letter may be left out when the exponent has a sign: "1.5-3" is 0.0015.
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q')
            ++i;
        else if (c != '+' && c != '-')
            return false;
        bool expNegative = false;
        if (i < compact.size() && (compact[i] == '+' || compact[i] == '-'))
            expNegative = compact[i++] == '-';
        if (i >= compact.size())
            return false;
        for (; i < compact.size(); ++i) {
            if (compact[i] < '0' || compact[i] > '9')
                return false;
            // Further digits are still checked but no longer added, which keeps the exponent from
            // overflowing; by then it is far outside the range of a double.
            if (exponent < 100000)
                exponent = exponent * 10 + (compact[i] - '0');
        }
        if (expNegative)
            exponent = -exponent;
    }
    std::string text = digits + "e" + std::to_string(scale + exponent);
    double magnitude = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    (void)end;
    // from_chars reports too large and too small alike, so the sign of the power tells them apart:
    // a number too small reads as 0, one too large fails.
    if (ec == std::errc::result_out_of_range) {
        if (scale + exponent > 0)
            return false;
        magnitude = 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

namespace {

// W characters of RECORD from POS on, blank-padded past its end into PADDED when the record
// is shorter.
std::string_view takeField(const std::string& record, std::size_t pos, int w,
                           std::string& padded)
{
    const auto width = static_cast<std::size_t>(w);
    // A field inside the record is returned as a view without copying, so the result is valid only
    // while both RECORD and PADDED are unchanged.
    if (pos <= record.size() && record.size() - pos >= width)
        return std::string_view(record).substr(pos, width);
    padded.assign(width, ' ');
    if (pos < record.size())
        padded.replace(0, std::min(width, record.size() - pos), record, pos,
                       std::min(width, record.size() - pos));
    return padded;
}

// Converts the field at POS for one target and moves POS behind it, also when the conversion
// fails. A descriptor that does not suit the target's kind is BadFormat, a field that cannot be
// read is BadData; the target is then left as it was.
ReadStatus assign(const Format::Item& item, const std::string& record, std::size_t& pos,
                  const InputTarget& target)
{
    int w = item.w;
    // An A without a width takes as many columns as the text variable is long.
    if (w < 0)
        w = target.kind == InputTarget::Kind::Text ? target.length : 0;
    std::string padded;
    const std::string_view field = takeField(record, pos, w, padded);
    pos += static_cast<std::size_t>(w);
    if (item.code == 'A') {
        if (target.kind != InputTarget::Kind::Text)
            return ReadStatus::BadFormat;
        const auto length = static_cast<std::size_t>(target.length);
        if (field.size() >= length) {
            // A field wider than the variable gives its rightmost characters: "ABCDEF" read into
            // four characters leaves "CDEF". A shorter field is placed on the left and filled up
            // with blanks.
            field.copy(target.text, length, field.size() - length);
        } else {
            field.copy(target.text, field.size());
            std::fill(target.text + field.size(), target.text + length, ' ');
        }
        return ReadStatus::Ok;
    }
    if (target.kind == InputTarget::Kind::Text)
        return ReadStatus::BadFormat;
    if (target.kind == InputTarget::Kind::Integer) {
        if (item.code != 'I' && item.code != 'G')
            return ReadStatus::BadFormat;
        std::int64_t value = 0;
        if (!parseInteger(field, value) || value < INT32_MIN || value > INT32_MAX)
            return ReadStatus::BadData;
        *target.integer = static_cast<std::int32_t>(value);
        return ReadStatus::Ok;
    }
    if (item.code == 'I') {
        std::int64_t value = 0;
        if (!parseInteger(field, value))
            return ReadStatus::BadData;
        *target.real = static_cast<double>(value);
        return ReadStatus::Ok;
    }
    double value = 0.0;
    if (!parseReal(field, item.d, value))
        return ReadStatus::BadData;
    *target.real = value;
    return ReadStatus::Ok;
}

}  // namespace

// Fills TARGETS in order from as many records as the format asks for. The first record is fetched
// even when there are no targets. On failure the targets before the failing one keep their new
// values.
ReadStatus read(const Format& format, const RecordSource& source,
                std::span<const InputTarget> targets)
{
    std::string record;
    if (!source(record))
        return ReadStatus::EndOfFile;
    std::size_t pos = 0;
    Cursor cursor(format);
    std::size_t next = 0;
    bool dataSinceRevert = false;
    long idle = 0;
    // Ends as soon as the last target is filled, so slashes that follow it in the format do not
    // consume further records.
    while (next < targets.size()) {
        const Step step = cursor.next();
        if (step.kind != Step::Kind::Data && ++idle > kMaxIdleSteps)
            return ReadStatus::BadFormat;
        switch (step.kind) {
        case Step::Kind::End:
            // A pass without a data descriptor would fill nothing however often it was repeated,
            // while using up records.
            if (!dataSinceRevert)
                return ReadStatus::BadFormat;
            if (!source(record))
                return ReadStatus::EndOfFile;
            pos = 0;
            cursor.revert();
            dataSinceRevert = false;
            break;
        case Step::Kind::Data: {
            const ReadStatus status = assign(*step.item, record, pos, targets[next++]);
            if (status != ReadStatus::Ok)
                return status;
            dataSinceRevert = true;
            idle = 0;
            break;
        }
        case Step::Kind::Literal:
            // On input a literal only steps over its columns; the characters there are not
            // compared. POS may pass the end of the record, where takeField supplies blanks.
            pos += step.item->text.size();
            break;
        case Step::Kind::Skip:
            pos += static_cast<std::size_t>(step.item->repeat);
            break;
        case Step::Kind::Slash:
            if (!source(record))
                return ReadStatus::EndOfFile;
            pos = 0;
            break;
        }
    }
    return ReadStatus::Ok;
}

}  // namespace kestrova::engine::fortran
