#include "support/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>

namespace kestrova {

namespace {

std::string lockFileFor(std::string_view path)
{
    const std::filesystem::path target{std::string(path)};
    return (target.parent_path() / ("." + target.filename().string() + ".lock")).string();
}

// Locks the whole file FD for writing without waiting. The lock belongs to the open file
// description, so closing other descriptors of the file in this process keeps it.
bool lockWhole(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

long ownerRecordedIn(int fd)
{
    char text[32] = {};
    const ssize_t count = ::pread(fd, text, sizeof text - 1, 0);
    long pid = 0;
    if (count > 0)
        std::from_chars(text, text + count, pid);
    return pid;
}

}  // namespace

FileLock::FileLock(std::string path, std::string lockFile, int fd)
    : path_(std::move(path)), lockFile_(std::move(lockFile)), fd_(fd),
      removedOnInterrupt_(lockFile_, true)
{
}

FileLock::~FileLock()
{
    ::unlink(lockFile_.c_str());
    ::close(fd_);
}

FileLock::Taken FileLock::take(std::string_view path)
{
    const std::string lockFile = lockFileFor(path);
    // A releasing run removes its lock file before it lets go of the lock; whoever locked
    // that removed file looks again at the name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return {};
        if (!lockWhole(fd)) {
            const bool busy = errno == EAGAIN || errno == EACCES;
            // The holder writes its process id right after it took the lock.
            long owner = 0;
            for (int look = 0; busy && owner == 0 && look < 50; ++look) {
                owner = ownerRecordedIn(fd);
                if (owner == 0)
                    ::usleep(1000);
            }
            ::close(fd);
            return {nullptr, owner, busy};
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::stat(lockFile.c_str(), &named) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            ::close(fd);
            return {};
        }
        return {std::unique_ptr<FileLock>(new FileLock(std::string(path), lockFile, fd)), 0, false};
    }
    return {};
}

std::string lockRefusedMessage(std::string_view path, const FileLock::Taken& taken)
{
    if (!taken.heldElsewhere)
        return "The file <" + std::string(path) +
               "> could not be locked for this run: its lock file cannot be made.";
    const std::string owner = taken.otherProcess > 0
                                  ? "another run (process " + std::to_string(taken.otherProcess) + ")"
                                  : "another run";
    return "The file <" + std::string(path) + "> is in use by " + owner +
           ". Wait until that run has ended, or give this run other file names.";
}

}  // namespace kestrova
