#include "model/graph_file.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

#include "model/document.h"
#include "support/file_stream.h"
#include "support/replace_file.h"

namespace kestrova {

namespace {

// The signature: "PGN", the format version right-aligned in two characters, one space.
constexpr std::string_view kSignature = "PGN 1 ";
constexpr std::size_t kSignatureSize = 6;
constexpr std::string_view kLegacyLetters = "PLS";
constexpr int kCurrentVersion = 1;

// Settings blocks shorter or longer than this are not graph files.
constexpr std::size_t kMinBlockLength = 1000;
constexpr std::size_t kMaxBlockLength = 10000;
// Bytes of the block read first to check its length.
constexpr std::size_t kBlockHeadSize = 100;

// The raw-results flag sits in bit 6 of the stored resampling flags word.
constexpr std::uint32_t kStoredOutputRawData = 0x40;
constexpr std::uint32_t kStoredPreprocessBits =
    kPreprocessNormal | kPreprocessInd | kPreprocessCst | kPreprocessReport;

// Offsets of the settings block.
namespace block {
constexpr std::size_t kLength = 0;
constexpr std::size_t kLegacyVersion = 2;
constexpr std::size_t kDimensions = 10;
constexpr std::size_t kBlindfoldOutput = 12;
constexpr std::size_t kOutputCycle = 14;
constexpr std::size_t kOutputModelSpec = 16;
constexpr std::size_t kOutputResults = 18;
constexpr std::size_t kInnerWeighting = 20;
constexpr std::size_t kMaxIterations = 22;
constexpr std::size_t kAccuracy = 24;
constexpr std::size_t kMetric = 26;
constexpr std::size_t kBlindfoldBlock = 28;
constexpr std::size_t kBlindfoldDistance = 30;
constexpr std::size_t kNrow = 32;
constexpr std::size_t kNcol = 34;
constexpr std::size_t kSeparateData = 36;
constexpr std::size_t kAcceptanceOperator = 38;
constexpr std::size_t kAcceptanceValue = 39;
constexpr std::size_t kAcceptanceType = 47;
constexpr std::size_t kPathMatrixFlag = 49;
constexpr std::size_t kUseNullValues = 50;
constexpr std::size_t kNullValue = 52;
constexpr std::size_t kOutputFieldWidth = 60;
constexpr std::size_t kDecimalPrecision = 62;
constexpr std::size_t kDeflation = 64;
constexpr std::size_t kAppendToPlsDeck = 66;
constexpr std::size_t kRawResults = 70;
constexpr std::size_t kJackknifeNumber = 72;
constexpr std::size_t kBootstrapCases = 76;
constexpr std::size_t kBootstrapDecks = 80;
constexpr std::size_t kResamplingFlags = 84;
constexpr std::size_t kRandomFunction = 88;
constexpr std::size_t kFreezeRandomSeed = 90;
constexpr std::size_t kRandomSeed = 92;
constexpr std::size_t kRawVariables = 96;
constexpr std::size_t kNameCount = 98;
constexpr std::size_t kConstructCount = 100;
constexpr std::size_t kTextCount = 102;
constexpr std::size_t kUnattachedCount = 104;
constexpr std::size_t kScrollX = 106;
constexpr std::size_t kScrollY = 108;
constexpr std::size_t kZoom = 110;
constexpr std::size_t kProgram = 112;  // 257 bytes
constexpr std::size_t kProgramOption = 369;  // 33 bytes
constexpr std::size_t kOwner = 402;  // 81 bytes
constexpr std::size_t kTitle = 483;  // 33 bytes
constexpr std::size_t kDescription = 516;  // 2001 bytes
constexpr std::size_t kRawDataFile = 2517;  // each file name 257 bytes
constexpr std::size_t kDeckFile = 2774;
constexpr std::size_t kJackknifeFile = 3031;
constexpr std::size_t kBootstrapFile = 3288;
constexpr std::size_t kResultsFile = 3545;
constexpr std::size_t kFileNameSize = 257;
}  // namespace block

// Offsets of the name, construct, indicator, link and text records.
namespace name_record {
constexpr std::size_t kName = 0, kNameSize = 33, kUseGlobal = 33, kMissingValue = 35;
}
namespace construct_record {
constexpr std::size_t kLabel = 0, kLabelSize = 257, kInward = 257, kOwnDeflation = 259,
                      kUseGlobalDeflation = 261, kShowIndicators = 263, kX = 265, kY = 267,
                      kIndicators = 269, kLinks = 271, kGhost = 273, kRSquaredFlag = 275,
                      kRSquared = 277;
}
namespace indicator_record {
constexpr std::size_t kNameIndex = 4, kValueFlag = 6, kWeight = 8, kLoading = 16, kX = 24,
                      kY = 26;
}
namespace link_record {
constexpr std::size_t kTarget = 4, kValueFlag = 6, kPathCoefficient = 8;
}
namespace text_record {
constexpr std::size_t kText = 4, kTextSize = 501, kX = 505, kY = 507;
}

// A record being built: every byte starts as 0 and each field is placed byte by byte at its
// offset, least significant byte first, whatever the host's byte order.
class RecordBytes {
public:
    explicit RecordBytes(std::size_t size) : bytes_(size, '\0') {}

    // Stores the low 16 bits of VALUE at OFFSET.
    void putI16(std::size_t offset, std::int32_t value)
    {
        putBits(offset, static_cast<std::uint16_t>(value), 2);
    }
    void putI32(std::size_t offset, std::uint32_t value) { putBits(offset, value, 4); }
    void putF64(std::size_t offset, double value)
    {
        putBits(offset, std::bit_cast<std::uint64_t>(value), 8);
    }
    void putChar(std::size_t offset, char c) { bytes_[offset] = c; }
    // Stores at most SIZE - 1 characters of TEXT at OFFSET; the rest of the field stays 0.
    void putText(std::size_t offset, std::size_t size, std::string_view text)
    {
        text = text.substr(0, size - 1);
        bytes_.replace(offset, text.size(), text);
    }
    // A flag field: 1 when ON.
    void putFlag(std::size_t offset, bool on) { putI16(offset, on ? 1 : 0); }

    const std::string& bytes() const { return bytes_; }

private:
    void putBits(std::size_t offset, std::uint64_t bits, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes_[offset + static_cast<std::size_t>(i)] =
                static_cast<char>(static_cast<unsigned char>(bits >> (8 * i)));
    }

    std::string bytes_;
};

// Reads the fields of a record read whole.
class RecordView {
public:
    explicit RecordView(std::string_view bytes) : bytes_(bytes) {}

    std::uint16_t u16(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(bits(offset, 2));
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t i32(std::size_t offset) const
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits(offset, 4)));
    }
    double f64(std::size_t offset) const { return std::bit_cast<double>(bits(offset, 8)); }
    char character(std::size_t offset) const { return bytes_[offset]; }
    bool flag(std::size_t offset) const { return i16(offset) != 0; }
    // The text of the field of SIZE bytes at OFFSET: up to its first NUL, at most SIZE - 1
    // characters (what the writer stores).
    std::string_view text(std::size_t offset, std::size_t size) const
    {
        std::string_view field = bytes_.substr(offset, size - 1);
        return field.substr(0, field.find('\0'));
    }

private:
    std::uint64_t bits(std::size_t offset, int width) const
    {
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) |
                    static_cast<unsigned char>(bytes_[offset + static_cast<std::size_t>(i)]);
        return value;
    }

    std::string_view bytes_;
};

// The stored value flag of values with flag bytes FLAGS: 1 when every one is shown.
template <typename... Flags>
bool allShown(Flags... flags)
{
    return (valueShown(flags) && ...);
}

// The flag byte of a value read from the file: present, and displayed when DISPLAYED.
std::uint8_t readFlag(bool displayed)
{
    return static_cast<std::uint8_t>(kValuePresent | (displayed ? kValueDisplayed : 0));
}

std::string settingsBlock(const Document& doc)
{
    const RunSettings& s = doc.settings;
    RecordBytes b(kSettingsBlockSize);
    b.putI16(block::kLength, static_cast<std::int32_t>(kSettingsBlockSize));
    b.putI16(block::kDimensions, s.dimensions);
    b.putI16(block::kBlindfoldOutput, s.blindfoldOutput);
    b.putI16(block::kOutputCycle, s.outputCycle);
    b.putI16(block::kOutputModelSpec, s.outputModelSpec);
    b.putI16(block::kOutputResults, s.outputResults);
    b.putI16(block::kInnerWeighting, s.innerWeighting);
    b.putI16(block::kMaxIterations, s.maxIterations);
    b.putI16(block::kAccuracy, s.accuracy);
    b.putI16(block::kMetric, s.metric);
    b.putI16(block::kBlindfoldBlock, s.blindfoldBlock);
    b.putI16(block::kBlindfoldDistance, s.blindfoldDistance);
    b.putI16(block::kNrow, s.nrow);
    b.putI16(block::kNcol, s.ncol);
    b.putI16(block::kSeparateData, s.separateData);
    b.putChar(block::kAcceptanceOperator, s.acceptanceOperator);
    b.putF64(block::kAcceptanceValue, s.acceptanceValue);
    b.putI16(block::kAcceptanceType, s.acceptanceType);
    b.putChar(block::kPathMatrixFlag, s.pathMatrixFlag);
    b.putI16(block::kUseNullValues, s.useNullValues);
    b.putF64(block::kNullValue, s.nullValue);
    b.putI16(block::kOutputFieldWidth, s.outputFieldWidth);
    b.putI16(block::kDecimalPrecision, s.decimalPrecision);
    b.putI16(block::kDeflation, s.deflation);
    b.putI16(block::kAppendToPlsDeck, s.appendToPlsDeck);
    const bool rawResults = (s.resamplingFlags & kOutputRawData) != 0;
    b.putFlag(block::kRawResults, rawResults);
    b.putI32(block::kJackknifeNumber, static_cast<std::uint32_t>(s.jackknifeNumber));
    b.putI32(block::kBootstrapCases, static_cast<std::uint32_t>(s.bootstrapCases));
    b.putI32(block::kBootstrapDecks, static_cast<std::uint32_t>(s.bootstrapDecks));
    b.putI32(block::kResamplingFlags, (s.resamplingFlags & kStoredPreprocessBits) |
                                          (rawResults ? kStoredOutputRawData : 0));
    b.putI16(block::kRandomFunction, s.randomFunction);
    b.putI16(block::kFreezeRandomSeed, s.freezeRandomSeed);
    b.putI32(block::kRandomSeed, s.randomSeed);
    b.putI16(block::kRawVariables, doc.rawShape().variables);
    b.putI16(block::kNameCount, doc.nameCount());
    b.putI16(block::kConstructCount, doc.constructCount());
    b.putI16(block::kTextCount, doc.textCount());
    b.putI16(block::kUnattachedCount, doc.unattachedCount());
    b.putI16(block::kScrollX, doc.scrollX);
    b.putI16(block::kScrollY, doc.scrollY);
    b.putI16(block::kZoom, doc.zoomPercent);
    b.putText(block::kProgram, 257, "KSTW.EXE");
    b.putText(block::kProgramOption, 33, "-l");
    b.putText(block::kOwner, 81, doc.ownerLine);
    b.putText(block::kTitle, 33, doc.title);
    b.putText(block::kDescription, 2001, doc.description);
    b.putText(block::kRawDataFile, block::kFileNameSize, doc.files.rawData);
    b.putText(block::kDeckFile, block::kFileNameSize, doc.files.deck);
    b.putText(block::kJackknifeFile, block::kFileNameSize, doc.files.jackknifeDeck);
    b.putText(block::kBootstrapFile, block::kFileNameSize, doc.files.bootstrapDeck);
    b.putText(block::kResultsFile, block::kFileNameSize, doc.files.results);
    return b.bytes();
}

std::string nameRecord(const IndicatorName& name)
{
    using namespace name_record;
    RecordBytes r(kNameRecordSize);
    r.putText(kName, kNameSize, name.name);
    r.putFlag(kUseGlobal, name.useGlobalMissingValue);
    r.putF64(kMissingValue, name.missingValue);
    return r.bytes();
}

std::string constructRecord(const Construct& c)
{
    using namespace construct_record;
    RecordBytes r(kConstructRecordSize);
    r.putText(kLabel, kLabelSize, c.label);
    r.putFlag(kInward, c.indicatorsInward);
    r.putI16(kOwnDeflation, c.ownDeflation);
    r.putFlag(kUseGlobalDeflation, c.useGlobalDeflation);
    r.putFlag(kShowIndicators, c.showIndicators);
    r.putI16(kX, c.x);
    r.putI16(kY, c.y);
    r.putI16(kIndicators, c.indicatorCount());
    r.putI16(kLinks, c.linkCount());
    r.putFlag(kGhost, c.ghost);
    r.putFlag(kRSquaredFlag, allShown(c.valueFlags[kConstructRSquared]));
    r.putF64(kRSquared, c.values[kConstructRSquared]);
    return r.bytes();
}

std::string indicatorRecord(const Indicator& indicator)
{
    using namespace indicator_record;
    RecordBytes r(kIndicatorRecordSize);
    r.putI16(kNameIndex, indicator.nameIndex);
    r.putFlag(kValueFlag, allShown(indicator.valueFlags[kIndicatorWeight],
                                   indicator.valueFlags[kIndicatorLoading]));
    r.putF64(kWeight, indicator.values[kIndicatorWeight]);
    r.putF64(kLoading, indicator.values[kIndicatorLoading]);
    r.putI16(kX, indicator.x);
    r.putI16(kY, indicator.y);
    return r.bytes();
}

std::string linkRecord(const ConstructLink& link)
{
    using namespace link_record;
    RecordBytes r(kLinkRecordSize);
    r.putI16(kTarget, link.target);
    r.putFlag(kValueFlag, allShown(link.valueFlag));
    r.putF64(kPathCoefficient, link.pathCoefficient);
    return r.bytes();
}

std::string textRecord(const TextItem& t)
{
    using namespace text_record;
    RecordBytes r(kTextRecordSize);
    r.putText(kText, kTextSize, t.text);
    r.putI16(kX, t.x);
    r.putI16(kY, t.y);
    return r.bytes();
}

// --- Reading --------------------------------------------------------------------------

// Reads exactly SIZE bytes from STREAM into BYTES; false when fewer were there.
bool readExactly(FileStream& stream, std::string& bytes, std::size_t size)
{
    bytes.resize(size);
    return stream.readBlock(bytes.data(), size) == size;
}

// How a legacy file ("PLS") of a given version is read.
enum class LegacyKind { Current, OldLayout, Unknown };

// Sorts the legacy version VERSION (major.minor, then two further pairs of digits):
// versions above 2.91.02 have the current layouts; 2.60, 2.70, 2.80, 2.90 and 2.91 up to
// 2.91.02 have older ones; every other version is unknown.
LegacyKind legacyKind(double version)
{
    if (!(version >= 0.0 && version < 1e12))
        return LegacyKind::Unknown;
    const long long digits = std::llround(version * 1e6);
    const long long major = digits / 1000000;
    const long long minor = digits / 10000 % 100;
    const long long third = digits / 100 % 100;
    if (major >= 3 || (major == 2 && (minor >= 92 || (minor == 91 && third >= 3))))
        return LegacyKind::Current;
    if (major == 2 && (minor == 60 || minor == 70 || minor == 80 || minor == 90 || minor == 91))
        return LegacyKind::OldLayout;
    return LegacyKind::Unknown;
}

// The format version in characters 3-5 of SIGNATURE, or -1 when there is no number.
int signatureVersion(std::string_view signature)
{
    int version = 0;
    bool digits = false;
    for (char c : signature.substr(3, 3)) {
        if (c == ' ' && !digits)
            continue;
        if (c < '0' || c > '9')
            break;
        version = version * 10 + (c - '0');
        digits = true;
    }
    return digits ? version : -1;
}

void applySettingsBlock(Document& doc, const RecordView& b)
{
    RunSettings& s = doc.settings;
    s.dimensions = holdDimensions(b.i16(block::kDimensions));
    s.blindfoldOutput = b.i16(block::kBlindfoldOutput);
    s.outputCycle = b.i16(block::kOutputCycle);
    s.outputModelSpec = b.i16(block::kOutputModelSpec);
    s.outputResults = b.i16(block::kOutputResults);
    s.innerWeighting = b.i16(block::kInnerWeighting);
    s.maxIterations = b.i16(block::kMaxIterations);
    s.accuracy = b.i16(block::kAccuracy);
    s.metric = b.i16(block::kMetric);
    s.blindfoldBlock = b.i16(block::kBlindfoldBlock);
    s.blindfoldDistance = b.i16(block::kBlindfoldDistance);
    s.nrow = b.i16(block::kNrow);
    s.ncol = b.i16(block::kNcol);
    s.separateData = b.i16(block::kSeparateData);
    s.acceptanceOperator = b.character(block::kAcceptanceOperator);
    s.acceptanceValue = b.f64(block::kAcceptanceValue);
    s.acceptanceType = b.i16(block::kAcceptanceType);
    s.pathMatrixFlag = b.character(block::kPathMatrixFlag);
    s.useNullValues = b.i16(block::kUseNullValues);
    s.nullValue = b.f64(block::kNullValue);
    s.outputFieldWidth = b.i16(block::kOutputFieldWidth);
    s.decimalPrecision = b.i16(block::kDecimalPrecision);
    s.deflation = b.i16(block::kDeflation);
    s.appendToPlsDeck = b.i16(block::kAppendToPlsDeck);
    s.jackknifeNumber = b.i32(block::kJackknifeNumber);
    s.bootstrapCases = b.i32(block::kBootstrapCases);
    s.bootstrapDecks = b.i32(block::kBootstrapDecks);
    const auto stored = static_cast<std::uint32_t>(b.i32(block::kResamplingFlags));
    // The sign-correction flag is not stored; the document keeps its own.
    s.resamplingFlags = (s.resamplingFlags & kSignCorrection) | (stored & kStoredPreprocessBits) |
                        ((stored & kStoredOutputRawData) != 0 ? kOutputRawData : 0);
    s.randomFunction = b.i16(block::kRandomFunction);
    s.freezeRandomSeed = b.i16(block::kFreezeRandomSeed);
    s.randomSeed = static_cast<std::uint32_t>(b.i32(block::kRandomSeed));
    doc.setRawShape({b.i16(block::kRawVariables), doc.rawShape().cases});
    doc.scrollX = b.i16(block::kScrollX);
    doc.scrollY = b.i16(block::kScrollY);
    doc.zoomPercent = b.i16(block::kZoom);
    doc.ownerLine = b.text(block::kOwner, 81);
    doc.title = b.text(block::kTitle, 33);
    doc.description = b.text(block::kDescription, 2001);
    doc.files.rawData = b.text(block::kRawDataFile, block::kFileNameSize);
    doc.files.deck = b.text(block::kDeckFile, block::kFileNameSize);
    doc.files.jackknifeDeck = b.text(block::kJackknifeFile, block::kFileNameSize);
    doc.files.bootstrapDeck = b.text(block::kBootstrapFile, block::kFileNameSize);
    doc.files.results = b.text(block::kResultsFile, block::kFileNameSize);
}

// The object counts of a settings block.
struct Counts {
    int names;
    int constructs;
    int texts;
    int unattached;
};

int readName(Document& doc, const RecordView& r)
{
    using namespace name_record;
    IndicatorName entry;
    entry.name = r.text(kName, kNameSize);
    entry.useGlobalMissingValue = r.flag(kUseGlobal);
    entry.missingValue = r.f64(kMissingValue);
    return doc.names().append(&entry) != nullptr ? kOk : kOutOfMemory;
}

// Reads one indicator record into CONSTRUCT's list, or the unattached indicators when
// CONSTRUCT is null. A name index outside the name table makes the file corrupt.
int readIndicator(Document& doc, Construct* construct, FileStream& stream, std::string& bytes)
{
    using namespace indicator_record;
    if (!readExactly(stream, bytes, kIndicatorRecordSize))
        return kFailed;
    const RecordView r(bytes);
    Indicator prototype;
    prototype.nameIndex = r.i16(kNameIndex);
    if (prototype.nameIndex < 0 || prototype.nameIndex >= doc.nameCount())
        return kFailed;
    prototype.x = r.i16(kX);
    prototype.y = r.i16(kY);
    Indicator* indicator = doc.addIndicator(construct, &prototype, kKeepName | kKeepPosition);
    if (indicator == nullptr)
        return kOutOfMemory;
    const std::uint8_t flag = readFlag(r.flag(kValueFlag));
    indicator->valueFlags[kIndicatorWeight] = flag;
    indicator->valueFlags[kIndicatorLoading] = flag;
    indicator->values[kIndicatorWeight] = r.f64(kWeight);
    indicator->values[kIndicatorLoading] = r.f64(kLoading);
    return kOk;
}

// Reads one construct record with its indicator and link records. A link to a construct the
// file does not hold makes the file corrupt, as do negative counts.
int readConstruct(Document& doc, int constructCount, FileStream& stream, std::string& bytes)
{
    using namespace construct_record;
    if (!readExactly(stream, bytes, kConstructRecordSize))
        return kFailed;
    const RecordView r(bytes);
    const int indicators = r.i16(kIndicators);
    const int links = r.i16(kLinks);
    if (indicators < 0 || links < 0)
        return kFailed;
    Construct prototype;
    prototype.label = r.text(kLabel, kLabelSize);
    prototype.indicatorsInward = r.flag(kInward);
    prototype.ownDeflation = r.i16(kOwnDeflation);
    prototype.useGlobalDeflation = r.flag(kUseGlobalDeflation);
    prototype.showIndicators = r.flag(kShowIndicators);
    prototype.x = r.i16(kX);
    prototype.y = r.i16(kY);
    prototype.ghost = false;  // ghosts end when the file is closed
    Construct* c = doc.addConstruct(&prototype, kKeepLabel | kKeepPosition | kKeepOwnDeflation |
                                                    kKeepUseGlobalDeflation | kKeepShowIndicators);
    if (c == nullptr)
        return kOutOfMemory;
    c->valueFlags[kConstructRSquared] = readFlag(r.flag(kRSquaredFlag));
    c->values[kConstructRSquared] = r.f64(kRSquared);

    for (int i = 0; i < indicators; ++i)
        if (int status = readIndicator(doc, c, stream, bytes); status != kOk)
            return status;
    for (int i = 0; i < links; ++i) {
        using namespace link_record;
        if (!readExactly(stream, bytes, kLinkRecordSize))
            return kFailed;
        const RecordView l(bytes);
        ConstructLink link;
        link.target = l.i16(kTarget);
        if (link.target < 0 || link.target >= constructCount)
            return kFailed;
        link.valueFlag = readFlag(l.flag(kValueFlag));
        link.pathCoefficient = l.f64(kPathCoefficient);
        // The target may come later in the file, so the link is stored by index here.
        if (c->links.append(&link) == nullptr)
            return kOutOfMemory;
    }
    return kOk;
}

int readTextItem(Document& doc, const RecordView& r)
{
    using namespace text_record;
    TextItem prototype;
    prototype.text = r.text(kText, kTextSize);
    prototype.x = r.i16(kX);
    prototype.y = r.i16(kY);
    return doc.addTextItem(&prototype, kKeepPosition | kKeepText) != nullptr ? kOk
                                                                             : kOutOfMemory;
}

int readRecords(Document& doc, const Counts& counts, FileStream& stream)
{
    std::string bytes;
    for (int i = 0; i < counts.names; ++i) {
        if (!readExactly(stream, bytes, kNameRecordSize))
            return kFailed;
        if (int status = readName(doc, RecordView(bytes)); status != kOk)
            return status;
    }
    for (int i = 0; i < counts.constructs; ++i)
        if (int status = readConstruct(doc, counts.constructs, stream, bytes); status != kOk)
            return status;
    for (int i = 0; i < counts.texts; ++i) {
        if (!readExactly(stream, bytes, kTextRecordSize))
            return kFailed;
        if (int status = readTextItem(doc, RecordView(bytes)); status != kOk)
            return status;
    }
    for (int i = 0; i < counts.unattached; ++i)
        if (int status = readIndicator(doc, nullptr, stream, bytes); status != kOk)
            return status;
    return kOk;
}

int readGraph(Document& doc, FileStream& stream)
{
    std::string signature;
    if (!readExactly(stream, signature, kSignatureSize))
        return kFailed;
    const bool legacy = signature.starts_with(kLegacyLetters);
    if (!legacy && !signature.starts_with("PGN"))
        return kFailed;
    // A legacy settings block follows the three letters at once.
    const std::size_t blockStart = legacy ? kLegacyLetters.size() : kSignatureSize;

    std::string bytes;
    if (stream.seek(static_cast<std::int64_t>(blockStart), SeekOrigin::Start) != sio::kOk ||
        !readExactly(stream, bytes, kBlockHeadSize))
        return kFailed;
    const std::size_t blockLength = RecordView(bytes).u16(block::kLength);
    if (blockLength < kMinBlockLength || blockLength > kMaxBlockLength)
        return kFailed;
    if (stream.seek(static_cast<std::int64_t>(blockStart), SeekOrigin::Start) != sio::kOk ||
        !readExactly(stream, bytes, blockLength))
        return kFailed;
    const RecordView settings(bytes);

    if (legacy) {
        switch (legacyKind(settings.f64(block::kLegacyVersion))) {
        case LegacyKind::Current:
            break;
        case LegacyKind::OldLayout:
            // The field maps of these layouts are not known, so they cannot be converted.
            return kFailed;
        case LegacyKind::Unknown:
            return kNewerFormat;
        }
    } else if (signatureVersion(signature) != kCurrentVersion) {
        return kNewerFormat;
    }
    // The block must hold every field before any of it is applied.
    if (blockLength < kSettingsBlockSize)
        return kFailed;
    const Counts counts{settings.i16(block::kNameCount), settings.i16(block::kConstructCount),
                        settings.i16(block::kTextCount), settings.i16(block::kUnattachedCount)};
    if (counts.names < 0 || counts.constructs < 0 || counts.texts < 0 || counts.unattached < 0)
        return kFailed;
    applySettingsBlock(doc, settings);
    return readRecords(doc, counts, stream);
}

}  // namespace

std::string encodeGraphFile(const Document& document)
{
    std::string out(kSignature);
    out += settingsBlock(document);
    for (const IndicatorName& name : document.names())
        out += nameRecord(name);
    for (const Construct& c : document.constructs()) {
        out += constructRecord(c);
        for (const Indicator& indicator : c.indicators)
            out += indicatorRecord(indicator);
        for (const ConstructLink& link : c.links)
            out += linkRecord(link);
    }
    for (const TextItem& t : document.textItems())
        out += textRecord(t);
    for (const Indicator& indicator : document.unattachedIndicators())
        out += indicatorRecord(indicator);
    return out;
}

int writeGraphStream(const Document& document, FileStream& stream)
{
    try {
        const std::string bytes = encodeGraphFile(document);
        if (stream.writeBlock(bytes.data(), bytes.size()) != bytes.size())
            return kFailed;
        return stream.flush() == sio::kOk ? kOk : kFailed;
    } catch (const std::bad_alloc&) {
        return kFailed;
    }
}

std::vector<std::string> linkedNamesTooLong(const Document& document)
{
    const std::pair<const char*, std::size_t> names[] = {
        {"raw data file", document.files.rawData.str().size()},
        {"deck file", document.files.deck.str().size()},
        {"jackknife deck file", document.files.jackknifeDeck.str().size()},
        {"bootstrap deck file", document.files.bootstrapDeck.str().size()},
        {"results file", document.files.results.str().size()}};
    std::vector<std::string> tooLong;
    for (const auto& [what, size] : names)
        if (size > kLinkedNameCapacity)
            tooLong.emplace_back(what);
    return tooLong;
}

int writeGraphFile(const Document& document, std::string_view path)
{
    try {
        return replaceFile(std::string(path), encodeGraphFile(document)) ? kOk : kFailed;
    } catch (const std::bad_alloc&) {
        return kFailed;
    }
}

int readGraphStream(Document& document, FileStream& stream)
{
    int status = kOk;
    {
        EditGroup group(document);
        try {
            status = readGraph(document, stream);
        } catch (const std::bad_alloc&) {
            status = kOutOfMemory;
        }
    }
    // A document just read is the file it came from: nothing to undo, nothing unsaved.
    document.resetHistory();
    return status;
}

int readGraphFile(Document& document, std::string_view path)
{
    FileStream::Opened opened = FileStream::open(path, OpenMode::Read);
    if (opened.stream == nullptr)
        return kFailed;
    document.graphPath = opened.stream->fullPath();
    const int status = readGraphStream(document, *opened.stream);
    sio::close(std::move(opened.stream));
    return status;
}

}  // namespace kestrova
