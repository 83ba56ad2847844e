// A command target for tests: records every call with its command or arguments, answers
// with scripted results, and holds a document of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/document.h"
#include "shell/command_target.h"

namespace kestrova {

struct TargetCall {
    std::string method;       // the name of the CommandTarget function called
    Command command;          // for the command functions
    LinkKind kind = LinkKind::RawData;  // for linkFile
    std::string path;         // for linkFile; the model text for importModel
    std::string dataPath;     // for importModel
    bool show = false;        // for showMainWindow
};

class RecordingTarget : public CommandTarget {
public:
    int openGraph(const Command& command) override { return record("openGraph", command, openResult); }
    int openProject(const Command& command) override { return record("openProject", command); }
    int linkAllFiles(const Command& command) override { return record("linkAllFiles", command); }
    int save(const Command& command) override { return record("save", command, saveResult); }
    int saveAs(const Command& command) override { return record("saveAs", command); }
    int setProjectPath(const Command& command) override { return record("setProjectPath", command); }
    int exportResults(const Command& command) override { return record("exportResults", command); }
    int runStandard(const Command& command) override { return record("runStandard", command); }
    int runJackknife(const Command& command) override { return record("runJackknife", command); }
    int runBootstrap(const Command& command) override { return record("runBootstrap", command); }
    int generateMultigroup(const Command& command) override
    {
        return record("generateMultigroup", command);
    }
    int generateDeck(const Command& command) override { return record("generateDeck", command); }
    int runEngine(const Command& command) override { return record("runEngine", command); }
    int extractResults(const Command& command) override { return record("extractResults", command); }
    int runStandardInMemory(const Command& command) override
    {
        return record("runStandardInMemory", command);
    }
    void closeProgram(const Command& command) override { record("closeProgram", command); }
    int linkFile(LinkKind kind, std::string_view path) override;
    int importModel(std::string_view modelFile, std::string_view dataFile,
                    std::string_view graphFile) override;
    void showMainWindow(bool show) override;
    Document* document() override { return hasDocument ? &doc : nullptr; }
    int windowCommand(const Command& command) override
    {
        return record("windowCommand", command, windowResult);
    }

    std::vector<TargetCall> calls;
    std::function<void(const TargetCall&)> onCall;  // runs after each call is recorded
    int openResult = 1;  // openGraph: opened
    int saveResult = 0;
    int linkResult = 0;
    int importResult = 0;
    int windowResult = kCommandUnknown;
    bool hasDocument = true;
    Document doc;

private:
    int record(std::string method, const Command& command, int result = 0);
    void add(TargetCall call);
};

}  // namespace kestrova
