// Where a batch command file stands, and the one message that tells a user without a window
// why it stopped early.
#pragma once

#include <string>

namespace kestrova {

enum class BatchState {
    NotStarted,
    Open,              // lines pending; the command the last line posted continues it
    Idle,              // still open, but the last line was ignored and posted no command
    Finished,          // closed by the end of the file or QUIT_MACRO
    Exiting,           // closed by an exit statement, whose close request ends the program
    Stopped,           // closed from outside (stop)
    CannotOpen,        // the file could not be read; status holds the code
    UnknownStatement,  // closed by an unknown statement or keyword
    StatementFailed,   // closed by a statement that could not be carried out
    LineTooLong,       // closed by a line longer than the longest a batch file may hold
    CountOutOfRange,   // closed by a count outside its range; status holds the largest
};

struct BatchReport {
    BatchState state = BatchState::NotStarted;
    std::string file;    // the batch file as named
    int lineNumber = 0;  // of the last line read, counting every line from 1
    std::string line;    // that line without its line end
    int status = 0;      // the failure's status code
};

// True when REPORT leaves a batch that ended (or stands still) before its work was done.
bool endedAbnormally(const BatchReport& report);

// One line for the user saying why the batch of REPORT ended abnormally, naming the file
// and, where a line is at fault, its number and text. Empty when it did not end abnormally.
std::string batchStopMessage(const BatchReport& report);

}  // namespace kestrova
