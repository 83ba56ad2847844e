#include "support/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "support/temporary_name.h"

namespace kestrova {

namespace {

// A new file beside the target; it holds the new contents until it is renamed.
struct TemporaryFile {
    std::string name;
    int fd = -1;
};

// Creates a new empty file beside TARGET under a temporary name; a descriptor of -1 when
// none could be made.
TemporaryFile createTemporaryFile(const std::filesystem::path& target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        TemporaryFile file{temporaryNameFor(target.string(), attempt), -1};
        file.fd = ::open(file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd >= 0 || errno != EEXIST)
            return file;
    }
    return {};
}

void syncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool replaceFile(const std::filesystem::path& path, std::string_view bytes, bool createDirectory)
{
    namespace fs = std::filesystem;
    if (path.empty() || path.native().find('\0') != std::string::npos)
        return false;
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(target, error)) {
        target = fs::canonical(target, error);
        if (error)
            return false;
    }
    fs::path directory = target.parent_path();
    if (directory.empty())
        directory = ".";
    if (createDirectory)
        fs::create_directories(directory, error);

    // What an interrupted replacement of this file left behind goes now.
    removeStaleTemporaries(target.string());
    TemporaryFile file = createTemporaryFile(target);
    if (file.fd < 0)
        return false;
    struct stat info {};
    bool ok = ::stat(target.c_str(), &info) != 0 || ::fchmod(file.fd, info.st_mode & 07777) == 0;
    ok = ok && writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    ok = ::close(file.fd) == 0 && ok;
    ok = ok && ::rename(file.name.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(file.name.c_str());
        return false;
    }
    syncDirectory(directory);
    return true;
}

}  // namespace kestrova
