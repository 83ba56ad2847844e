// The command layer both front ends drive: commands as (number, origin) from the command
// table, the queue of posted commands, the busy flag, the raw-data-ready flag, the close
// request with its save prompt, and the batch command file, which goes on after every
// command of origin 2.
//
// A front end posts commands (menu items with origin 0, the start-up command with origin 1)
// and calls processQueue() whenever commands may be waiting; it ends when exitRequested().
#pragma once

#include <cstddef>

#include "shell/batch_interpreter.h"
#include "shell/command.h"
#include "shell/command_queue.h"

namespace kestrova {

class CommandTarget;
class Host;

class CommandLayer {
public:
    // Acts on TARGET and talks to the user through HOST; both must outlive the layer.
    CommandLayer(CommandTarget& target, Host& host);
    CommandLayer(const CommandLayer&) = delete;
    CommandLayer& operator=(const CommandLayer&) = delete;

    // Queues COMMAND; while busy it is dropped, as every command is then.
    void post(Command command);
    // Runs COMMAND now: the handler's status; a number not in the table goes to the
    // target's windowCommand (kCommandUnknown when it has none); kCommandIgnoredWhileBusy
    // while busy. The help line then says "Ready", and after a command of
    // origin 2 the batch goes on with its next line.
    int execute(const Command& command);
    // Runs the queued commands in order until the queue is empty or exit was requested, and
    // returns exitRequested(). A call made while the queue is being run returns at once.
    bool processQueue();

    // The close request (command 1019): ignored while busy; origin 4 saves without asking,
    // origin 3 closes without asking, any other origin asks first (see savePrompt). The
    // program is not closed when the save it asked for fails or the user cancels.
    int closeRequest(const Command& command);
    // Command 1021: with origin 0 or 1 starts the batch file arguments.batchFile and runs
    // its first line; with origin 2 nothing more than the batch's next line.
    int batchLine(const Command& command);
    // The save prompt of New and the close request: 0 to go on, -12 when the caller must
    // stop. A document without unsaved changes is not asked about; otherwise the prompt
    // asks Yes/No/Cancel, and Yes saves the document (COMMAND is handed to the save); a
    // failed save also stops.
    int savePrompt(const Command& command);

    bool busy() const { return busy_; }
    bool rawDataReady() const { return rawDataReady_; }
    // Set by whoever reads the linked raw data file: READY when it was read without error.
    void setRawDataReady(bool ready) { rawDataReady_ = ready; }
    bool exitRequested() const { return exitRequested_; }
    std::size_t queuedCount() const { return queue_.size(); }

    CommandTarget& target() { return target_; }
    Host& host() { return host_; }
    BatchInterpreter& batch() { return batch_; }
    const BatchInterpreter& batch() const { return batch_; }

private:
    CommandTarget& target_;
    Host& host_;
    CommandQueue queue_;
    BatchInterpreter batch_;
    bool busy_ = false;
    bool rawDataReady_ = false;
    bool exitRequested_ = false;
    bool processing_ = false;
};

}  // namespace kestrova
