// Advisory locks that keep two runs off the same files: a run locks its deck and listing
// for as long as it uses them, and a second run on the same files refuses at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "support/interruption.h"

namespace kestrova {

// The lock of one file, held through the hidden lock file ".<name>.lock" beside it, which
// holds the owner's process id. The kernel drops the lock when its owner ends, so a lock left
// by a killed run never blocks; the lock file is removed when the lock is released.
class FileLock {
public:
    struct Taken {
        std::unique_ptr<FileLock> lock;  // null when the lock could not be taken
        long otherProcess = 0;           // the holder's process id when known, else 0
        bool heldElsewhere = false;      // false: the lock file could not be made
    };

    // Takes the lock of PATH without waiting.
    static Taken take(std::string_view path);

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    const std::string& path() const { return path_; }

private:
    FileLock(std::string path, std::string lockFile, int fd);

    std::string path_;
    std::string lockFile_;
    int fd_;
    interruption::PartialFile removedOnInterrupt_;
};

// The text for a lock of PATH that could not be taken.
std::string lockRefusedMessage(std::string_view path, const FileLock::Taken& taken);

}  // namespace kestrova
