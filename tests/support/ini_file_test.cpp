#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/ini_file.h"
#include "temp_dir.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(IniFile, ReadsNamesWithoutRegardToCaseAndTrimsValues)
{
    TempDir dir;
    writeFile(dir / "k.ini",
              "; settings\r\n[Kestrova]\r\n  Dimensions =  3 \t\r\nOWNER=Ada Lovelace\r\n"
              "[Other]\r\nDimensions=9\r\n");
    IniFile ini(dir / "k.ini");
    EXPECT_EQ(ini.getString("KESTROVA", "dimensions", "?"), "3");
    EXPECT_EQ(ini.getInt("kestrova", "DIMENSIONS", -1), 3);
    EXPECT_EQ(ini.getString("kestrova", "Owner", "?"), "Ada Lovelace");
    EXPECT_EQ(ini.getString("other", "dimensions", "?"), "9");
    EXPECT_EQ(ini.getString("Kestrova", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.getString("Missing", "Dimensions", "fallback"), "fallback");
}

TEST(IniFile, MalformedFilesReadAsDefaults)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary junk", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\r\r\n[\0]=\x80", 20)},
        {"NUL inside names", std::string("[S\0]\nK\0=1\n[S]\0\nK=\0", 18)},
        {"lines without =", "[S]\nK\njunk line\n=1\n"},
        {"unclosed section", "[S\nK=1\n"},
        {"key before any section", "K=1\n"},
        {"huge line", "[S]\n" + std::string(2'000'000, 'x') + "\n" + std::string(1'000'000, '=')},
        {"empty file", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeFile(dir / "bad.ini", c.bytes);
        IniFile ini(dir / "bad.ini");
        EXPECT_EQ(ini.getString("S", "K", "default"), "default") << c.what;
        EXPECT_EQ(ini.getInt("S", "K", 7), 7) << c.what;
        // The junk stays, and the file still takes new settings.
        EXPECT_TRUE(ini.write("New", "Key", "value")) << c.what;
        EXPECT_EQ(ini.getString("new", "key", ""), "value") << c.what;
        EXPECT_EQ(readFile(dir / "bad.ini").find(c.bytes.substr(0, 3)), 0u) << c.what;
    }
}

TEST(IniFile, UnreadableFileReadsAsDefaultsAndIsNeverReplaced)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "directory.ini");
    writeFile(dir / "plain", "not a directory");
    const std::string oversized = "[S]\nK=1\n" + std::string(17 * 1024 * 1024, ';');
    writeFile(dir / "oversized.ini", oversized);

    for (const auto& path : {dir / "directory.ini", dir / "plain" / "k.ini", dir / "oversized.ini"}) {
        IniFile ini(path);
        EXPECT_EQ(ini.getString("S", "K", "default"), "default") << path;
        EXPECT_FALSE(ini.write("S", "K", "2")) << path;
        EXPECT_FALSE(ini.deleteKey("S", "K")) << path;
        EXPECT_FALSE(ini.deleteSection("S")) << path;
    }
    EXPECT_EQ(readFile(dir / "oversized.ini").size(), oversized.size());
}

TEST(IniFile, WriteKeepsOtherSectionsAndComments)
{
    TempDir dir;
    const auto path = dir / "k.ini";
    writeFile(path,
              "; Kestrova settings\r\n"
              "[KESTROVA]\r\n"
              "Dimensions=3\r\n"
              "# kept\r\n"
              "\r\n"
              "[Recent]\r\n"
              "File1=/data/a.plm\r\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.write("kestrova", "DIMENSIONS", "4"));
    EXPECT_TRUE(ini.write("Kestrova", "Owner", "Ada"));
    EXPECT_TRUE(ini.write("Window", "Left", "10"));
    EXPECT_EQ(readFile(path),
              "; Kestrova settings\n"
              "[KESTROVA]\n"
              "DIMENSIONS=4\n"
              "# kept\n"
              "Owner=Ada\n"
              "\n"
              "[Recent]\n"
              "File1=/data/a.plm\n"
              "[Window]\n"
              "Left=10\n");
}

TEST(IniFile, DeleteKeyAndSection)
{
    TempDir dir;
    const auto path = dir / "k.ini";
    writeFile(path, "[A]\nx=1\ny=2\n; about B\n[B]\nz=3\n[a]\nx=4\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.deleteKey("a", "X"));
    EXPECT_EQ(readFile(path), "[A]\ny=2\n; about B\n[B]\nz=3\n[a]\n");
    EXPECT_TRUE(ini.deleteSection("b"));
    EXPECT_EQ(readFile(path), "[A]\ny=2\n; about B\n[a]\n");
    EXPECT_TRUE(ini.deleteSection("A"));
    EXPECT_EQ(readFile(path), "");
    EXPECT_TRUE(ini.deleteKey("Missing", "x"));
    EXPECT_TRUE(ini.deleteSection("Missing"));
}

TEST(IniFile, FileEndingWithoutALineBreak)
{
    TempDir dir;
    const auto path = dir / "k.ini";
    writeFile(path, "[S]\rA=1\rB = last");
    IniFile ini(path);
    EXPECT_EQ(ini.getString("S", "B", ""), "last");
    EXPECT_TRUE(ini.write("S", "C", "3"));
    EXPECT_EQ(readFile(path), "[S]\nA=1\nB = last\nC=3\n");
}

TEST(IniFile, MissingFileIsCreatedOnTheFirstWriteOnly)
{
    TempDir dir;
    const auto path = dir / "config" / "kestrova" / "kestrova.ini";
    IniFile ini(path);
    EXPECT_EQ(ini.getString("S", "K", "default"), "default");
    EXPECT_TRUE(ini.deleteKey("S", "K"));
    EXPECT_TRUE(ini.deleteSection("S"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(ini.write("S", "K", "v"));
    EXPECT_EQ(readFile(path), "[S]\nK=v\n");
}

TEST(IniFile, RefusesWhatTheFileCannotHold)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"", "K", "v"},     {"A]B", "K", "v"},  {" S", "K", "v"}, {"S\n", "K", "v"},
        {"S", "", "v"},     {"S", "K=1", "v"},  {"S", "K ", "v"}, {"S", ";K", "v"},
        {"S", "[K", "v"},   {"S", "K", "a\nb"}, {"S", "K", "a\rb"},
    };
    TempDir dir;
    IniFile ini(dir / "k.ini");
    for (const Case& c : cases)
        EXPECT_FALSE(ini.write(c.section, c.key, c.value)) << c.section << "|" << c.key;
    EXPECT_FALSE(std::filesystem::exists(dir / "k.ini"));
}

TEST(IniFile, RewriteLeavesNoTemporaryFileAndKeepsPermissions)
{
    TempDir dir;
    const auto path = dir / "k.ini";
    writeFile(path, "[S]\nK=1\n");
    ::chmod(path.c_str(), 0600);
    IniFile ini(path);
    EXPECT_TRUE(ini.write("S", "K", "2"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int files = 0;
    for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniFile, WritesThroughASymbolicLink)
{
    TempDir dir;
    writeFile(dir / "real.ini", "[S]\nK=1\n");
    std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
    IniFile ini(dir / "link.ini");
    EXPECT_TRUE(ini.write("S", "K", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(readFile(dir / "real.ini"), "[S]\nK=2\n");
}

}  // namespace
}  // namespace kestrova
