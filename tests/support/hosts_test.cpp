#include <gtest/gtest.h>

#include <sstream>

#include "support/console_host.h"
#include "doubles/recording_host.h"

namespace kestrova {
namespace {

TEST(ConsoleHost, PrintsBoxesWithPlainLineBreaksAndAnswersWithTheDefault)
{
    std::ostringstream out;
    ConsoleHost host(out);
    EXPECT_EQ(host.messageBox("PLS Unexpected Error", "first\r\n\r\nFILE: a.cpp\rLINE: 3",
                              Icon::Error, Buttons::Ok),
              Answer::Ok);
    EXPECT_EQ(host.messageBox("Generate", "Replace?", Icon::Question, Buttons::YesNoCancel),
              Answer::Yes);
    host.helpLine("quiet");
    host.dispatchPendingEvents();
    EXPECT_EQ(out.str(),
              "PLS Unexpected Error: first\n\nFILE: a.cpp\nLINE: 3\n"
              "Generate: Replace?\n");
}

TEST(ConsoleHost, PrintsHelpLineTextsOnlyWhenVerbose)
{
    std::ostringstream out;
    ConsoleHost host(out, true);
    host.helpLine("Reading data");
    EXPECT_EQ(out.str(), "Reading data\n");
}

TEST(ConsoleHost, PrintsTheDeckGenerationDialogsAndTheCaptionWhenVerbose)
{
    std::ostringstream out;
    ConsoleHost host(out, true);
    host.deckGenerationResults({7, 24, 23, 250});
    host.deckGenerationErrors("Construct <A> has no assigned Indicators.\r\n");
    host.setCaption("Kestrova - mobi.gph (1)");
    EXPECT_EQ(out.str(),
              "PLS Deck Generation Results:\nConstructs Used: 7\nIndicators Available: 24\n"
              "Indicators Used: 23\nTotal Raw Cases: 250\n"
              "Deck Generation Errors: Construct <A> has no assigned Indicators.\n\n"
              "Kestrova - mobi.gph (1)\n");
}

// A host that only shows boxes gets the deck-generation dialogs as boxes of their captions.
class BoxOnlyHost : public Host {
public:
    std::vector<RecordedBox> boxes;
    Answer messageBox(std::string_view caption, std::string_view text, Icon icon,
                      Buttons buttons) override
    {
        boxes.push_back({std::string(caption), std::string(text), icon, buttons});
        return defaultAnswer(buttons);
    }
    void helpLine(std::string_view) override {}
    void dispatchPendingEvents() override {}
};

TEST(Host, DeckGenerationDialogsFallBackToBoxes)
{
    BoxOnlyHost host;
    host.deckGenerationResults({2, 3, 3, 10});
    host.deckGenerationErrors("bad");
    host.setCaption("ignored");
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].caption, "PLS Deck Generation Results");
    EXPECT_EQ(host.boxes[0].text,
              "Constructs Used: 2\r\nIndicators Available: 3\r\nIndicators Used: 3\r\n"
              "Total Raw Cases: 10");
    EXPECT_EQ(host.boxes[1].caption, "Deck Generation Errors");
    EXPECT_EQ(host.boxes[1].text, "bad");
}

TEST(RecordingHost, RecordsBoxesAndAnswersFromTheScriptThenByDefault)
{
    RecordingHost host;
    host.answers = {Answer::No, Answer::Cancel};
    EXPECT_EQ(host.messageBox("A", "a", Icon::Question, Buttons::YesNo), Answer::No);
    EXPECT_EQ(host.messageBox("B", "b", Icon::Question, Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(host.messageBox("C", "c", Icon::Information, Buttons::OkCancel), Answer::Ok);
    ASSERT_EQ(host.boxes.size(), 3u);
    EXPECT_EQ(host.boxes[1].caption, "B");
    EXPECT_EQ(host.boxes[1].text, "b");
    EXPECT_EQ(host.boxes[1].icon, Icon::Question);
    EXPECT_EQ(host.boxes[1].buttons, Buttons::YesNoCancel);
    host.helpLine("status");
    EXPECT_EQ(host.helpLines, std::vector<std::string>{"status"});
}

TEST(RecordingHost, DispatchRunsTheHookSoATestCanCancelMidway)
{
    RecordingHost host;
    bool cancelled = false;
    host.onDispatch = [&] {
        if (host.dispatchCount == 3)
            cancelled = true;
    };
    int steps = 0;
    while (!cancelled && steps < 10) {
        ++steps;
        host.dispatchPendingEvents();
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(host.dispatchCount, 3);
}

}  // namespace
}  // namespace kestrova
