#include "doubles/recording_target.h"

namespace kestrova {

int RecordingTarget::linkFile(LinkKind kind, std::string_view path)
{
    TargetCall call;
    call.method = "linkFile";
    call.kind = kind;
    call.path = path;
    add(std::move(call));
    return linkResult;
}

int RecordingTarget::importModel(std::string_view modelFile, std::string_view dataFile,
                                 std::string_view)
{
    TargetCall call;
    call.method = "importModel";
    call.path = modelFile;
    call.dataPath = dataFile;
    add(std::move(call));
    return importResult;
}

void RecordingTarget::showMainWindow(bool show)
{
    TargetCall call;
    call.method = "showMainWindow";
    call.show = show;
    add(std::move(call));
}

int RecordingTarget::record(std::string method, const Command& command, int result)
{
    TargetCall call;
    call.method = std::move(method);
    call.command = command;
    add(std::move(call));
    return result;
}

void RecordingTarget::add(TargetCall call)
{
    calls.push_back(std::move(call));
    if (onCall)
        onCall(calls.back());
}

}  // namespace kestrova
