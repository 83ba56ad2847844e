// Fortran-style formatted I/O: the field writers of the listing and a reader that applies a
// FORMAT text to input records. Self-contained and independent of the C locale: numbers are
// converted with std::to_chars and own digit scanning only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::engine::fortran {

// ---- Output fields: each appends exactly W characters (a value that does not fit becomes
// W asterisks).

// Iw (M < 0) or Iw.m: VALUE right-aligned in W columns, with at least M digits zero-filled.
void putI(std::string& out, std::int64_t value, int w, int m = -1);
// Fw.d: VALUE rounded to D decimals; a magnitude below 1 gets "0." when there is room for it.
void putF(std::string& out, double value, int w, int d);
// Ew.d: VALUE as 0.ddddE+xx with D significant digits; a three-digit exponent drops the "E".
void putE(std::string& out, double value, int w, int d);
// Aw (W < 0 for plain A): TEXT left in W columns when longer, right-aligned when shorter.
void putA(std::string& out, std::string_view text, int w = -1);
// nX: N blanks.
void putX(std::string& out, int n);

// ---- FORMAT texts.

// One parsed FORMAT text, e.g. "(2A4,3F12.2)" or "(' ',I4,5E12.4)". Blanks outside quoted
// text are ignored; descriptors I, F, E, D, G, A, L, X, H, quoted text, "/", repeat counts
// and nested groups are accepted.
class Format {
public:
    // Parses TEXT; returns nullptr when it is not a valid FORMAT text.
    static std::unique_ptr<Format> parse(std::string_view text);
    ~Format();

    struct Item;
    const Item& root() const { return *root_; }
    // Index of the top-level group that the format reverts to when its items run out
    // (the last parenthesised group, or -1 for the whole format).
    int reversionIndex() const { return reversion_; }

private:
    Format() = default;
    std::unique_ptr<Item> root_;
    int reversion_ = -1;
};

// One value to write under a format.
struct OutputValue {
    enum class Kind { Integer, Real, Text } kind;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string_view text;

    static OutputValue of(std::int64_t v) { return {Kind::Integer, v, 0.0, {}}; }
    static OutputValue of(int v) { return {Kind::Integer, v, 0.0, {}}; }
    static OutputValue of(double v) { return {Kind::Real, 0, v, {}}; }
    static OutputValue of(std::string_view v) { return {Kind::Text, 0, 0.0, v}; }
};

// Writes VALUES under FORMAT and returns the records (lines, without terminators). The
// format is repeated from its reversion group, on a new record, while values remain; a
// value of the wrong kind for its descriptor is written as asterisks. Returns false only
// when the format has no data descriptor for the values left.
bool write(const Format& format, std::span<const OutputValue> values,
           std::vector<std::string>& records);

// One destination of a formatted read.
struct InputTarget {
    enum class Kind { Text, Real, Integer } kind;
    char* text = nullptr;  // Text: LENGTH characters, blank-padded
    int length = 0;
    double* real = nullptr;
    std::int32_t* integer = nullptr;

    static InputTarget textOf(char* t, int n) { return {Kind::Text, t, n, nullptr, nullptr}; }
    static InputTarget realOf(double* r) { return {Kind::Real, nullptr, 0, r, nullptr}; }
    static InputTarget integerOf(std::int32_t* i)
    {
        return {Kind::Integer, nullptr, 0, nullptr, i};
    }
};

enum class ReadStatus { Ok, EndOfFile, BadData, BadFormat };

// Supplies the next input record; returns false at the end of the file.
using RecordSource = std::function<bool(std::string& record)>;

// Reads TARGETS under FORMAT, starting on a new record from SOURCE. Fields past the end of a
// record read as blanks; blanks in numeric fields are ignored and an all-blank field is 0;
// a number without a decimal point is scaled by 10 to the power minus d; "/" and the
// reversion of the format go to the next record.
ReadStatus read(const Format& format, const RecordSource& source,
                std::span<const InputTarget> targets);

// Converts one numeric input field under Fw.d/Ew.d/Dw.d/Gw.d (D = decimals); false when the
// field holds something that is not a number.
bool parseReal(std::string_view field, int d, double& value);
// Converts one integer input field under Iw; false when it is not an integer.
bool parseInteger(std::string_view field, std::int64_t& value);

}  // namespace kestrova::engine::fortran
