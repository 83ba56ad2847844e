#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host.h"
#include "support/internal_error.h"

namespace kestrova {
namespace {

struct Box {
    std::string caption, text;
    Icon icon;
};

class BoxHost : public Host {
public:
    std::vector<Box> boxes;
    Answer messageBox(std::string_view caption, std::string_view text, Icon icon, Buttons) override
    {
        boxes.push_back({std::string(caption), std::string(text), icon});
        return Answer::Ok;
    }
    void helpLine(std::string_view) override {}
    void dispatchPendingEvents() override {}
};

TEST(InternalError, ShowsMessageFileAndLineUnderItsCaption)
{
    BoxHost host;
    reportInternalError(&host, "PLS - Internal Error (pg1)", "model.cpp", 42);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "PLS Unexpected Error");
    EXPECT_EQ(host.boxes[0].text, "PLS - Internal Error (pg1)\r\n\r\nFILE: model.cpp\r\nLINE: 42");
    EXPECT_EQ(host.boxes[0].icon, Icon::Error);
}

TEST(InternalError, NamesTheSourceFileWithoutTheBuildDirectory)
{
    BoxHost host;
    KESTROVA_INTERNAL_ERROR(&host, "PLS - Internal Error (pg1)");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text.find('/'), std::string::npos) << host.boxes[0].text;
    EXPECT_NE(host.boxes[0].text.find("\r\n\r\nFILE: host_test.cpp\r\nLINE: "), std::string::npos);
}

TEST(InternalError, WithoutHostShowsNothing)
{
    reportInternalError(nullptr, "PLS - Internal Error (pg1)", "model.cpp", 42);
}

TEST(Host, DefaultAnswerIsTheFirstButton)
{
    EXPECT_EQ(defaultAnswer(Buttons::Ok), Answer::Ok);
    EXPECT_EQ(defaultAnswer(Buttons::OkCancel), Answer::Ok);
    EXPECT_EQ(defaultAnswer(Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(defaultAnswer(Buttons::YesNoCancel), Answer::Yes);
}

}  // namespace
}  // namespace kestrova
