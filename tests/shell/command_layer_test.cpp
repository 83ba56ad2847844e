#include <gtest/gtest.h>

#include <algorithm>

#include "batch_run.h"
#include "shell/command_layer.h"
#include "shell/command_table.h"
#include "doubles/recording_target.h"
#include "doubles/recording_host.h"

namespace kestrova {
namespace {

struct Layer {
    RecordingTarget target;
    RecordingHost host;
    CommandLayer layer{target, host};

    std::vector<std::string> methods() const
    {
        std::vector<std::string> names;
        for (const TargetCall& call : target.calls)
            names.push_back(call.method);
        return names;
    }
};

Command menu(int number)
{
    return Command{number, CommandOrigin::Menu, {}};
}

TEST(CommandTable, HoldsEveryCommandABatchFileReachesAndUndoRedo)
{
    const int executeCommands[] = {1030, 7001, 7003, 7005, 7007, 7009, 7011, 7013, 7016};
    const int otherCommands[] = {1002, 1003, 1005, 1012, 1014, 1019, 1020, 1021, 2001, 2013};
    for (int number : executeCommands) {
        const CommandEntry* entry = findCommand(number);
        ASSERT_NE(entry, nullptr) << number;
        EXPECT_TRUE(entry->holdsBusyFlag) << number;
    }
    for (int number : otherCommands) {
        const CommandEntry* entry = findCommand(number);
        ASSERT_NE(entry, nullptr) << number;
        EXPECT_FALSE(entry->holdsBusyFlag) << number;
    }
    EXPECT_EQ(commandTable().size(), std::size(executeCommands) + std::size(otherCommands));
    EXPECT_EQ(findCommand(1001), nullptr);
    EXPECT_EQ(findCommand(0), nullptr);
}

TEST(CommandLayer, EachCommandReachesItsTargetFunctionAndTheHelpLineSaysReady)
{
    const std::pair<int, std::string> cases[] = {
        {1002, "openGraph"},      {1003, "openProject"},        {1005, "linkAllFiles"},
        {1012, "save"},           {1014, "saveAs"},             {1020, "setProjectPath"},
        {1030, "exportResults"},
        {7001, "runStandard"},    {7003, "runJackknife"},       {7005, "runBootstrap"},
        {7007, "generateMultigroup"}, {7009, "generateDeck"},   {7011, "runEngine"},
        {7013, "extractResults"}, {7016, "runStandardInMemory"}};
    for (const auto& [number, method] : cases) {
        Layer l;
        l.target.saveResult = 7;
        l.target.openResult = 7;
        EXPECT_EQ(l.layer.execute(menu(number)), method == "openGraph" || method == "save" ? 7 : 0);
        ASSERT_EQ(l.methods(), std::vector<std::string>{method}) << number;
        EXPECT_EQ(l.target.calls[0].command, menu(number));
        EXPECT_EQ(l.host.helpLines, std::vector<std::string>{"Ready"});
    }
}

TEST(CommandLayer, CommandOutsideTheTableGoesToTheWindowAndTheHelpLineSaysReady)
{
    Layer l;
    EXPECT_EQ(l.layer.execute(menu(4008)), kCommandUnknown);
    ASSERT_EQ(l.methods(), std::vector<std::string>{"windowCommand"});
    EXPECT_EQ(l.target.calls[0].command, menu(4008));
    EXPECT_EQ(l.host.helpLines, std::vector<std::string>{"Ready"});

    l.target.windowResult = 0;
    EXPECT_EQ(l.layer.execute(menu(1001)), 0);
}

TEST(CommandLayer, QueueRunsInOrderAndStopsAtExit)
{
    Layer l;
    l.layer.post(menu(7009));
    l.layer.post(menu(7011));
    l.layer.post(Command{1019, CommandOrigin::ExitWithoutSaving, {}});
    l.layer.post(menu(7013));

    EXPECT_TRUE(l.layer.processQueue());
    EXPECT_EQ(l.methods(), (std::vector<std::string>{"generateDeck", "runEngine", "closeProgram"}));
    EXPECT_TRUE(l.layer.exitRequested());
    EXPECT_EQ(l.layer.queuedCount(), 1u);
    EXPECT_TRUE(l.layer.processQueue());
    EXPECT_EQ(l.target.calls.size(), 3u);
}

TEST(CommandLayer, EmptyQueueReturnsWithoutExit)
{
    Layer l;
    EXPECT_FALSE(l.layer.processQueue());
    EXPECT_TRUE(l.target.calls.empty());
}

TEST(CommandLayer, WhileBusyEveryCommandAndTheCloseRequestAreIgnored)
{
    Layer l;
    std::vector<int> nested;
    l.target.onCall = [&](const TargetCall& call) {
        if (call.method != "runStandard")
            return;
        EXPECT_TRUE(l.layer.busy());
        nested.push_back(l.layer.execute(menu(7003)));
        nested.push_back(l.layer.execute(menu(4021)));
        nested.push_back(l.layer.execute(menu(1019)));
        nested.push_back(l.layer.closeRequest(Command{1019, CommandOrigin::SaveAndExit, {}}));
        l.layer.post(menu(1012));
        EXPECT_FALSE(l.layer.processQueue());
    };
    l.layer.post(menu(7001));
    l.layer.post(menu(7013));

    EXPECT_FALSE(l.layer.processQueue());
    EXPECT_EQ(nested, std::vector<int>(4, kCommandIgnoredWhileBusy));
    EXPECT_EQ(l.methods(), (std::vector<std::string>{"runStandard", "extractResults"}));
    EXPECT_FALSE(l.layer.busy());
    EXPECT_FALSE(l.layer.exitRequested());
}

TEST(CommandLayer, NestedLoopRunsNothingWhileACommandRuns)
{
    Layer l;
    std::size_t queuedDuringOpen = 0;
    l.target.onCall = [&](const TargetCall& call) {
        if (call.method == "openGraph") {
            EXPECT_FALSE(l.layer.processQueue());
            queuedDuringOpen = l.layer.queuedCount();
        }
    };
    l.layer.post(menu(1002));
    l.layer.post(menu(1005));
    l.layer.processQueue();

    EXPECT_EQ(queuedDuringOpen, 1u);
    EXPECT_EQ(l.methods(), (std::vector<std::string>{"openGraph", "linkAllFiles"}));
}

struct CloseCase {
    std::string name;
    CommandOrigin origin;
    int saveResult;
    std::vector<std::string> methods;
    bool closed;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseRequest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseRequest, ByOrigin)
{
    const CloseCase& c = GetParam();
    Layer l;
    l.target.saveResult = c.saveResult;
    const Command request{command::kExit, c.origin, {}};

    l.layer.execute(request);

    EXPECT_EQ(l.methods(), c.methods);
    for (const TargetCall& call : l.target.calls)
        EXPECT_EQ(call.command, request);
    EXPECT_EQ(l.layer.exitRequested(), c.closed);
    EXPECT_TRUE(l.host.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Origins, CloseRequest,
    ::testing::Values(
        CloseCase{"exit without saving", CommandOrigin::ExitWithoutSaving, 0, {"closeProgram"}, true},
        CloseCase{"save and exit", CommandOrigin::SaveAndExit, 0, {"save", "closeProgram"}, true},
        CloseCase{"failed save keeps the program open", CommandOrigin::SaveAndExit, -32000,
                  {"save"}, false},
        CloseCase{"menu, nothing unsaved", CommandOrigin::Menu, 0, {"closeProgram"}, true},
        CloseCase{"batch, nothing unsaved", CommandOrigin::Batch, 0, {"closeProgram"}, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        return testing::parameterName(info.index, info.param.name);
    });

struct PromptCase {
    Answer answer;
    int saveResult;
    int status;
    bool saved;
};

TEST(SavePrompt, AsksFromTheFirstTimeWhenThereAreUnsavedChanges)
{
    const PromptCase cases[] = {{Answer::Yes, 0, 0, true},
                                {Answer::Yes, -32000, -12, true},
                                {Answer::No, 0, 0, false},
                                {Answer::Cancel, 0, -12, false}};
    for (const PromptCase& c : cases) {
        Layer l;
        l.target.saveResult = c.saveResult;
        l.target.doc.addConstruct();

        l.host.answers.push_back(c.answer);
        EXPECT_EQ(l.layer.savePrompt(menu(1019)), c.status);
        ASSERT_EQ(l.host.boxes.size(), 1u);
        EXPECT_EQ(l.host.boxes[0].caption, "PLS File Save");
        EXPECT_EQ(l.host.boxes[0].text, "Do you want to save your changes?");
        EXPECT_EQ(l.host.boxes[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(l.methods().size(), c.saved ? 1u : 0u);
    }
}

TEST(SavePrompt, NeverAsksForADocumentWithoutUnsavedChanges)
{
    Layer l;
    EXPECT_EQ(l.layer.savePrompt(menu(1001)), 0);
    l.target.doc.addConstruct();
    l.target.doc.undo();
    EXPECT_EQ(l.layer.savePrompt(menu(1019)), 0);
    l.target.doc.addConstruct();
    l.target.doc.markSaved();
    EXPECT_EQ(l.layer.savePrompt(menu(1019)), 0);
    l.target.hasDocument = false;
    EXPECT_EQ(l.layer.savePrompt(menu(1019)), 0);
    EXPECT_TRUE(l.host.boxes.empty());
    EXPECT_TRUE(l.target.calls.empty());
}

TEST(CloseRequest, CancelledPromptKeepsTheProgramOpen)
{
    Layer l;
    l.target.doc.addConstruct();
    l.host.answers.push_back(Answer::Cancel);

    l.layer.execute(menu(1019));

    EXPECT_FALSE(l.layer.exitRequested());
    EXPECT_TRUE(l.target.calls.empty());
    EXPECT_EQ(l.host.boxes.size(), 1u);
}

TEST(CommandLayer, UndoAndRedoActOnTheOpenDocument)
{
    Layer l;
    l.target.doc.addConstruct();
    l.target.doc.addTextItem();
    EXPECT_EQ(l.layer.execute(menu(2001)), 0);
    EXPECT_EQ(l.target.doc.textCount(), 0);
    EXPECT_EQ(l.target.doc.constructCount(), 1);
    EXPECT_EQ(l.layer.execute(menu(2013)), 0);
    EXPECT_EQ(l.target.doc.textCount(), 1);
    EXPECT_EQ(l.layer.execute(menu(2013)), -32000) << "nothing left to redo";
    l.target.hasDocument = false;
    EXPECT_EQ(l.layer.execute(menu(2001)), -32000);
    EXPECT_TRUE(l.host.boxes.empty());
}

TEST(CommandLayer, RawDataReadyFlagStartsCleared)
{
    Layer l;
    EXPECT_FALSE(l.layer.rawDataReady());
    l.target.onCall = [&](const TargetCall&) { l.layer.setRawDataReady(true); };
    l.layer.execute(menu(1002));
    EXPECT_TRUE(l.layer.rawDataReady());
}

}  // namespace
}  // namespace kestrova
