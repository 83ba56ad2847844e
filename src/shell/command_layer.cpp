#include "shell/command_layer.h"

#include "model/document.h"
#include "shell/command_table.h"
#include "shell/command_target.h"
#include "support/host.h"

namespace kestrova {

namespace {

// The status of a save prompt the user cancelled.
constexpr int kCancelled = -12;

}  // namespace

CommandLayer::CommandLayer(CommandTarget& target, Host& host)
    : target_(target), host_(host), batch_(queue_, target)
{
}

void CommandLayer::post(Command command)
{
    if (!busy_)
        queue_.post(std::move(command));
}

int CommandLayer::execute(const Command& command)
{
    if (busy_)
        return kCommandIgnoredWhileBusy;
    const CommandEntry* entry = findCommand(command.number);
    int status = kCommandUnknown;
    if (entry != nullptr) {
        busy_ = entry->holdsBusyFlag;
        status = entry->run(*this, command);
        busy_ = false;
    } else {
        status = target_.windowCommand(command);
    }
    host_.helpLine("Ready");
    if (command.origin == CommandOrigin::Batch)
        batch_.nextLine();
    return status;
}

bool CommandLayer::processQueue()
{
    if (processing_)
        return exitRequested_;
    processing_ = true;
    while (!exitRequested_) {
        std::optional<Command> command = queue_.take();
        if (!command)
            break;
        execute(*command);
    }
    processing_ = false;
    return exitRequested_;
}

int CommandLayer::savePrompt(const Command& command)
{
    // A document without unsaved changes has nothing to lose.
    const Document* document = target_.document();
    if (document == nullptr || !document->modified())
        return kOk;
    switch (host_.messageBox("PLS File Save", "Do you want to save your changes?",
                             Icon::Question, Buttons::YesNoCancel)) {
    case Answer::Cancel:
        return kCancelled;
    case Answer::Yes:
        return target_.save(command) == kOk ? kOk : kCancelled;
    case Answer::No:
    case Answer::Ok:
        break;
    }
    return kOk;
}

int CommandLayer::closeRequest(const Command& command)
{
    if (busy_)
        return kCommandIgnoredWhileBusy;
    int status = kOk;
    if (command.origin == CommandOrigin::SaveAndExit)
        status = target_.save(command);
    else if (command.origin != CommandOrigin::ExitWithoutSaving)
        status = savePrompt(command);
    if (status != kOk)
        return status;
    target_.closeProgram(command);
    exitRequested_ = true;
    return kOk;
}

int CommandLayer::batchLine(const Command& command)
{
    if (command.origin == CommandOrigin::Batch)
        return kOk;
    const int status = batch_.start(command.arguments.batchFile);
    if (status == kOk)
        batch_.nextLine();
    return status;
}

}  // namespace kestrova
