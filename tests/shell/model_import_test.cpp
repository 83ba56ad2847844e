#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "deck/file_naming.h"
#include "model/document.h"
#include "model/graph_file.h"
#include "shell/command_layer.h"
#include "shell/document_commands.h"
#include "support/profile.h"
#include "doubles/recording_host.h"
#include "../common/test_paths.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const fs::path kExample = kestrova::testing::sourceDirectory() / "examples" / "ecsi";

constexpr std::string_view kEcsiText =
    "# The ECSI model of the bundled example\n"
    "Image =~ IMAG1 + IMAG2 + IMAG3 + IMAG4 + IMAG5\n"
    "Expectation =~ CUEX1 + CUEX2 + CUEX3\n"
    "Quality =~ PERQ1 + PERQ2 + PERQ3 + PERQ4 +\n"
    "           PERQ5 + PERQ6 + PERQ7\n"
    "Value =~ PERV1 + PERV2\n"
    "Satisfaction =~ CUSA1 + CUSA2 + CUSA3\n"
    "Complaints =~ CUSCO\n"
    "Loyalty =~ CUSL1 + CUSL2 + CUSL3\n"
    "Expectation ~ Image\n"
    "Quality ~ Expectation\n"
    "Value ~ Expectation + Quality\n"
    "Satisfaction ~ Image + Expectation + Quality + Value\n"
    "Complaints ~ Satisfaction\n"
    "Loyalty ~ Image + Satisfaction + Complaints\n";

// The raw data file TEXT as CSV: an id column first, fields separated by SEPARATOR, CR LF
// line ends, the names quoted.
std::string csvOf(const std::string& raw, char separator)
{
    std::istringstream in(raw);
    std::string out;
    std::string line;
    for (int row = 0; std::getline(in, line); ++row) {
        if (line.empty())
            continue;
        std::istringstream words(line);
        out += row == 0 ? "\"id\"" : std::to_string(row);
        for (std::string word; words >> word;)
            out += separator + (row == 0 ? '"' + word + '"' : word);
        out += "\r\n";
    }
    return out;
}

// The part of a listing that the estimates decide: from the first dimension on, without
// the timing lines.
std::string estimatesOf(const std::string& listing)
{
    const std::size_t start = listing.find("0Dimension No.");
    std::istringstream in(listing.substr(start == std::string::npos ? listing.size() : start));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("0CPU-Time") && !line.starts_with(" Total ="))
            out += line + '\n';
    return out;
}

// One front end's commands with a recording host.
struct Commands {
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands{host, profile};
    CommandLayer layer{commands, host};
    Commands() { commands.attach(layer); }

    std::string messages() const
    {
        std::string out;
        for (const auto& box : host.boxes)
            out += box.caption + ": " + box.text + "\n";
        return out;
    }
};

TEST(ModelImport, EcsiFromTextAndCsvGivesTheEstimatesOfTheBundledExample)
{
    TempDir dir;
    fs::create_directories(dir / "example");
    fs::copy_file(kExample / "ecsi.gph", dir / "example" / "ecsi.gph");
    fs::copy_file(kExample / "mobi.raw", dir / "example" / "mobi.raw");
    writeFile(dir / "ecsi.txt", kEcsiText);
    writeFile(dir / "mobi.csv", csvOf(readFile(kExample / "mobi.raw"), ';'));

    Commands example;
    Command open{command::kOpenGraph, CommandOrigin::Batch, {}};
    open.arguments.graphFile = (dir / "example" / "ecsi.gph").string();
    open.arguments.rawDataFile = (dir / "example" / "mobi.raw").string();
    ASSERT_EQ(example.commands.openGraph(open), 1);
    ASSERT_EQ(example.commands.runStandard({}), kOk) << example.messages();

    Commands imported;
    ASSERT_EQ(imported.commands.importModel((dir / "ecsi.txt").string(),
                                            (dir / "mobi.csv").string(), ""),
              kOk)
        << imported.messages();
    EXPECT_TRUE(imported.layer.rawDataReady());
    ASSERT_EQ(imported.commands.runStandard({}), kOk) << imported.messages();

    const std::string expected = estimatesOf(readFile(dir / "example" / "ecsi.lst"));
    ASSERT_NE(expected.find("Path coefficients"), std::string::npos);
    EXPECT_EQ(estimatesOf(readFile(dir / "ecsi.lst")), expected);
    // And the values read back into both models agree.
    const Document& a = *example.commands.document();
    const Document& b = *imported.commands.document();
    ASSERT_EQ(a.constructCount(), b.constructCount());
    for (int c = 0; c < a.constructCount(); ++c) {
        EXPECT_EQ(a.constructAt(c)->label, b.constructAt(c)->label);
        EXPECT_DOUBLE_EQ(a.constructAt(c)->values[kConstructRSquared],
                         b.constructAt(c)->values[kConstructRSquared]);
    }
}

TEST(ModelImport, WritesTheRawDataBesideTheGraphAndLinksIt)
{
    TempDir dir;
    writeFile(dir / "m.txt", "Ability =~ a1 + a2\nResult <~ r1\nResult ~ Ability\n");
    writeFile(dir / "d.tsv",
              "r1\tnote\ta2\ta1\n1.5\tfine, thanks\t2\t3\n\tNA\t-1\t4\n2.5\tok\t7\t5\n");
    Commands front;
    const std::string graph = (dir / "out" / "model.gph").string();
    fs::create_directories(dir / "out");

    ASSERT_EQ(front.commands.importModel((dir / "m.txt").string(), (dir / "d.tsv").string(), graph),
              kOk)
        << front.messages();

    EXPECT_EQ(readFile(dir / "out" / "model.raw"), "a1 a2 r1\n3 2 1.5\n4 -1 0\n5 7 2.5\n");
    const Document& document = *front.commands.document();
    EXPECT_EQ(document.graphPath.str(), graph);
    EXPECT_EQ(document.files.rawData.str(), (dir / "out" / "model.raw").string());
    EXPECT_EQ(document.title.str(), "m");
    EXPECT_EQ(document.settings.useNullValues, 1);
    EXPECT_EQ(document.settings.nullValue, 0.0);  // the default code: no value equals it
    EXPECT_EQ(document.rawShape().cases, 3);
    EXPECT_TRUE(document.constructAt(1)->indicatorsInward);
    EXPECT_TRUE(front.layer.rawDataReady());
    EXPECT_EQ(front.messages(), "");
    EXPECT_FALSE(fs::exists(dir / "out" / "model.gph"));  // saving is the caller's choice
}

// Imports MODEL with the CSV DATA into FRONT as DIR/model.gph; false when it failed.
bool importInto(Commands& front, const TempDir& dir, const std::string& model,
                const std::string& data)
{
    writeFile(dir / "m.txt", model);
    writeFile(dir / "d.csv", data);
    return front.commands.importModel((dir / "m.txt").string(), (dir / "d.csv").string(),
                                      (dir / "model.gph").string()) == kOk;
}

TEST(ModelImport, ImportedDataReachTheDeckWithTheirOwnDecimals)
{
    // Three decimals under the default DECIMAL_PRECISION of 2: the deck keeps all three.
    TempDir dir;
    Commands front;
    ASSERT_TRUE(importInto(front, dir, "A =~ a1 + a2\nB =~ b1\nB ~ A\n",
                           "a1,a2,b1\n0.125,1.5,2.004\n0.25,1.75,3.5\n0.5,1.25,2\n"))
        << front.messages();
    ASSERT_EQ(front.commands.generateDeck({}), kOk) << front.messages();
    const std::string deck = readFile(dir / "model.pls");
    EXPECT_NE(deck.find(" 0 0    (2A4,3F12.3)"), std::string::npos);
    EXPECT_NE(deck.find("c1             0.125       1.500       2.004"), std::string::npos);
}

TEST(ModelImport, IndicatorsThatDoNotVaryAreWarnedOfAtLinkAndRun)
{
    TempDir dir;
    Commands front;
    ASSERT_TRUE(importInto(front, dir, "A =~ a1 + a2\nB =~ b1 + b2\nB ~ A\n",
                           "a1,a2,b1,b2\n1,5,2,NA\n2,5,4,\n3,5,3,NA\n"))
        << front.messages();
    const std::string warnings =
        "Indicator <a2> of construct <A> has the same value in every case; it carries nothing "
        "to estimate.\r\nIndicator <b2> of construct <B> has no value in any case (every one "
        "is missing); it carries nothing to estimate.\r\n";
    EXPECT_EQ(front.messages(), "Kestrova Warning: " + warnings + "\n");
    ASSERT_EQ(front.host.boxes.size(), 1u);
    EXPECT_EQ(front.host.boxes[0].icon, Icon::Exclamation);
    front.host.boxes.clear();
    EXPECT_EQ(front.commands.runStandard({}), kOk);
    EXPECT_EQ(front.messages(), "PLS Deck Generation Results: " + warnings + "\n");
}

TEST(ModelImport, AConstructWithoutAnIndicatorThatVariesIsRefused)
{
    TempDir dir;
    Commands front;
    ASSERT_TRUE(importInto(front, dir, "A =~ a1 + a2\nB =~ b1\nB ~ A\n",
                           "a1,a2,b1\n1,2,7\n2,1,7\n3,5,7\n"))
        << front.messages();
    EXPECT_EQ(front.messages(),
              "Kestrova Warning: Indicator <b1> of construct <B> has the same value in every "
              "case; it carries nothing to estimate.\r\nConstruct <B> has no usable indicator: "
              "each has the same value in every case or none.\r\n\n");
    front.host.boxes.clear();
    EXPECT_NE(front.commands.runStandard({}), kOk);
    ASSERT_EQ(front.host.deckErrors.size(), 1u);
    EXPECT_EQ(front.host.deckErrors[0],
              "Construct <B> has no usable indicator: each has the same value in every case or "
              "none.\r\n");
    EXPECT_FALSE(fs::exists(dir / "model.lst"));
}

TEST(ModelImport, AnImportThatFailsAfterWritingTheRawDataTakesTheFileAway)
{
    // More indicators than a model's name table holds: the raw data file is written before
    // the model is built, and the model cannot be.
    constexpr int kIndicators = 32768;
    std::string model = "A =~ x0";
    std::string header = "x0";
    std::string row = "1";
    for (int i = 1; i < kIndicators; ++i) {
        model += " + x" + std::to_string(i);
        header += ",x" + std::to_string(i);
        row += "," + std::to_string(i % 7);
    }
    TempDir dir;
    Commands front;
    EXPECT_FALSE(importInto(front, dir, model + "\n", header + "\n" + row + "\n" + row + "\n"));
    EXPECT_NE(front.messages().find("Kestrova Import Error: The model is too large to be opened."),
              std::string::npos)
        << front.messages();
    EXPECT_FALSE(fs::exists(dir / "model.raw"));
    EXPECT_EQ(front.commands.document()->constructCount(), 0);
}

TEST(ModelImport, FaultsInTextOrDataWriteNothingAndKeepTheOpenModel)
{
    TempDir dir;
    writeFile(dir / "good.txt", "A =~ item1 + item2\n");
    writeFile(dir / "bad.txt", "A =~ item1 + itme2\nB =~ b1\nB ~ C\n");
    writeFile(dir / "d.csv", "item1,item2,b1\n1,2,3\n");
    writeFile(dir / "comma.csv", "item1;item2\n1,5;2\n");
    Commands front;
    ASSERT_EQ(
        front.commands.importModel((dir / "good.txt").string(), (dir / "d.csv").string(), ""),
        kOk);
    const std::string rawBefore = readFile(dir / "good.raw");
    const std::string bad = (dir / "bad.txt").string();
    const std::string comma = (dir / "comma.csv").string();
    const std::string absent = (dir / "absent.txt").string();

    struct Case {
        std::string model, data, message;
    } cases[] = {
        {bad, (dir / "d.csv").string(),
         bad + ":1:14: indicator \"itme2\" is not a column of d.csv (did you mean \"item2\"?)\n" +
             bad + ":3:5: unknown construct \"C\": no block defines it\n"},
        {(dir / "good.txt").string(), comma,
         comma + ":2:1: \"1,5\" in column \"item1\" has a decimal comma; write numbers with a "
                 "decimal point\n"},
        {absent, (dir / "d.csv").string(),
         "The model text \"" + absent + "\" could not be read.\n"},
    };
    for (const Case& c : cases) {
        front.host.boxes.clear();
        EXPECT_EQ(front.commands.importModel(c.model, c.data, (dir / "good.gph").string()),
                  kFailed);
        EXPECT_EQ(front.messages(),
                  "Kestrova Import Error: The model could not be imported:\n" + c.message);
    }
    // A raw data file that cannot be written changes nothing either.
    front.host.boxes.clear();
    const std::string unwritable = (dir / "missing" / "g.gph").string();
    EXPECT_EQ(front.commands.importModel((dir / "good.txt").string(), (dir / "d.csv").string(),
                                         unwritable),
              kFailed);
    EXPECT_EQ(front.messages(), "Kestrova Import Error: The raw data file <" +
                                    (dir / "missing" / "g.raw").string() +
                                    "> could not be written.\n");

    EXPECT_EQ(readFile(dir / "good.raw"), rawBefore);
    EXPECT_FALSE(fs::exists(dir / "bad.raw"));
    EXPECT_FALSE(fs::exists(dir / "absent.raw"));
    EXPECT_EQ(front.commands.document()->constructAt(0)->label, "A");
    EXPECT_EQ(fs::path(front.commands.document()->graphPath.str()).filename(), "good.gph");
}

TEST(ModelImport, NeverWritesOverItsInputs)
{
    TempDir dir;
    const std::string model = (dir / "m.txt").string();
    const std::string data = (dir / "ecsi.raw").string();  // CSV text under a raw file's name
    writeFile(model, "A =~ a1\n");
    writeFile(data, "a1\n1\n2\n");
    Commands front;

    struct Case {
        std::string graph, message;
    } cases[] = {
        {(dir / "ecsi.gph").string(),
         "The raw data file \"" + (dir / "ecsi.raw").string() +
             "\" would replace the data file \"" + data +
             "\", an input of the import; choose another graph file name.\n"},
        {model, "The graph file \"" + model + "\" would replace the model text \"" + model +
                    "\", an input of the import; choose another graph file name.\n"},
    };
    for (const Case& c : cases) {
        front.host.boxes.clear();
        EXPECT_EQ(front.commands.importModel(model, data, c.graph), kFailed);
        EXPECT_EQ(front.messages(),
                  "Kestrova Import Error: The model could not be imported:\n" + c.message);
    }
    EXPECT_EQ(readFile(data), "a1\n1\n2\n");
    EXPECT_EQ(readFile(model), "A =~ a1\n");
}

}  // namespace
}  // namespace kestrova
