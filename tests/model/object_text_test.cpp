#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/object_text.h"

namespace kestrova {
namespace {

Indicator* addNamed(Document& doc, Construct* c, const std::string& name, int x, int y)
{
    Indicator prototype;
    prototype.nameIndex = doc.findOrAddName(name);
    prototype.x = x;
    prototype.y = y;
    return doc.addIndicator(c, &prototype, kKeepName | kKeepPosition);
}

std::string nameOf(const Document& doc, const Indicator& indicator)
{
    return doc.nameAt(indicator.nameIndex)->name.str();
}

// Two selected constructs with a selected link between them, a third construct reached by
// a selected link but not selected itself, an unattached indicator and a text item.
void buildSelection(Document& doc)
{
    Construct* a = doc.addConstruct();
    Construct* b = doc.addConstruct();
    Construct* c = doc.addConstruct();
    a->label = "Path\\A\r\nB";
    a->x = 100;
    a->y = 120;
    b->x = 300;
    b->y = 320;
    addNamed(doc, a, "alpha", 10, 20);
    addNamed(doc, a, "averyverylongname", 30, 40);
    addNamed(doc, b, "gamma", 5, 6);
    doc.toggleShowIndicators(*b);
    ConstructLink* ab = doc.addLink(*a, *b);
    ConstructLink* ac = doc.addLink(*a, *c);
    Indicator* orphan = addNamed(doc, nullptr, "orphan", 7, 8);
    TextItem text;
    text.text = "Note\r\nhere";
    text.x = 250;
    text.y = 260;
    TextItem* t = doc.addTextItem(&text, kKeepPosition | kKeepText);

    doc.select(SelectionEntry::forTextItem(*t));
    doc.select(SelectionEntry::forConstruct(*a));
    doc.select(SelectionEntry::forConstruct(*b));
    doc.select(SelectionEntry::forLink(*a, *ac));
    doc.select(SelectionEntry::forLink(*a, *ab));
    doc.select(SelectionEntry::forUnattachedIndicator(*orphan));
}

const std::string kSelectionText =
    "CONSTRUCT 10 Path\\\\A\\nB 0 100 120 t 2\r\n"
    "\talpha    10 20\taveryver 30 40\r\n"
    "CONSTRUCT 11 Construct_1 1 300 320 f 1\r\n"
    "\tgamma    5 6\r\n"
    "CST_CST 0 1\t1\r\n"
    "TEXT 250 260 10 Note\\nhere\r\n"
    "ORPHAN_IND orphan   7 8\r\n";

TEST(ObjectText, WritesTheSelection)
{
    Document doc;
    buildSelection(doc);
    EXPECT_EQ(objectText(doc), kSelectionText);
}

TEST(ObjectText, WritesNothingForAnEmptySelection)
{
    Document doc;
    doc.addConstruct();
    EXPECT_EQ(objectText(doc), "");
}

TEST(ObjectText, PasteRecreatesTheObjectsAndSelectsThem)
{
    Document doc;
    ASSERT_EQ(pasteObjectText(doc, kSelectionText), kOk);

    ASSERT_EQ(doc.constructCount(), 2);
    const Construct& a = *doc.constructAt(0);
    EXPECT_EQ(a.label, "Path\\A\r\nB");
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 120);
    EXPECT_TRUE(a.showIndicators);
    ASSERT_EQ(a.indicatorCount(), 2);
    auto indicator = a.indicators.begin();
    EXPECT_EQ(nameOf(doc, *indicator), "alpha");
    EXPECT_EQ(indicator->x, 10);
    EXPECT_EQ(indicator->y, 20);
    ++indicator;
    EXPECT_EQ(nameOf(doc, *indicator), "averyver");
    ASSERT_EQ(a.linkCount(), 1);
    EXPECT_EQ(a.links.begin()->target, 1);
    const Construct& b = *doc.constructAt(1);
    EXPECT_EQ(b.label, "Construct_1");
    EXPECT_FALSE(b.showIndicators);
    EXPECT_EQ(b.ownDeflation, kBlockResiduals);
    EXPECT_TRUE(b.useGlobalDeflation);
    ASSERT_EQ(doc.unattachedCount(), 1);
    EXPECT_EQ(nameOf(doc, *doc.unattachedIndicators().begin()), "orphan");
    ASSERT_EQ(doc.textCount(), 1);
    EXPECT_EQ(doc.textItems().begin()->text, "Note\r\nhere");

    // Every new object is selected; the indicators of the collapsed construct are not.
    EXPECT_EQ(doc.selection().size(), 7u);
    EXPECT_TRUE(doc.selection().containsConstruct(a));
    EXPECT_TRUE(doc.selection().containsConstruct(b));
    // Copying the pasted objects gives the same text.
    EXPECT_EQ(objectText(doc), kSelectionText);
}

TEST(ObjectText, PasteAddsToAModelAndKeepsOnlyLinksBetweenPastedConstructs)
{
    Document doc;
    doc.addConstruct();
    doc.addConstruct();
    doc.addConstruct();
    doc.select(SelectionEntry::forConstruct(*doc.constructAt(0)));
    const std::string text =
        "CONSTRUCT 1 A 4 0 0 t 0\r\n\r\n"
        "CONSTRUCT 1 B 7 0 0 t 0\r\n\r\n"
        "CST_CST 4 3\t7\t1\t9\r\n"
        "CST_CST 2 1\t4\r\n"
        "CST_CST 7 1\t4\r\n";
    ASSERT_EQ(pasteObjectText(doc, text), kOk);
    ASSERT_EQ(doc.constructCount(), 5);
    const Construct& a = *doc.constructAt(3);
    const Construct& b = *doc.constructAt(4);
    EXPECT_EQ(a.label, "A");
    ASSERT_EQ(a.linkCount(), 1);
    EXPECT_EQ(a.links.begin()->target, 4);
    ASSERT_EQ(b.linkCount(), 1);
    EXPECT_EQ(b.links.begin()->target, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.constructAt(i)->linkCount(), 0);
    // The selection holds only the pasted objects: two constructs and two links.
    EXPECT_EQ(doc.selection().size(), 4u);
    EXPECT_FALSE(doc.selection().containsConstruct(*doc.constructAt(0)));
}

TEST(ObjectText, PasteFindsExistingNames)
{
    Document doc;
    doc.findOrAddName("first");
    doc.findOrAddName("alpha");
    ASSERT_EQ(pasteObjectText(doc, "ORPHAN_IND alpha    1 2\r\nORPHAN_IND beta 3 4\r\n"), kOk);
    EXPECT_EQ(doc.nameCount(), 3);
    auto it = doc.unattachedIndicators().begin();
    EXPECT_EQ(it->nameIndex, 1);
    EXPECT_EQ((++it)->nameIndex, 2);
}

struct PasteCase {
    const char* what;
    const char* text;
    const char* copied;  // the object text of what was pasted
};

class ObjectTextPaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(ObjectTextPaste, ReadsWhatItCan)
{
    Document doc;
    ASSERT_EQ(pasteObjectText(doc, GetParam().text), kOk);
    EXPECT_EQ(objectText(doc), GetParam().copied);
}

INSTANTIATE_TEST_SUITE_P(
    ObjectText, ObjectTextPaste,
    ::testing::Values(
        PasteCase{"unreadable numbers", "CONSTRUCT x 3 y 5 t z\r\n",
                  "CONSTRUCT 0  0 -1 5 t 0\r\n\r\n"},
        PasteCase{"keywords by their leading characters and other tokens skipped",
                  "junk 12 CONSTRUCTS 2 ab 0 1 2 f 1 name 3 4 TEXTUAL 5 6 2 hi\n",
                  "CONSTRUCT 2 ab 0 1 2 f 1\r\n\tname     3 4\r\nTEXT 5 6 2 hi\r\n"},
        PasteCase{"label longer than the text", "CONSTRUCT 50 short",
                  "CONSTRUCT 5 short 0 -1 -1 t 0\r\n\r\n"},
        PasteCase{"negative label length", "TEXT 1 2 -4 abc",
                  "TEXT 1 2 0 \r\n"},
        PasteCase{"label holding blanks and keywords",
                  "CONSTRUCT 13 a TEXT b\\\\c\\q 0 1 1 t 0",
                  "CONSTRUCT 14 a TEXT b\\\\c\\\\q 0 1 1 t 0\r\n\r\n"},
        PasteCase{"LF line ends", "TEXT 1 2 4 a\\nb\nORPHAN_IND x 5 6\n",
                  "TEXT 1 2 4 a\\nb\r\nORPHAN_IND x        5 6\r\n"},
        PasteCase{"indicator list cut short", "CONSTRUCT 1 A 0 1 1 t 3 n1 1 1 n2",
                  "CONSTRUCT 1 A 0 1 1 t 2\r\n\tn1       1 1\tn2       -1 -1\r\n"},
        PasteCase{"unattached indicator without a name", "ORPHAN_IND", ""},
        PasteCase{"link of an unknown construct", "CST_CST 0 2 1 2", ""}),
    [](const ::testing::TestParamInfo<PasteCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST(ObjectText, EscapingRoundTrips)
{
    struct Case {
        std::string plain;
        std::string escaped;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"two\r\nlines", "two\\nlines"},
        {"back\\slash", "back\\\\slash"},
        {"\\n", "\\\\n"},
        {"lone\rcr and lone\nlf", "lone\rcr and lone\nlf"},
        {"ends\\", "ends\\\\"},
        {"\r\n\r\n", "\\n\\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeObjectText(c.plain), c.escaped) << c.plain;
        EXPECT_EQ(unescapeObjectText(c.escaped), c.plain) << c.escaped;
    }
    // A backslash before anything else stays.
    EXPECT_EQ(unescapeObjectText("a\\tb\\"), "a\\tb\\");
}

}  // namespace
}  // namespace kestrova
