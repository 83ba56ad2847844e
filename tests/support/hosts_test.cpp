#include <gtest/gtest.h>

#include <sstream>

#include "support/console_host.h"
#include "support/recording_host.h"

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
