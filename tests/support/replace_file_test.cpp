#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/replace_file.h"
#include "temp_dir.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

int entriesIn(const std::filesystem::path& directory)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
        ++count;
    return count;
}

TEST(ReplaceFile, ReplacesTheFileWithExactlyTheBytesAndKeepsItsPermissions)
{
    TempDir dir;
    const auto path = dir / "model.gph";
    writeFile(path, "old contents that are longer than the new ones");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string bytes("new\r\n\0\xff", 7);
    ASSERT_TRUE(replaceFile(path, bytes));
    EXPECT_EQ(readFile(path), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesIn(dir.path()), 1) << "no temporary file is left";
}

TEST(ReplaceFile, AFailedReplacementLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    TempDir dir;
    // A directory in the target's place: everything is written, but the rename must fail.
    std::filesystem::create_directory(dir / "busy");
    writeFile(dir / "busy" / "inside", "kept");
    EXPECT_FALSE(replaceFile(dir / "busy", "new"));
    EXPECT_EQ(readFile(dir / "busy" / "inside"), "kept");
    EXPECT_EQ(entriesIn(dir.path()), 1);

    EXPECT_FALSE(replaceFile(dir / "missing" / "file", "new"));
    EXPECT_FALSE(replaceFile("", "new"));
    EXPECT_FALSE(replaceFile(std::string("a\0b", 3), "new"));
}

TEST(ReplaceFile, MakesMissingDirectoriesOnlyWhenAsked)
{
    TempDir dir;
    const auto path = dir / "config" / "kestrova" / "kestrova.ini";
    EXPECT_FALSE(replaceFile(path, "x"));
    ASSERT_TRUE(replaceFile(path, "[S]\n", true));
    EXPECT_EQ(readFile(path), "[S]\n");
}

TEST(ReplaceFile, ReplacesTheFileBehindASymbolicLinkAndKeepsTheLink)
{
    TempDir dir;
    writeFile(dir / "real.gph", "old");
    std::filesystem::create_symlink(dir / "real.gph", dir / "link.gph");
    ASSERT_TRUE(replaceFile(dir / "link.gph", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.gph"));
    EXPECT_EQ(readFile(dir / "real.gph"), "new");
}

}  // namespace
}  // namespace kestrova
