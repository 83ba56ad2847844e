#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "model/document.h"
#include "model/graph_file.h"
#include "support/file_stream.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Graph file bytes placed by hand at the offsets of the file layout, independently of the
// writer.
class FixtureBytes {
public:
    FixtureBytes& raw(std::string_view bytes)
    {
        out_ += bytes;
        return *this;
    }
    // Starts a record of SIZE zero bytes; the offsets below count from its start.
    FixtureBytes& record(std::size_t size)
    {
        start_ = out_.size();
        out_.append(size, '\0');
        return *this;
    }
    FixtureBytes& i16(std::size_t offset, int value)
    {
        return put(offset, static_cast<std::uint16_t>(value), 2);
    }
    FixtureBytes& i32(std::size_t offset, std::uint32_t value) { return put(offset, value, 4); }
    FixtureBytes& f64(std::size_t offset, double value)
    {
        return put(offset, std::bit_cast<std::uint64_t>(value), 8);
    }
    FixtureBytes& text(std::size_t offset, std::string_view value)
    {
        out_.replace(start_ + offset, value.size(), value);
        return *this;
    }
    const std::string& str() const { return out_; }

private:
    FixtureBytes& put(std::size_t offset, std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out_[start_ + offset + static_cast<std::size_t>(i)] =
                static_cast<char>((value >> (8 * i)) & 0xFF);
        return *this;
    }

    std::string out_;
    std::size_t start_ = 0;
};

// Where the records of the golden file begin.
constexpr std::size_t kBlockStart = 6;
constexpr std::size_t kNamesStart = kBlockStart + 3802;
constexpr std::size_t kConstruct0 = kNamesStart + 2 * 43;
constexpr std::size_t kConstruct0Indicator = kConstruct0 + 285;
constexpr std::size_t kConstruct0Link = kConstruct0Indicator + 28;
constexpr std::size_t kConstruct1 = kConstruct0Link + 16;

// A small graph file: two names, construct "Image" with one indicator and a link to
// construct "Loyalty" with one indicator, a text item and an unattached indicator.
std::string goldenFile()
{
    FixtureBytes f;
    f.raw("PGN 1 ");
    f.record(3802).i16(0, 3802).i16(10, 3).i16(12, 4).i16(14, 3).i16(16, 6).i16(18, 4);
    f.i16(20, 2).i16(22, 250).i16(24, 6).i16(26, 3).i16(28, 1).i16(30, 7).i16(32, 55);
    f.i16(34, 77).i16(36, 1).text(38, "<").f64(39, 2.5).i16(47, 0).text(49, "*").i16(50, 1);
    f.f64(52, -99.0).i16(60, 10).i16(62, 3).i16(64, 2).i16(66, 1).i16(70, 1);
    f.i32(72, 2).i32(76, 50).i32(80, 250).i32(84, 0x4A).i16(88, 112).i16(90, 1);
    f.i32(92, 0xDEADBEEF).i16(96, 5).i16(98, 2).i16(100, 2).i16(102, 1).i16(104, 1);
    f.i16(106, -15).i16(108, 30).i16(110, 150).text(112, "KSTW.EXE").text(369, "-l");
    f.text(402, "Ada Lovelace").text(483, "Golden").text(516, "A model\r\nof two blocks");
    f.text(2517, "/data/golden.raw").text(2774, "/data/golden.pls");
    f.text(3031, "/data/golden_jk.pls").text(3288, "/data/golden_bs.pls");
    f.text(3545, "/data/golden.lst");
    f.record(43).text(0, "x1").i16(33, 1).f64(35, 0.0);
    f.record(43).text(0, "x2").i16(33, 0).f64(35, -9.0);
    f.record(285).text(0, "Image").i16(257, 0).i16(259, 2).i16(261, 0).i16(263, 1);
    f.i16(265, 100).i16(267, -50).i16(269, 1).i16(271, 1).i16(273, 0).i16(275, 0);
    f.record(28).i16(4, 0).i16(6, 1).f64(8, 0.75).f64(16, 0.5).i16(24, 40).i16(26, 60);
    f.record(16).i16(4, 1).i16(6, 1).f64(8, 0.625);
    f.record(285).text(0, "Loyalty").i16(257, 1).i16(259, 1).i16(261, 1).i16(263, 0);
    f.i16(265, 300).i16(267, 400).i16(269, 1).i16(271, 0).i16(275, 1).f64(277, 0.36);
    f.record(28).i16(4, 1).i16(6, 0).f64(8, 0.1).f64(16, 0.2).i16(24, 310).i16(26, 420);
    f.record(509).text(4, "Note").i16(505, 12).i16(507, -3);
    f.record(28).i16(4, 1).i16(24, 7).i16(26, 8);
    return f.str();
}

int readBytes(Document& doc, std::string bytes)
{
    FileStream::Opened opened = FileStream::openMemory(std::move(bytes));
    return readGraphStream(doc, *opened.stream);
}

void putI16(std::string& bytes, std::size_t offset, int value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

constexpr std::uint8_t kShown = kValuePresent | kValueDisplayed;

TEST(GraphFile, ReadsTheGoldenFile)
{
    Document doc;
    ASSERT_EQ(readBytes(doc, goldenFile()), kOk);

    RunSettings expected;
    expected.dimensions = 3;
    expected.blindfoldOutput = 4;
    expected.outputCycle = 3;
    expected.outputModelSpec = 6;
    expected.outputResults = 4;
    expected.innerWeighting = 2;
    expected.maxIterations = 250;
    expected.accuracy = 6;
    expected.metric = 3;
    expected.blindfoldBlock = 1;
    expected.blindfoldDistance = 7;
    expected.separateData = 1;
    expected.acceptanceOperator = '<';
    expected.acceptanceValue = 2.5;
    expected.acceptanceType = 0;
    expected.pathMatrixFlag = '*';
    expected.useNullValues = 1;
    expected.nullValue = -99.0;
    expected.outputFieldWidth = 10;
    expected.decimalPrecision = 3;
    expected.deflation = 2;
    expected.appendToPlsDeck = 1;
    expected.jackknifeNumber = 2;
    expected.bootstrapCases = 50;
    expected.bootstrapDecks = 250;
    expected.resamplingFlags = kPreprocessInd | kPreprocessReport | kOutputRawData;
    expected.randomFunction = 112;
    expected.freezeRandomSeed = 1;
    expected.randomSeed = 0xDEADBEEF;
    EXPECT_EQ(doc.settings, expected);

    EXPECT_EQ(doc.rawShape().variables, 5);
    EXPECT_EQ(doc.scrollX, -15);
    EXPECT_EQ(doc.scrollY, 30);
    EXPECT_EQ(doc.zoomPercent, 150);
    EXPECT_EQ(doc.ownerLine, "Ada Lovelace");
    EXPECT_EQ(doc.title, "Golden");
    EXPECT_EQ(doc.description, "A model\r\nof two blocks");
    EXPECT_EQ(doc.files.rawData, "/data/golden.raw");
    EXPECT_EQ(doc.files.deck, "/data/golden.pls");
    EXPECT_EQ(doc.files.jackknifeDeck, "/data/golden_jk.pls");
    EXPECT_EQ(doc.files.bootstrapDeck, "/data/golden_bs.pls");
    EXPECT_EQ(doc.files.results, "/data/golden.lst");

    ASSERT_EQ(doc.nameCount(), 2);
    EXPECT_EQ(doc.nameAt(0)->name, "x1");
    EXPECT_TRUE(doc.nameAt(0)->useGlobalMissingValue);
    EXPECT_EQ(doc.nameAt(1)->name, "x2");
    EXPECT_FALSE(doc.nameAt(1)->useGlobalMissingValue);
    EXPECT_EQ(doc.nameAt(1)->missingValue, -9.0);

    ASSERT_EQ(doc.constructCount(), 2);
    const Construct& image = *doc.constructAt(0);
    EXPECT_EQ(image.label, "Image");
    EXPECT_FALSE(image.indicatorsInward);
    EXPECT_EQ(image.ownDeflation, 2);
    EXPECT_FALSE(image.useGlobalDeflation);
    EXPECT_TRUE(image.showIndicators);
    EXPECT_EQ(image.x, 100);
    EXPECT_EQ(image.y, -50);
    EXPECT_EQ(image.valueFlags[kConstructRSquared], kValuePresent);
    ASSERT_EQ(image.indicatorCount(), 1);
    const Indicator& x1 = *image.indicators.begin();
    EXPECT_EQ(x1.nameIndex, 0);
    EXPECT_EQ(x1.values[kIndicatorWeight], 0.75);
    EXPECT_EQ(x1.values[kIndicatorLoading], 0.5);
    EXPECT_EQ(x1.valueFlags[kIndicatorWeight], kShown);
    EXPECT_EQ(x1.valueFlags[kIndicatorLoading], kShown);
    EXPECT_EQ(x1.valueFlags[kIndicatorLocation], 0);
    EXPECT_EQ(x1.x, 40);
    EXPECT_EQ(x1.y, 60);
    ASSERT_EQ(image.linkCount(), 1);
    EXPECT_EQ(image.links.begin()->target, 1);
    EXPECT_EQ(image.links.begin()->valueFlag, kShown);
    EXPECT_EQ(image.links.begin()->pathCoefficient, 0.625);

    const Construct& loyalty = *doc.constructAt(1);
    EXPECT_EQ(loyalty.label, "Loyalty");
    EXPECT_TRUE(loyalty.indicatorsInward);
    EXPECT_FALSE(loyalty.showIndicators);
    EXPECT_EQ(loyalty.values[kConstructRSquared], 0.36);
    EXPECT_EQ(loyalty.valueFlags[kConstructRSquared], kShown);
    ASSERT_EQ(loyalty.indicatorCount(), 1);
    EXPECT_EQ(loyalty.indicators.begin()->valueFlags[kIndicatorWeight], kValuePresent);

    ASSERT_EQ(doc.textCount(), 1);
    EXPECT_EQ(doc.textItems().begin()->text, "Note");
    EXPECT_EQ(doc.textItems().begin()->y, -3);
    ASSERT_EQ(doc.unattachedCount(), 1);
    EXPECT_EQ(doc.unattachedIndicators().begin()->nameIndex, 1);
    EXPECT_EQ(doc.unattachedIndicators().begin()->x, 7);
}

TEST(GraphFile, WritesTheGoldenFileByteForByte)
{
    Document doc;
    ASSERT_EQ(readBytes(doc, goldenFile()), kOk);
    EXPECT_TRUE(encodeGraphFile(doc) == goldenFile());
}

// A document with two constructs, one link, three indicators, a text item, an unattached
// indicator, settings other than the defaults, file names and result values.
void buildStoredModel(Document& doc)
{
    RunSettings& s = doc.settings;
    s.dimensions = 2;
    s.innerWeighting = 3;
    s.maxIterations = 300;
    s.metric = 4;
    s.blindfoldBlock = -1;
    s.blindfoldConstruct = 1;  // not stored
    s.acceptanceOperator = '>';
    s.acceptanceValue = 1.25;
    s.acceptanceType = kAcceptByMissingCount;
    s.nullValue = -1.5;
    s.useNullValues = 1;
    s.bootstrapDecks = 500;
    s.randomSeed = 4000000000u;
    s.resamplingFlags = kPreprocessNormal | kSignCorrection | kOutputRawData;
    doc.ownerLine = "Owner of the model";
    doc.title = "Round trip";
    doc.description = "Two blocks\r\nand a link";
    doc.files.rawData = "/tmp/model.raw";
    doc.files.deck = "/tmp/model.pls";
    doc.files.jackknifeDeck = "/tmp/jk.pls";
    doc.files.bootstrapDeck = "/tmp/bs.pls";
    doc.files.results = "/tmp/model.lst";
    doc.files.log = "/tmp/model.log";  // not stored
    doc.scrollX = 12;
    doc.scrollY = -7;
    doc.zoomPercent = 75;
    doc.setRawShape({9, 0});

    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    a->label = "Satisfaction\r\nof customers";
    a->x = 120;
    a->y = -30;
    a->ghost = true;  // ghosts end on reading
    a->values = {1, 2, 0.49, 4, 5, 6};
    a->valueFlags[kConstructRSquared] = kShown;
    a->valueFlags[kConstructMean] = kShown;  // not stored
    b->indicatorsInward = true;
    b->ownDeflation = 3;
    b->useGlobalDeflation = false;
    b->showIndicators = false;
    b->values[kConstructRSquared] = 0.25;
    b->valueFlags[kConstructRSquared] = kValuePresent;
    ConstructLink* link = doc.addLink(*a, *b);
    link->pathCoefficient = -0.375;
    link->valueFlag = kShown;

    const char* names[] = {"sat1", "sat2", "loyal1"};
    Construct* owners[] = {a, a, b};
    for (int i = 0; i < 3; ++i) {
        Indicator prototype;
        prototype.nameIndex = doc.findOrAddName(names[i]);
        prototype.x = 10 * i;
        prototype.y = 20 * i + 1;
        Indicator* indicator = doc.addIndicator(owners[i], &prototype, kKeepName | kKeepPosition);
        indicator->values = {0.1 * i, 0.2 * i, 7, 7, 7, 7};
        indicator->valueFlags = {kShown, static_cast<std::uint8_t>(i == 2 ? 0 : kShown)};
    }
    doc.nameAt(1)->useGlobalMissingValue = false;
    doc.nameAt(1)->missingValue = 99.5;
    doc.nameAt(1)->found = true;  // not stored
    doc.nameAt(1)->rawColumn = 4;  // not stored

    TextItem text;
    text.text = "A note\r\non two lines";
    text.x = -5;
    text.y = 600;
    doc.addTextItem(&text, kKeepPosition | kKeepText);
    Indicator orphan;
    orphan.nameIndex = doc.findOrAddName("spare");
    orphan.x = 30000;
    orphan.y = -30000;
    doc.addIndicator(nullptr, &orphan, kKeepName | kKeepPosition);
}

void expectSameIndicator(const Indicator& read, const Indicator& written)
{
    EXPECT_EQ(read.nameIndex, written.nameIndex);
    EXPECT_EQ(read.x, written.x);
    EXPECT_EQ(read.y, written.y);
    for (int v : {kIndicatorWeight, kIndicatorLoading}) {
        EXPECT_EQ(read.values[v], written.values[v]);
        const bool shown = valueShown(written.valueFlags[kIndicatorWeight]) &&
                           valueShown(written.valueFlags[kIndicatorLoading]);
        EXPECT_EQ(read.valueFlags[v], shown ? kShown : kValuePresent);
    }
    for (int v : {kIndicatorLocation, kIndicatorResidualVariance, kIndicatorCommunality,
                  kIndicatorRedundancy}) {
        EXPECT_EQ(read.values[v], 0.0);
        EXPECT_EQ(read.valueFlags[v], 0);
    }
}

TEST(GraphFile, SavedDocumentReadsBackFieldByField)
{
    TempDir dir;
    const std::string path = (dir / "model.gph").string();
    Document written;
    buildStoredModel(written);
    ASSERT_EQ(writeGraphFile(written, path), kOk);

    Document read;
    ASSERT_EQ(readGraphFile(read, path), kOk);
    EXPECT_EQ(read.graphPath, std::filesystem::absolute(path).string());

    RunSettings expected = written.settings;
    expected.blindfoldConstruct = 0;
    expected.resamplingFlags &= ~kSignCorrection;
    EXPECT_EQ(read.settings, expected);
    EXPECT_EQ(read.ownerLine, written.ownerLine);
    EXPECT_EQ(read.title, written.title);
    EXPECT_EQ(read.description, written.description);
    EXPECT_EQ(read.files.rawData, written.files.rawData);
    EXPECT_EQ(read.files.deck, written.files.deck);
    EXPECT_EQ(read.files.jackknifeDeck, written.files.jackknifeDeck);
    EXPECT_EQ(read.files.bootstrapDeck, written.files.bootstrapDeck);
    EXPECT_EQ(read.files.results, written.files.results);
    EXPECT_TRUE(read.files.log.empty());
    EXPECT_EQ(read.scrollX, 12);
    EXPECT_EQ(read.scrollY, -7);
    EXPECT_EQ(read.zoomPercent, 75);
    EXPECT_EQ(read.rawShape().variables, 9);

    ASSERT_EQ(read.nameCount(), written.nameCount());
    for (int i = 0; i < written.nameCount(); ++i) {
        EXPECT_EQ(read.nameAt(i)->name, written.nameAt(i)->name);
        EXPECT_EQ(read.nameAt(i)->useGlobalMissingValue, written.nameAt(i)->useGlobalMissingValue);
        EXPECT_EQ(read.nameAt(i)->missingValue, written.nameAt(i)->missingValue);
        EXPECT_FALSE(read.nameAt(i)->found);
        EXPECT_EQ(read.nameAt(i)->rawColumn, 0);
    }

    ASSERT_EQ(read.constructCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Construct& r = *read.constructAt(i);
        const Construct& w = *written.constructAt(i);
        EXPECT_EQ(r.label, w.label);
        EXPECT_EQ(r.x, w.x);
        EXPECT_EQ(r.y, w.y);
        EXPECT_FALSE(r.ghost);
        EXPECT_EQ(r.indicatorsInward, w.indicatorsInward);
        EXPECT_EQ(r.ownDeflation, w.ownDeflation);
        EXPECT_EQ(r.useGlobalDeflation, w.useGlobalDeflation);
        EXPECT_EQ(r.showIndicators, w.showIndicators);
        EXPECT_EQ(r.values[kConstructRSquared], w.values[kConstructRSquared]);
        EXPECT_EQ(r.valueFlags[kConstructRSquared],
                  valueShown(w.valueFlags[kConstructRSquared]) ? kShown : kValuePresent);
        EXPECT_EQ(r.values[kConstructMean], 0.0);
        EXPECT_EQ(r.valueFlags[kConstructMean], 0);
        ASSERT_EQ(r.indicatorCount(), w.indicatorCount());
        auto ri = r.indicators.begin();
        for (const Indicator& wi : w.indicators)
            expectSameIndicator(*ri++, wi);
        ASSERT_EQ(r.linkCount(), w.linkCount());
        auto rl = r.links.begin();
        for (const ConstructLink& wl : w.links) {
            EXPECT_EQ(rl->target, wl.target);
            EXPECT_EQ(rl->pathCoefficient, wl.pathCoefficient);
            EXPECT_EQ(rl->valueFlag, kShown);
            ++rl;
        }
    }
    ASSERT_EQ(read.textCount(), 1);
    EXPECT_EQ(read.textItems().begin()->text, "A note\r\non two lines");
    EXPECT_EQ(read.textItems().begin()->x, -5);
    EXPECT_EQ(read.textItems().begin()->y, 600);
    ASSERT_EQ(read.unattachedCount(), 1);
    expectSameIndicator(*read.unattachedIndicators().begin(),
                        *written.unattachedIndicators().begin());

    // Writing what was read gives the same bytes, but for the ghost flag, which reading
    // clears.
    written.constructAt(0)->ghost = false;
    EXPECT_TRUE(encodeGraphFile(read) == encodeGraphFile(written));
}

TEST(GraphFile, CutsTextsToTheirFieldsAndKeepsTheLow16BitsOfCoordinates)
{
    Document written;
    written.ownerLine = std::string(80, 'o');
    written.files.rawData = std::string(300, 'r');
    Construct* c = written.addConstruct();
    c->label = std::string(256, 'L');
    c->x = 70000;
    written.findOrAddName(std::string(40, 'n'));
    Document read;
    ASSERT_EQ(readBytes(read, encodeGraphFile(written)), kOk);
    EXPECT_EQ(read.ownerLine, std::string(80, 'o'));
    EXPECT_EQ(read.files.rawData, std::string(256, 'r'));
    EXPECT_EQ(read.constructAt(0)->label, std::string(256, 'L'));
    EXPECT_EQ(read.constructAt(0)->x, 70000 - 65536);
    EXPECT_EQ(read.nameAt(0)->name, std::string(32, 'n'));
}

struct BadFile {
    const char* what;
    std::function<void(std::string&)> damage;
    int status;
    bool settingsApplied;
};

class GraphFileDamage : public ::testing::TestWithParam<BadFile> {};

TEST_P(GraphFileDamage, GivesItsCode)
{
    std::string bytes = goldenFile();
    GetParam().damage(bytes);
    Document doc;
    EXPECT_EQ(readBytes(doc, bytes), GetParam().status);
    if (!GetParam().settingsApplied) {
        EXPECT_EQ(doc.settings, RunSettings{});
        EXPECT_EQ(doc.nameCount(), 0);
        EXPECT_EQ(doc.constructCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    GraphFile, GraphFileDamage,
    ::testing::Values(
        BadFile{"version 2", [](std::string& b) { b[4] = '2'; }, kNewerFormat, false},
        BadFile{"version 12", [](std::string& b) { b[3] = '1'; b[4] = '2'; }, kNewerFormat,
                false},
        BadFile{"no version number", [](std::string& b) { b[4] = 'x'; }, kNewerFormat, false},
        BadFile{"unknown signature", [](std::string& b) { b[0] = 'Q'; }, kFailed, false},
        BadFile{"block length 500", [](std::string& b) { putI16(b, kBlockStart, 500); },
                kFailed, false},
        BadFile{"block length 10001", [](std::string& b) { putI16(b, kBlockStart, 10001); },
                kFailed, false},
        BadFile{"block length 1000, short of the fields",
                [](std::string& b) { putI16(b, kBlockStart, 1000); }, kFailed, false},
        BadFile{"block longer than the file",
                [](std::string& b) { putI16(b, kBlockStart, 9000); }, kFailed, false},
        BadFile{"negative name count",
                [](std::string& b) { putI16(b, kBlockStart + 98, -1); }, kFailed, false},
        BadFile{"negative construct count",
                [](std::string& b) { putI16(b, kBlockStart + 100, -2); }, kFailed, false},
        BadFile{"more names than the file holds",
                [](std::string& b) { putI16(b, kBlockStart + 98, 30000); }, kFailed, true},
        BadFile{"negative indicator count",
                [](std::string& b) { putI16(b, kConstruct0 + 269, -1); }, kFailed, true},
        BadFile{"negative link count",
                [](std::string& b) { putI16(b, kConstruct0 + 271, -1); }, kFailed, true},
        BadFile{"name index outside the name table",
                [](std::string& b) { putI16(b, kConstruct0Indicator + 4, 2); }, kFailed, true},
        BadFile{"negative name index",
                [](std::string& b) { putI16(b, kConstruct0Indicator + 4, -1); }, kFailed,
                true},
        BadFile{"link to a construct the file does not hold",
                [](std::string& b) { putI16(b, kConstruct0Link + 4, 2); }, kFailed, true},
        BadFile{"unattached indicator without a name",
                [](std::string& b) { putI16(b, b.size() - 28 + 4, 5); }, kFailed, true}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST(GraphFile, EveryTruncationIsCorruptAndKeepsWhatWasRead)
{
    const std::string bytes = goldenFile();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        Document doc;
        ASSERT_EQ(readBytes(doc, bytes.substr(0, size)), kFailed) << "cut at " << size;
    }
    // Cut inside the link record of the first construct: the names, that construct and its
    // indicator stay.
    Document doc;
    EXPECT_EQ(readBytes(doc, bytes.substr(0, kConstruct0Link + 8)), kFailed);
    EXPECT_EQ(doc.settings.dimensions, 3);
    EXPECT_EQ(doc.nameCount(), 2);
    ASSERT_EQ(doc.constructCount(), 1);
    EXPECT_EQ(doc.constructAt(0)->indicatorCount(), 1);
    EXPECT_EQ(doc.constructAt(0)->linkCount(), 0);
    EXPECT_EQ(readBytes(doc, bytes.substr(0, kConstruct1)), kFailed);
}

// The golden file as a legacy file of VERSION: "PLS", then the same block (holding the
// version in its bytes 2-9) and records.
std::string legacyFile(double version)
{
    std::string bytes = "PLS" + goldenFile().substr(kBlockStart);
    const auto bits = std::bit_cast<std::uint64_t>(version);
    for (int i = 0; i < 8; ++i)
        bytes[3 + 2 + static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

struct LegacyVersion {
    double version;
    int status;
};

class GraphFileLegacy : public ::testing::TestWithParam<LegacyVersion> {};

TEST_P(GraphFileLegacy, ReadsLaterVersionsAndRefusesOthers)
{
    Document doc;
    EXPECT_EQ(readBytes(doc, legacyFile(GetParam().version)), GetParam().status);
    EXPECT_EQ(doc.constructCount(), GetParam().status == kOk ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    GraphFile, GraphFileLegacy,
    ::testing::Values(LegacyVersion{3.0, kOk}, LegacyVersion{4.1201, kOk},
                      LegacyVersion{2.92, kOk}, LegacyVersion{2.95, kOk},
                      LegacyVersion{2.9103, kOk}, LegacyVersion{2.910301, kOk},
                      LegacyVersion{2.9102, kFailed}, LegacyVersion{2.91, kFailed},
                      LegacyVersion{2.90, kFailed}, LegacyVersion{2.80, kFailed},
                      LegacyVersion{2.70, kFailed}, LegacyVersion{2.60, kFailed},
                      LegacyVersion{2.50, kNewerFormat}, LegacyVersion{2.61, kNewerFormat},
                      LegacyVersion{1.0, kNewerFormat}, LegacyVersion{1.5, kNewerFormat},
                      LegacyVersion{-3.0, kNewerFormat}),
    [](const ::testing::TestParamInfo<LegacyVersion>& info) {
        std::string name = "v" + std::to_string(info.index) + "_";
        for (char c : std::to_string(info.param.version))
            name += std::isdigit(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(GraphFile, LegacyBlockLengthIsChecked)
{
    std::string bytes = legacyFile(3.0);
    putI16(bytes, 3, 999);
    Document doc;
    EXPECT_EQ(readBytes(doc, bytes), kFailed);
}

TEST(GraphFile, MissingFileCannotBeRead)
{
    TempDir dir;
    Document doc;
    EXPECT_EQ(readGraphFile(doc, (dir / "absent.gph").string()), kFailed);
}

TEST(GraphFile, ShortWriteFails)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    FileStream::Opened opened = FileStream::open("/dev/full", OpenMode::Write);
    ASSERT_NE(opened.stream, nullptr);
    Document doc;
    buildStoredModel(doc);
    EXPECT_EQ(writeGraphStream(doc, *opened.stream), kFailed);
}

std::vector<std::string> entries(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GraphFile, SavingReplacesTheFileAndKeepsItsPermissions)
{
    TempDir dir;
    const std::filesystem::path path = dir / "model.gph";
    writeFile(path, "old contents");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    Document doc;
    buildStoredModel(doc);
    ASSERT_EQ(writeGraphFile(doc, path.string()), kOk);
    EXPECT_EQ(readFile(path), encodeGraphFile(doc));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"model.gph"});
}

TEST(GraphFile, SavesUnderTheLongestFileName)
{
    TempDir dir;
    const std::filesystem::path path = dir / (std::string(251, 'm') + ".gph");
    Document doc;
    ASSERT_EQ(writeGraphFile(doc, path.string()), kOk);
    EXPECT_EQ(readFile(path), encodeGraphFile(doc));
}

TEST(GraphFile, SavingThroughASymbolicLinkReplacesTheFileItNames)
{
    TempDir dir;
    writeFile(dir / "real.gph", "old");
    std::filesystem::create_symlink(dir / "real.gph", dir / "link.gph");
    Document doc;
    ASSERT_EQ(writeGraphFile(doc, (dir / "link.gph").string()), kOk);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.gph"));
    EXPECT_EQ(readFile(dir / "real.gph"), encodeGraphFile(doc));
}

TEST(GraphFile, FailedSaveLeavesNoTemporaryFile)
{
    TempDir dir;
    Document doc;
    // The target is a directory holding a file: the new file cannot replace it.
    std::filesystem::create_directory(dir / "model.gph");
    writeFile(dir / "model.gph" / "keep", "kept");
    EXPECT_EQ(writeGraphFile(doc, (dir / "model.gph").string()), kFailed);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"model.gph"});
    EXPECT_EQ(readFile(dir / "model.gph" / "keep"), "kept");
    // A directory that does not exist.
    EXPECT_EQ(writeGraphFile(doc, (dir / "none" / "model.gph").string()), kFailed);
    EXPECT_EQ(writeGraphFile(doc, ""), kFailed);
}

// The process id of a process that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(GraphFile, SaveRemovesTheTemporaryFileOfAnInterruptedSave)
{
    TempDir dir;
    const std::string dead = std::to_string(endedProcess());
    writeFile(dir / (".model.gph." + dead + "-0"), "half a graph");
    // Another process saving the same file now keeps its temporary file, and so do other
    // files' temporary files.
    const std::string live = ".model.gph." + std::to_string(::getppid()) + "-0";
    writeFile(dir / live, "being saved");
    writeFile(dir / (".other.gph." + dead + "-0"), "another file's");
    Document doc;
    ASSERT_EQ(writeGraphFile(doc, (dir / "model.gph").string()), kOk);
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{live, ".other.gph." + dead + "-0", "model.gph"}));
}

}  // namespace
}  // namespace kestrova
