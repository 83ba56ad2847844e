#include "pipeline/stage_outcome.h"

#include <gtest/gtest.h>

#include <utility>

#include "doubles/recording_host.h"

namespace kestrova {
namespace {

// A stage's messages reach the host once each, in the order the stage added them, with the
// icon of their severity; the status is the stage's.
TEST(StageOutcome, IsShownOnceInItsOrderWithItsIcons)
{
    StageOutcome outcome;
    outcome.warning("Kestrova Warnings", "first");
    EXPECT_EQ(outcome.fail(kFailed, "Kestrova Error", "second"), kFailed);
    RecordingHost host;
    EXPECT_EQ(showOutcome(host, std::move(outcome)), kFailed);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].caption, "Kestrova Warnings");
    EXPECT_EQ(host.boxes[0].text, "first");
    EXPECT_EQ(host.boxes[0].icon, Icon::Exclamation);
    EXPECT_EQ(host.boxes[1].caption, "Kestrova Error");
    EXPECT_EQ(host.boxes[1].icon, Icon::Error);
    EXPECT_EQ(host.boxes[1].buttons, Buttons::Ok);
}

TEST(StageOutcome, ShowingEmptiesTheMessages)
{
    std::vector<Message> messages{{"Kestrova Error", "once", Icon::Error}};
    RecordingHost host;
    showMessages(host, messages);
    showMessages(host, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
}  // namespace kestrova
