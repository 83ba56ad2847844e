#include "shell/command_table.h"

#include <algorithm>

#include "model/document.h"
#include "shell/command_layer.h"
#include "shell/command_target.h"

namespace kestrova {

namespace {

// An entry whose command is one call on the target.
template <int (CommandTarget::*Call)(const Command&)>
int onTarget(CommandLayer& layer, const Command& command)
{
    return (layer.target().*Call)(command);
}

int closeRequest(CommandLayer& layer, const Command& command)
{
    return layer.closeRequest(command);
}

int batchLine(CommandLayer& layer, const Command& command)
{
    return layer.batchLine(command);
}

// Undo (2001) and Redo (2013) of the last edit of the open document; kFailed when there is
// nothing to undo or redo.
int undo(CommandLayer& layer, const Command&)
{
    Document* document = layer.target().document();
    return document != nullptr && document->undo() ? kOk : kFailed;
}

int redo(CommandLayer& layer, const Command&)
{
    Document* document = layer.target().document();
    return document != nullptr && document->redo() ? kOk : kFailed;
}

constexpr CommandEntry kCommands[] = {
    {command::kOpenGraph, "Open...", false, onTarget<&CommandTarget::openGraph>},
    {command::kOpenProject, "(open project)", false, onTarget<&CommandTarget::openProject>},
    {command::kLinkAllFiles, "Links", false, onTarget<&CommandTarget::linkAllFiles>},
    {command::kSave, "Save", false, onTarget<&CommandTarget::save>},
    {command::kSaveAs, "Save as", false, onTarget<&CommandTarget::saveAs>},
    {command::kExit, "Exit", false, closeRequest},
    {command::kSetProjectPath, "(set project path)", false,
     onTarget<&CommandTarget::setProjectPath>},
    {command::kBatchLine, "(batch command file)", false, batchLine},
    {command::kExportResults, "Export Results...", true, onTarget<&CommandTarget::exportResults>},
    {command::kUndo, "Undo", false, undo},
    {command::kRedo, "Redo", false, redo},
    {command::kRunStandard, "Generate, Run, Extract", true,
     onTarget<&CommandTarget::runStandard>},
    {command::kRunJackknife, "Generate Jackknife", true, onTarget<&CommandTarget::runJackknife>},
    {command::kRunBootstrap, "Generate Bootstrap", true, onTarget<&CommandTarget::runBootstrap>},
    {command::kGenerateMultigroup, "Generate Multigroup", true,
     onTarget<&CommandTarget::generateMultigroup>},
    {command::kGenerateDeck, "Generate PLS Deck", true, onTarget<&CommandTarget::generateDeck>},
    {command::kRunEngine, "Run PLS Program", true, onTarget<&CommandTarget::runEngine>},
    {command::kExtractResults, "Extract Results", true,
     onTarget<&CommandTarget::extractResults>},
    {command::kRunStandardInMemory, "(standard run, results kept in memory)", true,
     onTarget<&CommandTarget::runStandardInMemory>},
};

static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands),
                             [](const CommandEntry& a, const CommandEntry& b) {
                                 return a.number < b.number;
                             }));

}  // namespace

std::span<const CommandEntry> commandTable()
{
    return kCommands;
}

const CommandEntry* findCommand(int number)
{
    const auto found = std::lower_bound(
        std::begin(kCommands), std::end(kCommands), number,
        [](const CommandEntry& entry, int n) { return entry.number < n; });
    return found != std::end(kCommands) && found->number == number ? found : nullptr;
}

}  // namespace kestrova
