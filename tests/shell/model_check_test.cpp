/*
 * Tests what checkModel reports about a model built in memory, and how arrangeDiagram places its
 * constructs and indicators. Model turns short strings and index pairs into a Document; messages
 * reduces the returned faults to strings that start with E or W, so one comparison covers
 * severity, wording and order. No file is read: the test of linked data sets the raw shape and the
 * found marks on the document itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/document.h"
#include "shell/arrange_diagram.h"
#include "shell/model_check.h"

namespace kestrova {
namespace {

// A document with one construct per label, each with the indicators named after its ":" in
// LABELS ("Image:IMAG1,IMAG2"), and the paths given by index.
struct Model {
    Document doc;

    Model(const std::vector<std::string>& blocks, const std::vector<std::pair<int, int>>& paths)
    {
        for (const std::string& block : blocks) {
            Construct& c = *doc.addConstruct();
            const std::size_t colon = block.find(':');
            doc.relabelConstruct(c, block.substr(0, colon));
            // A block without a colon stays a construct without indicators, as one of the fault
            // cases needs.
            if (colon == std::string::npos)
                continue;
            std::string names = block.substr(colon + 1);
            // Splits at commas. For "IMAG1,IMAG2" the first comma is at 5, so start becomes 6; the
            // next search finds none, min gives the length 11, and start 12 ends the loop. Nothing
            // after the colon, or a trailing comma, would pass an empty name.
            for (std::size_t start = 0; start <= names.size();) {
                const std::size_t comma = std::min(names.find(',', start), names.size());
                Indicator prototype;
                // The same name gives the same index, which is how SHARED comes to stand in two
                // blocks.
                prototype.nameIndex = doc.findOrAddName(names.substr(start, comma - start));
                doc.addIndicator(&c, &prototype, kKeepName);
                start = comma + 1;
            }
        }
        // Runs after all blocks are built, because a path may point to a later construct. Indices
        // follow the order of the blocks.
        for (const auto& [from, to] : paths)
            doc.addLink(*doc.constructAt(from), *doc.constructAt(to));
    }
};

std::vector<std::string> messages(const std::vector<ModelFault>& faults)
{
    std::vector<std::string> out;
    for (const ModelFault& f : faults)
        out.push_back((f.error ? "E " : "W ") + f.message);
    return out;
}

TEST(ModelCheck, ASoundModelHasNothingToSay)
{
    // The direct path 0 to 2 beside 0 to 1 to 2 is a shortcut, not a cycle, and must not be
    // reported as one.
    Model m({"Image:IMAG1,IMAG2", "Customer Satisfaction:CUSA1", "Loyalty:CUSL1"},
            {{0, 1}, {1, 2}, {0, 2}});
    EXPECT_TRUE(checkModel(m.doc).empty());
}

TEST(ModelCheck, EachFaultNamesItsConstructsAndIndicatorsInFull)
{
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        std::vector<std::pair<int, int>> paths;
        std::vector<std::string> expected;
    };
    // Whole lists are compared, so an additional fault fails a case as well. In the first one
    // "Perceived Quality" leads into the cycle without being part of it and is therefore not
    // named.
    const Case cases[] = {
        {"cycle", {"Perceived Quality:A", "Customer Satisfaction:B", "Loyalty:C"},
         {{0, 1}, {1, 2}, {2, 1}},
         {"E The paths form a cycle: \"Customer Satisfaction\" -> \"Loyalty\" -> "
          "\"Customer Satisfaction\". Remove or reverse one of its paths."}},
        {"one label twice", {"Satisfaction:A", "Satisfaction:B"}, {{0, 1}},
         {"E 2 constructs are labelled \"Satisfaction\": the results could not tell them "
          "apart. Give each its own label."}},
        {"no indicators", {"Image:A", "Expectations"}, {{0, 1}},
         {"E The construct \"Expectations\" has no indicators. Assign indicators to it."}},
        {"no paths", {"Image:A", "Value:B", "Loyalty:C"}, {{0, 1}},
         {"W The construct \"Loyalty\" has no paths to or from other constructs."}},
        {"indicator in two blocks", {"Image:A,SHARED", "Value:SHARED"}, {{0, 1}},
         {"W The indicator \"SHARED\" is in the blocks of \"Image\" and \"Value\"."}},
        {"errors before warnings", {"Image:A", "Image:B", "Loyalty:C"}, {{0, 1}},
         {"E 2 constructs are labelled \"Image\": the results could not tell them apart. "
          "Give each its own label.",
          "W The construct \"Loyalty\" has no paths to or from other constructs."}},
    };
    for (const Case& c : cases) {
        Model m(c.blocks, c.paths);
        EXPECT_EQ(messages(checkModel(m.doc)), c.expected) << c.name;
    }
}

TEST(ModelCheck, GhostConstructsAndLineBreaksInLabels)
{
    // As an ordinary construct, the second "Image" would add two faults: a repeated label and a
    // construct without paths.
    Model m({"Image:A", "Image:B", "Value:C"}, {{0, 2}, {2, 0}});
    m.doc.toggleGhost(*m.doc.constructAt(1));  // a ghost takes no part in a run
    // The CR LF pair appears in the message as a single space, so each fault stays on one line.
    m.doc.relabelConstruct(*m.doc.constructAt(2), "Perceived\r\nValue");
    const std::vector<ModelFault> faults = checkModel(m.doc);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].message, "The paths form a cycle: \"Image\" -> \"Perceived Value\" -> "
                                 "\"Image\". Remove or reverse one of its paths.");
    EXPECT_TRUE(hasErrors(faults));
    EXPECT_EQ(faultText(faults), "Error: " + faults[0].message + "\n");
}

TEST(ModelCheck, IndicatorsMissingFromTheLinkedDataOnceItWasRead)
{
    // A lone construct is not warned of for having no paths, so the list is empty until data is
    // read.
    Model m({"Image:IMAG1,IMAG_TYPO"}, {});
    EXPECT_TRUE(checkModel(m.doc).empty());  // no data read yet
    // Setting the shape is what counts as having read data. From then on, an indicator whose name
    // is not marked as found is an error.
    m.doc.setRawShape({2, 10});
    m.doc.nameAt(m.doc.findName("IMAG1"))->found = true;
    EXPECT_EQ(messages(checkModel(m.doc)),
              std::vector<std::string>{"E The indicator \"IMAG_TYPO\" of \"Image\" is not in the "
                                       "linked raw data file."});
}

TEST(ArrangeDiagram, PlacesADrawnModelInOneUndoStep)
{
    Model m({"Image:IMAG1,IMAG2,IMAG3,IMAG4,IMAG5", "Satisfaction:CUSA1", "Loyalty:CUSL1"},
            {{0, 1}, {1, 2}});
    for (Construct& c : m.doc.constructs()) {
        // Written directly to the fields, before the undo steps are counted, so these positions
        // are the state that undo has to bring back.
        c.x = 300;
        for (Indicator& i : c.indicators)
            i.y = 700;  // every indicator in one row
    }
    const std::size_t steps = m.doc.history().undoCount();
    ASSERT_EQ(arrangeDiagram(m.doc), kOk);
    EXPECT_EQ(m.doc.history().undoCount(), steps + 1);
    // Constructs in columns by depth; the indicators of one block no longer on one point.
    EXPECT_LT(m.doc.constructAt(0)->x, m.doc.constructAt(1)->x);
    EXPECT_LT(m.doc.constructAt(1)->x, m.doc.constructAt(2)->x);
    const Construct& image = *m.doc.constructAt(0);
    std::vector<std::pair<int, int>> places;
    for (const Indicator& i : image.indicators)
        places.emplace_back(i.x, i.y);
    // unique drops only neighbouring duplicates, so the places are sorted first. If it returns the
    // end, all five are different.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::unique(places.begin(), places.end()), places.end());
    // Indicators of the first column stand left of their construct, away from its path.
    for (const Indicator& i : image.indicators)
        EXPECT_LT(i.x, image.x);
    ASSERT_TRUE(m.doc.undo());
    // One undo restores the old position, so the whole arrangement was a single step.
    EXPECT_EQ(m.doc.constructAt(2)->x, 300);

    Document empty;
    // Without constructs there is nothing to place, and this is reported as a failure.
    EXPECT_EQ(arrangeDiagram(empty), kFailed);
}

}  // namespace
}  // namespace kestrova
