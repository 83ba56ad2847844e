// What a run leaves behind when it is interrupted by SIGINT or SIGTERM: the files it was
// writing and the earlier results they were about to replace are removed, one line on
// standard error names what was stopped, and the process ends with 128 + the signal number
// (130 for SIGINT, 143 for SIGTERM).
//
// Signals reach a process, not an object, so the registry below is process-wide: the
// headless runner installs the handlers, and the stages of a run register what they write
// through the scoped objects. Without installed handlers the registry is never read.
#pragma once

#include <string_view>

namespace kestrova::interruption {

// Installs the SIGINT and SIGTERM handlers; PROGRAM starts the line they write.
void install(std::string_view program);

// For its lifetime, names the activity in progress ("the bootstrap run of <BOOT.pls>") in
// the line written on an interruption. Activities nest; the innermost is named.
class Activity {
public:
    explicit Activity(std::string_view text);
    ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

private:
    int slot_;
};

// For its lifetime, marks the file PATH as incomplete (being written, or an earlier run's
// result that the run in progress is about to replace): an interruption removes it.
class PartialFile {
public:
    // A file of the program's own (a lock file) is removed without being named: QUIET.
    explicit PartialFile(std::string_view path, bool quiet = false);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

private:
    int slot_;
};

}  // namespace kestrova::interruption
