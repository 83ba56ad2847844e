#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "model/graph_file.h"
#include "model/model_layout.h"
#include "model/model_text.h"
#include "support/file_stream.h"

namespace kestrova {
namespace {

// The ECSI model as a model text, in the order of the bundled example.
constexpr std::string_view kEcsiText =
    "Image =~ IMAG1 + IMAG2 + IMAG3 + IMAG4 + IMAG5\n"
    "Expectation =~ CUEX1 + CUEX2 + CUEX3\n"
    "Quality =~ PERQ1 + PERQ2 + PERQ3 + PERQ4 + PERQ5 + PERQ6 + PERQ7\n"
    "Value =~ PERV1 + PERV2\n"
    "Satisfaction =~ CUSA1 + CUSA2 + CUSA3\n"
    "Complaints =~ CUSCO\n"
    "Loyalty =~ CUSL1 + CUSL2 + CUSL3\n"
    "\n"
    "Expectation ~ Image\n"
    "Quality ~ Expectation\n"
    "Value ~ Expectation + Quality\n"
    "Satisfaction ~ Image + Expectation + Quality + Value\n"
    "Complaints ~ Satisfaction\n"
    "Loyalty ~ Image + Satisfaction + Complaints\n";

TEST(ModelText, ReadsBlocksPathsCommentsAndContinuations)
{
    const ParsedModel parsed = parseModelText(
        "# ECSI, in part\r\n"
        "Image =~ IMAG1 + IMAG2 +   # continued\r\n"
        "         IMAG3\r\n"
        "Value <~ PERV1 + PERV2; Satisfaction =~ CUSA1\r\n"
        "Satisfaction ~ Image\n"
        "Satisfaction ~ Value\n"
        "\"Overall\\nloyalty\" =~ CUSL1\n"
        "\"Overall\\nloyalty\" ~ Satisfaction\n");
    ASSERT_EQ(parsed.errors, std::vector<TextError>{});
    const ModelSpec& m = parsed.model;
    ASSERT_EQ(m.blocks.size(), 4u);
    EXPECT_EQ(m.blocks[0].label, "Image");
    EXPECT_FALSE(m.blocks[0].inward);
    EXPECT_EQ(m.blocks[0].indicators, (std::vector<std::string>{"IMAG1", "IMAG2", "IMAG3"}));
    EXPECT_EQ(m.blocks[0].indicatorPlaces[2].line, 3);
    EXPECT_EQ(m.blocks[0].indicatorPlaces[2].column, 10);
    EXPECT_EQ(m.blocks[1].label, "Value");
    EXPECT_TRUE(m.blocks[1].inward);
    EXPECT_EQ(m.blocks[2].label, "Satisfaction");
    EXPECT_EQ(m.blocks[3].label, "Overall\r\nloyalty");
    ASSERT_EQ(m.paths.size(), 3u);
    EXPECT_EQ(m.paths[0].from, 0);
    EXPECT_EQ(m.paths[0].to, 2);
    EXPECT_EQ(m.paths[1].from, 1);
    EXPECT_EQ(m.paths[2].from, 2);
    EXPECT_EQ(m.paths[2].to, 3);
}

TEST(ModelText, AByteOrderMarkIsPassedOver)
{
    // As an editor saving UTF-8 with a mark writes it; columns count from after the mark.
    const std::string bom = "\xEF\xBB\xBF";
    const ParsedModel plain = parseModelText(kEcsiText);
    const ParsedModel marked = parseModelText(bom + std::string(kEcsiText));
    ASSERT_EQ(marked.errors, std::vector<TextError>{});
    EXPECT_EQ(marked.model.blocks.size(), plain.model.blocks.size());
    EXPECT_EQ(writeModelText(marked.model), writeModelText(plain.model));
    EXPECT_EQ(parseModelText(bom + "A =~ a1 +\nB ~ A\n").errors,
              parseModelText("A =~ a1 +\nB ~ A\n").errors);
}

TEST(ModelText, ABlockMayGoOnInALaterStatementOfTheSameKind)
{
    const ParsedModel parsed = parseModelText("A =~ a1\nA =~ a2\n");
    ASSERT_TRUE(parsed.errors.empty());
    EXPECT_EQ(parsed.model.blocks.at(0).indicators, (std::vector<std::string>{"a1", "a2"}));
}

struct Malformed {
    const char* name;
    std::string text;
    std::string messages;
};

void PrintTo(const Malformed& c, std::ostream* os)
{
    *os << c.name;
}

class MalformedModelText : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedModelText, GivesItsMessagesWithLineAndColumn)
{
    const ParsedModel parsed = parseModelText(GetParam().text);
    EXPECT_EQ(formatTextErrors("m.txt", parsed.errors), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedModelText,
    ::testing::Values(
        Malformed{"no_operator", "A a1 + a2\n",
                  "m.txt:1:3: expected \"=~\", \"<~\" or \"~\" after \"A\", found \"a1\"\n"},
        Malformed{"empty_block", "A =~\nB =~ b1\n",
                  "m.txt:1:3: construct \"A\" has no indicators\n"},
        Malformed{"no_continuation_without_plus", "A =~ a1\n  + a2\n",
                  "m.txt:2:3: expected a construct name, found \"+\"\n"},
        Malformed{"missing_plus", "A =~ a1 a2\n",
                  "m.txt:1:9: expected \"+\" or the end of the line, found \"a2\"\n"},
        Malformed{"dangling_plus_at_end", "A =~ a1 +",
                  "m.txt:1:10: expected a name, found the end of the text\n"},
        Malformed{"indicator_in_two_blocks", "A =~ a1 + a2\nB =~ b1 + a2\n",
                  "m.txt:2:11: indicator \"a2\" is already in the block of \"A\" at line 1\n"},
        Malformed{"both_kinds_of_block", "A =~ a1\nA <~ a2\n",
                  "m.txt:2:1: construct \"A\" is a reflective (=~) block at line 1 and cannot "
                  "also be formative (<~)\n"},
        Malformed{"unknown_target", "A =~ a1\nB =~ b1\nC ~ A\n",
                  "m.txt:3:1: unknown construct \"C\": no block defines it\n"},
        Malformed{"unknown_source_near", "Image =~ a1\nB =~ b1\nB ~ Imag\n",
                  "m.txt:3:5: unknown construct \"Imag\": no block defines it (did you mean "
                  "\"Image\"?)\n"},
        Malformed{"indicator_as_construct", "A =~ a1\nB =~ b1\nB ~ a1\n",
                  "m.txt:3:5: unknown construct \"a1\": no block defines it (\"a1\" is an "
                  "indicator of \"A\")\n"},
        Malformed{"path_to_itself", "A =~ a1\nA ~ A\n", "m.txt:2:5: path from \"A\" to itself\n"},
        Malformed{"duplicate_path", "A =~ a1\nB =~ b1\nB ~ A\nB ~ A\n",
                  "m.txt:4:5: path from \"A\" to \"B\" is already given at line 3\n"},
        Malformed{"both_directions", "A =~ a1\nB =~ b1\nB ~ A\nA ~ B\n",
                  "m.txt:4:5: path from \"B\" to \"A\" runs against the path from \"A\" to "
                  "\"B\" at line 3\n"},
        Malformed{"indicator_not_a_letter", "A =~ 1st\n",
                  "m.txt:1:6: indicator name \"1st\" does not begin with a letter\n"},
        Malformed{"indicator_too_long", "A =~ abcdefghijklmnopqrstuvwxyz0123456\n",
                  "m.txt:1:6: indicator name \"abcdefghijklmnopqrstuvwxyz0123456\" is longer "
                  "than 32 characters\n"},
        Malformed{"indicator_with_space", "A =~ \"a b\"\n",
                  "m.txt:1:6: indicator name \"a b\" holds white space or a control "
                  "character\n"},
        Malformed{"indicator_with_end_of_file_byte", "A =~ a\xFF\n",
                  "m.txt:1:6: indicator name \"a\xFF\" holds white space or a control "
                  "character\n"},
        Malformed{"unclosed_quote", "\"A =~ a1\n",
                  "m.txt:1:1: a quoted name is not closed on its line\n"},
        Malformed{"empty_label", "\"\" =~ a1\n", "m.txt:1:1: a construct name is empty\n"},
        Malformed{"lone_equals", "A = a1\n",
                  "m.txt:1:3: expected \"=~\", \"<~\" or \"~\" after \"A\", found \"=\"\n"},
        Malformed{"several_faults_in_text_order", "A =~ a1\nC ~ A\nA ~ A\nB =~\n",
                  "m.txt:2:1: unknown construct \"C\": no block defines it\n"
                  "m.txt:3:5: path from \"A\" to itself\n"
                  "m.txt:4:3: construct \"B\" has no indicators\n"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// The document made from TEXT, stored as a graph file and read back.
void throughGraphFile(std::string_view text, Document& readBack)
{
    const ParsedModel parsed = parseModelText(text);
    ASSERT_TRUE(parsed.errors.empty()) << formatTextErrors("m.txt", parsed.errors);
    Document document;
    ASSERT_EQ(addModelToDocument(parsed.model, layOutModel(parsed.model), document), kOk);
    FileStream::Opened stream = FileStream::openMemory(encodeGraphFile(document));
    ASSERT_EQ(readGraphStream(readBack, *stream.stream), kOk);
}

TEST(ModelText, TextThroughAGraphFileGivesTheSameText)
{
    const std::string texts[] = {
        std::string(kEcsiText),
        "Value <~ PERV1 + PERV2\n",
        "\"Customer \\\"loyalty\\\"\\nand trust\" =~ L1 + L2\n"
        "\"back\\\\slash\" <~ B1\n"
        "\n"
        "\"Customer \\\"loyalty\\\"\\nand trust\" ~ \"back\\\\slash\"\n",
    };
    for (const std::string& text : texts) {
        Document readBack;
        throughGraphFile(text, readBack);
        std::vector<std::string> notes;
        EXPECT_EQ(writeModelText(modelOfDocument(readBack, &notes)), text);
        EXPECT_TRUE(notes.empty());
    }
}

TEST(ModelText, ADocumentBuiltFromTextHoldsItsBlocksAndLinks)
{
    Document document;
    throughGraphFile(kEcsiText, document);
    ASSERT_EQ(document.constructCount(), 7);
    EXPECT_EQ(document.totalAttachedIndicators(), 24);
    EXPECT_EQ(document.totalLinks(), 12);
    const Construct& loyalty = *document.constructAt(6);
    EXPECT_EQ(loyalty.label, "Loyalty");
    EXPECT_EQ(document.nameOf(*loyalty.indicators.elementAt(2))->name, "CUSL3");
    // Links are kept by their source: Image links to Expectation, Satisfaction, Loyalty.
    std::vector<int> targets;
    for (const ConstructLink& link : document.constructAt(0)->links)
        targets.push_back(link.target);
    EXPECT_EQ(targets, (std::vector<int>{1, 4, 6}));
}

TEST(ModelText, TheTextOfADrawnModelNamesWhatItLeavesOut)
{
    Document document;
    Construct& a = *document.addConstruct();
    Construct& b = *document.addConstruct();
    Indicator prototype;
    prototype.nameIndex = document.findOrAddName("a1");
    document.addIndicator(&a, &prototype, kKeepName);
    document.addLink(a, b);
    document.addIndicator(nullptr);

    std::vector<std::string> notes;
    EXPECT_EQ(writeModelText(modelOfDocument(document, &notes)), "Construct_0 =~ a1\n");
    EXPECT_EQ(notes,
              (std::vector<std::string>{
                  "construct \"Construct_1\" has no indicators and is left out with its paths",
                  "1 unattached indicator(s) left out"}));
}

TEST(NearestName, SuggestsOnlyCloseNames)
{
    const std::vector<std::string> names{"IMAG1", "IMAG2", "CUSA1", "Satisfaction"};
    EXPECT_EQ(nearestName("imag1", names), "IMAG1");
    EXPECT_EQ(nearestName("IMAG7", names), "IMAG1");
    EXPECT_EQ(nearestName("Satisfacton", names), "Satisfaction");
    EXPECT_EQ(nearestName("PERQ1", names), std::nullopt);
    EXPECT_EQ(nearestName("X", names), std::nullopt);
    EXPECT_EQ(nearestName("a", {}), std::nullopt);
}

}  // namespace
}  // namespace kestrova
