#include "support/file_identity.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/file_lock.h"
#include "support/file_stream.h"
#include "temp_dir.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

struct Names {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};

class SameFile : public ::testing::TestWithParam<Names> {};

// In a directory holding data.raw, a link alias.raw to it, a hard link hard.raw and a
// subdirectory sub; model.pls does not exist.
TEST_P(SameFile, ComparesByIdentityOrByResolvedName)
{
    TempDir dir;
    writeFile(dir / "data.raw", "x y\n1 2\n");
    fs::create_symlink(dir / "data.raw", dir / "alias.raw");
    fs::create_hard_link(dir / "data.raw", dir / "hard.raw");
    fs::create_directory(dir / "sub");
    const auto in = [&](const char* name) {
        return std::string(name).empty() ? std::string() : (dir / name).string();
    };
    EXPECT_EQ(sameFile(in(GetParam().a), in(GetParam().b)), GetParam().same);
}

const Names kNames[] = {
    {"OneName", "data.raw", "data.raw", true},
    {"SymbolicLink", "alias.raw", "data.raw", true},
    {"HardLink", "hard.raw", "data.raw", true},
    {"DotDotPath", "sub/../data.raw", "data.raw", true},
    {"MissingFileSameName", "sub/../model.pls", "model.pls", true},
    {"MissingFileOtherName", "model.pls", "model.lst", false},
    {"OtherFile", "data.raw", "sub", false},
    {"EmptyName", "", "", false},
};

INSTANTIATE_TEST_SUITE_P(Names, SameFile, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunInputs, NamesTheInputAnOutputWouldReplace)
{
    TempDir dir;
    writeFile(dir / "data.raw", "x\n1\n");
    RunInputs inputs;
    inputs.add("");
    inputs.add((dir / "model.gph").string());
    inputs.add((dir / "data.raw").string());
    EXPECT_EQ(inputs.files().size(), 2u);
    EXPECT_EQ(inputs.replacedBy((dir / "sub" / ".." / "data.raw").string()), (dir / "data.raw").string());
    EXPECT_EQ(inputs.replacedBy((dir / "model.gph").string()), (dir / "model.gph").string());
    EXPECT_TRUE(inputs.replacedBy((dir / "model.pls").string()).empty());
    EXPECT_EQ(replacedInputMessage("a.pls", "a.raw"),
              "The output file <a.pls> is the same file as <a.raw>, which this run reads. "
              "Nothing was written to it; link another name for the output.");
}

TEST(FileLock, SecondLockOfAFileIsRefusedWithTheHoldersProcess)
{
    TempDir dir;
    const std::string deck = (dir / "model.pls").string();
    FileLock::Taken first = FileLock::take(deck);
    ASSERT_TRUE(first.lock);
    const FileLock::Taken second = FileLock::take(deck);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_EQ(second.otherProcess, ::getpid());
    // Another file is not locked, and the deck is free again once the first lock goes.
    EXPECT_TRUE(FileLock::take((dir / "model.lst").string()).lock);
    first.lock.reset();
    EXPECT_FALSE(fs::exists(dir / ".model.pls.lock"));
    EXPECT_TRUE(FileLock::take(deck).lock);
}

TEST(FileLock, LockFileThatCannotBeMadeIsSaidSo)
{
    const FileLock::Taken taken = FileLock::take("/nonexistent-directory/model.pls");
    EXPECT_FALSE(taken.lock);
    EXPECT_FALSE(taken.heldElsewhere);
    EXPECT_EQ(lockRefusedMessage("/nonexistent-directory/model.pls", taken),
              "The file </nonexistent-directory/model.pls> could not be locked for this run: "
              "its lock file cannot be made.");
}

TEST(FileStream, ReadingAFifoOrADeviceIsRefusedWithoutWaiting)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string& path : {(dir / "fifo").string(), std::string("/dev/zero")}) {
        const FileStream::Opened opened = FileStream::open(path, OpenMode::Read);
        EXPECT_FALSE(opened.stream) << path;
        EXPECT_EQ(opened.status, sio::kNotRegularFile) << path;
    }
    // Writing to a device stays possible.
    EXPECT_TRUE(FileStream::open("/dev/null", OpenMode::Write).stream);
}

}  // namespace
}  // namespace kestrova
