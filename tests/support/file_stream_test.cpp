#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/file_stream.h"
#include "support/message_reporter.h"
#include "doubles/recording_host.h"
#include "temp_dir.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

using Lines = std::vector<std::pair<std::string, int>>;

// Every line of STREAM with its result, up to and including the first non-zero result.
Lines readAllLines(FileStream& stream, std::size_t size = 256)
{
    Lines lines;
    for (;;) {
        std::string line;
        const int status = stream.readLine(line, size);
        lines.emplace_back(line, status);
        if (status != sio::kOk && status != sio::kLineTooLong)
            return lines;
    }
}

std::unique_ptr<FileStream> openOrFail(const std::filesystem::path& path, OpenMode mode)
{
    auto [stream, status] = FileStream::open(path.string(), mode);
    EXPECT_EQ(status, sio::kOk) << path;
    return std::move(stream);
}

TEST(FileStream, ReadLineAcceptsEveryLineEndAndReportsTheEndOfTheFile)
{
    struct Case {
        const char* name;
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"LF", "one\ntwo\n", {{"one\n", 0}, {"two\n", 0}, {"", 255}}},
        {"CR LF", "one\r\ntwo\r\n", {{"one\n", 0}, {"two\n", 0}, {"", 255}}},
        {"lone CR", "one\rtwo\r", {{"one\n", 0}, {"two\n", 0}, {"", 255}}},
        {"no final line break", "one\r\ntwo", {{"one\n", 0}, {"two", 255}}},
        {"empty lines", "\r\n\n\r", {{"\n", 0}, {"\n", 0}, {"\n", 0}, {"", 255}}},
        {"empty file", "", {{"", 255}}},
        {"0xFF and NUL are data", std::string("a\xff\0b\n", 5), {{std::string("a\xff\0b\n", 5), 0}, {"", 255}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeFile(dir / "lines.txt", c.bytes);
        auto file = openOrFail(dir / "lines.txt", OpenMode::Read);
        ASSERT_TRUE(file);
        EXPECT_EQ(readAllLines(*file), c.expected) << c.name << " (file)";
        auto memory = FileStream::openMemory(c.bytes).stream;
        EXPECT_EQ(readAllLines(*memory), c.expected) << c.name << " (memory)";
    }
}

TEST(FileStream, LongLineIsCutAndTheRestOfItSkipped)
{
    struct Case {
        std::string bytes;
        std::size_t size;
        Lines expected;
    } cases[] = {
        {"abcdefgh\nxy\n", 4, {{"abcd", 2001}, {"xy\n", 0}, {"", 255}}},
        // The line end must fit as well.
        {"abcd\r\nxy", 4, {{"abcd", 2001}, {"xy", 255}}},
        {"abc\nxy", 4, {{"abc\n", 0}, {"xy", 255}}},
        {"abcdefgh", 4, {{"abcd", 2001}, {"", 255}}},
        // A line longer than the stream's buffer reads whole when the caller has room.
        {std::string(20000, 'x') + "\r\nz", 30000, {{std::string(20000, 'x') + "\n", 0}, {"z", 255}}},
        {std::string(20000, 'x') + "\nz", 100, {{std::string(100, 'x'), 2001}, {"z", 255}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeFile(dir / "long.txt", c.bytes);
        auto file = openOrFail(dir / "long.txt", OpenMode::Read);
        ASSERT_TRUE(file);
        EXPECT_EQ(readAllLines(*file, c.size), c.expected) << c.bytes.substr(0, 20);
    }
}

TEST(FileStream, CharacterReaderReturnsEveryByteAndADistinctEndOfFile)
{
    auto stream = FileStream::openMemory(std::string("a\xff\r\nb\rc\0", 8)).stream;
    std::vector<int> read;
    for (int c = stream->getCharacter(); c != sio::kEndOfFile; c = stream->getCharacter())
        read.push_back(c);
    EXPECT_EQ(read, (std::vector<int>{'a', 0xff, '\n', 'b', '\n', 'c', 0}));
    EXPECT_EQ(stream->getCharacter(), sio::kEndOfFile);
}

TEST(FileStream, UngetGivesTheLastCharacterBackEvenAcrossABufferBoundary)
{
    // The CR LF pair straddles the end of the first buffer.
    TempDir dir;
    writeFile(dir / "edge.txt", std::string(sio::kBufferSize - 1, 'x') + "\r\n-5");
    auto stream = openOrFail(dir / "edge.txt", OpenMode::Read);
    ASSERT_TRUE(stream);
    std::string skipped(sio::kBufferSize - 1, '\0');
    ASSERT_EQ(stream->readBlock(skipped.data(), skipped.size()), skipped.size());

    EXPECT_EQ(stream->getCharacter(), '\n');
    stream->ungetCharacter();
    EXPECT_EQ(stream->getCharacter(), '\n');
    EXPECT_EQ(stream->getCharacter(), '-');
    stream->ungetCharacter();
    EXPECT_EQ(stream->tell(), static_cast<std::int64_t>(sio::kBufferSize) + 1);
    EXPECT_EQ(stream->getCharacter(), '-');
    EXPECT_EQ(stream->getCharacter(), '5');
    EXPECT_EQ(stream->getCharacter(), sio::kEndOfFile);
    stream->ungetCharacter();  // nothing to give back after the end
    EXPECT_EQ(stream->getCharacter(), sio::kEndOfFile);
}

TEST(FileStream, SeekAndPatchKeepsBothChanges)
{
    TempDir dir;
    const auto path = dir / "deck.txt";
    auto stream = openOrFail(path, OpenMode::Write);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->writeLine("CASES 0000"), 0);
    for (int i = 0; i < 3000; ++i)  // well past one buffer
        ASSERT_EQ(stream->writeLine("1.0 2.0 3.0"), 0);
    ASSERT_EQ(stream->seek(0, SeekOrigin::End), 0);
    const std::int64_t end = stream->tell();
    EXPECT_EQ(end, 12 + 3000 * 13);
    ASSERT_EQ(stream->writeBlock("STOP", 4), 4u);
    ASSERT_EQ(stream->seek(6, SeekOrigin::Start), 0);
    ASSERT_EQ(stream->writeBlock("3000", 4), 4u);
    EXPECT_EQ(sio::close(std::move(stream)), 0);

    const std::string bytes = readFile(path);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(end) + 4);
    EXPECT_EQ(bytes.substr(0, 12), "CASES 3000\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 17), "1.0 2.0 3.0\r\nSTOP");
}

TEST(FileStream, BlocksRoundTripThroughManyBuffers)
{
    TempDir dir;
    std::string data;
    for (int i = 0; i < 50000; ++i)
        data += static_cast<char>(i * 7);
    auto stream = openOrFail(dir / "blocks.bin", OpenMode::ReadWrite);
    ASSERT_TRUE(stream);
    for (std::size_t done = 0; done < data.size(); done += 333)
        ASSERT_EQ(stream->writeBlock(data.data() + done, std::min<std::size_t>(333, data.size() - done)),
                  std::min<std::size_t>(333, data.size() - done));
    ASSERT_EQ(stream->seek(0, SeekOrigin::Start), 0);
    std::string back(data.size() + 10, '\0');
    EXPECT_EQ(stream->readBlock(back.data(), back.size()), data.size());
    back.resize(data.size());
    EXPECT_EQ(back, data);
}

TEST(FileStream, LargeBlocksAfterAPartialBufferKeepPositionsAndBytes)
{
    TempDir dir;
    std::string data;
    for (int i = 0; i < 5 * static_cast<int>(sio::kBufferSize) + 123; ++i)
        data += static_cast<char>(i * 13);
    auto stream = openOrFail(dir / "large.bin", OpenMode::ReadWrite);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->writeBlock("HEAD", 4), 4u);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(stream->writeBlock(data.data(), data.size()), data.size());
        EXPECT_EQ(stream->tell(), static_cast<std::int64_t>(4 + (round + 1) * data.size()));
    }
    ASSERT_EQ(stream->writeBlock("TAIL", 4), 4u);
    ASSERT_EQ(stream->seek(1, SeekOrigin::Start), 0);
    ASSERT_EQ(stream->writeBlock("ea", 2), 2u);
    EXPECT_EQ(sio::close(std::move(stream)), 0);
    EXPECT_EQ(readFile(dir / "large.bin"), "HeaD" + data + data + "TAIL");
}

TEST(FileStream, WritingAfterReadingStartsAtTheLogicalPosition)
{
    TempDir dir;
    const auto path = dir / "patch.txt";
    writeFile(path, "0123456789");
    auto stream = openOrFail(path, OpenMode::ReadWrite);
    ASSERT_TRUE(stream);
    std::string head(3, '\0');
    ASSERT_EQ(stream->readBlock(head.data(), 3), 3u);
    EXPECT_EQ(stream->tell(), 3);
    ASSERT_EQ(stream->flush(), 0);
    ASSERT_EQ(stream->writeBlock("XY", 2), 2u);
    EXPECT_EQ(stream->tell(), 5);
    EXPECT_EQ(stream->getCharacter(), '5');
    EXPECT_EQ(stream->close(), 0);
    EXPECT_EQ(readFile(path), "012XY56789");
}

TEST(FileStream, OpenModes)
{
    TempDir dir;
    const auto path = dir / "modes.txt";
    writeFile(path, "a\r\n");

    auto append = openOrFail(path, OpenMode::Append);
    ASSERT_TRUE(append);
    EXPECT_EQ(append->tell(), 3);
    EXPECT_EQ(append->writeLine("b"), 0);
    EXPECT_EQ(append->close(), 0);
    EXPECT_EQ(readFile(path), "a\r\nb\r\n");

    auto update = openOrFail(path, OpenMode::ReadWrite);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->writeBlock("c", 1), 1u);
    EXPECT_EQ(update->close(), 0);
    EXPECT_EQ(readFile(path), "c\r\nb\r\n");

    auto created = openOrFail(dir / "new.txt", OpenMode::ReadWrite);
    EXPECT_TRUE(created);
    EXPECT_TRUE(std::filesystem::exists(dir / "new.txt"));

    auto rewrite = openOrFail(path, OpenMode::Write);
    ASSERT_TRUE(rewrite);
    EXPECT_EQ(rewrite->close(), 0);
    EXPECT_EQ(readFile(path), "");

    auto reader = openOrFail(path, OpenMode::Read);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->writeBlock("x", 1), 0u);
    EXPECT_EQ(reader->lastError(), sio::kCannotWrite);
}

TEST(FileStream, WriteFailureIsReturnedToTheCaller)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Every write to /dev/full fails with "no space left on the device".
    auto full = FileStream::open("/dev/full", OpenMode::Write).stream;
    ASSERT_TRUE(full);
    const std::string block(3 * sio::kBufferSize, 'x');
    EXPECT_EQ(full->writeBlock(block.data(), block.size()), sio::kBufferSize);
    EXPECT_EQ(full->lastError(), sio::kCannotWrite);
    EXPECT_EQ(full->writeLine("more"), 0);
    EXPECT_EQ(full->flush(), sio::kCannotWrite);
    EXPECT_EQ(full->writeLine("last"), 0);
    EXPECT_EQ(sio::close(std::move(full)), sio::kCannotWrite);
}

TEST(FileStream, OpenFailures)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string name;
        OpenMode mode;
        int status;
    } cases[] = {
        {"missing file", (dir / "missing.txt").string(), OpenMode::Read, -1},
        {"directory", dir.path().string(), OpenMode::Read, -1},
        {"empty name", "", OpenMode::Read, -1},
        {"missing directory", (dir / "no" / "such.txt").string(), OpenMode::Write, -32000},
        {"missing directory", (dir / "no" / "such.txt").string(), OpenMode::Append, -32000},
        {"unknown mode", (dir / "x.txt").string(), static_cast<OpenMode>(7), -32000},
    };
    for (const Case& c : cases) {
        auto [stream, status] = FileStream::open(c.name, c.mode);
        EXPECT_FALSE(stream) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
    }
}

TEST(FileStream, OperationsOnAMissingStream)
{
    std::string line = "old";
    char byte = 0;
    EXPECT_EQ(sio::close(nullptr), 2002);
    EXPECT_EQ(sio::flush(nullptr), 2002);
    EXPECT_EQ(sio::seek(nullptr, 0, SeekOrigin::Start), 2002);
    EXPECT_EQ(sio::readLine(nullptr, line, 10), 2002);
    EXPECT_EQ(line, "");
    EXPECT_EQ(sio::writeLine(nullptr, "x"), 2002);
    EXPECT_EQ(sio::ungetCharacter(nullptr), 2002);
    EXPECT_EQ(sio::getCharacter(nullptr), sio::kEndOfFile);
    EXPECT_EQ(sio::tell(nullptr), -1);
    EXPECT_EQ(sio::readBlock(nullptr, &byte, 1), 0u);
    EXPECT_EQ(sio::writeBlock(nullptr, &byte, 1), 0u);
}

TEST(FileStream, ClosedStreamRefusesEverything)
{
    auto stream = FileStream::openMemory("abc").stream;
    EXPECT_EQ(stream->close(), 0);
    std::string line;
    EXPECT_EQ(stream->close(), 2002);
    EXPECT_EQ(stream->readLine(line, 10), 2002);
    EXPECT_EQ(stream->seek(0, SeekOrigin::Start), 2002);
    EXPECT_EQ(stream->getCharacter(), sio::kEndOfFile);
}

TEST(FileStream, MemoryBufferIsWrittenPatchedAndTakenAsAFileWouldBe)
{
    auto stream = FileStream::openMemoryBuffer().stream;
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->writeLine("HEAD 10101010"), 0);
    EXPECT_EQ(stream->writeBlock("data\r\n", 6), 6u);
    const std::int64_t end = stream->tell();
    EXPECT_EQ(end, 21);
    // Back to patch a count, then on at the end, as the deck writer does.
    EXPECT_EQ(stream->seek(5, SeekOrigin::Start), 0);
    EXPECT_EQ(stream->writeBlock("00000004", 8), 8u);
    EXPECT_EQ(stream->seek(0, SeekOrigin::End), 0);
    EXPECT_EQ(stream->writeLine("STOP"), 0);
    EXPECT_EQ(stream->seek(0, SeekOrigin::Start), 0);
    std::string line;
    EXPECT_EQ(stream->readLine(line, 100), 0);
    EXPECT_EQ(line, "HEAD 00000004\n");
    EXPECT_EQ(stream->takeText(), "HEAD 00000004\r\ndata\r\nSTOP\r\n");
    // Emptied at position 0: the next deck is written at its start.
    EXPECT_EQ(stream->tell(), 0);
    EXPECT_EQ(stream->writeBlock("next", 4), 4u);
    EXPECT_EQ(stream->takeText(), "next");
    EXPECT_EQ(stream->close(), 0);
    EXPECT_EQ(FileStream::openMemory("x").stream->takeText(), "");
}

TEST(FileStream, MemoryStreamSeeksAndIsReadOnly)
{
    auto stream = FileStream::openMemory("line one\nline two\n").stream;
    std::string line;
    EXPECT_EQ(stream->seek(-9, SeekOrigin::End), 0);
    EXPECT_EQ(stream->readLine(line, 100), 0);
    EXPECT_EQ(line, "line two\n");
    EXPECT_EQ(stream->seek(5, SeekOrigin::Start), 0);
    EXPECT_EQ(stream->seek(-1, SeekOrigin::Current), 0);
    EXPECT_EQ(stream->tell(), 4);
    EXPECT_EQ(stream->seek(-5, SeekOrigin::Start), 2003);
    EXPECT_EQ(stream->seek(1, SeekOrigin::End), 2003);
    EXPECT_EQ(stream->tell(), 4);
    EXPECT_EQ(stream->writeLine("x"), -32000);
}

TEST(FileStream, NamesTheFile)
{
    TempDir dir;
    writeFile(dir / "model.raw", "");
    auto stream = openOrFail(dir / "model.raw", OpenMode::Read);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->name(), (dir / "model.raw").string());
    EXPECT_EQ(stream->fullPath(), (dir / "model.raw").string());
    EXPECT_EQ(stream->filePart(), "model.raw");
}

TEST(FileStream, TracesOpenAndCloseWhenAskedTo)
{
    TempDir dir;
    const std::string name = (dir / "traced.txt").string();
    RecordingHost host;
    MessageReporter trace(&host, MessageReporter::kToMessageBox, 0x40);
    auto [stream, status] = FileStream::open(name, OpenMode::Write, &trace);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(stream->close(), 0);

    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].caption, "SIO FILE OPEN");
    EXPECT_EQ(host.boxes[1].caption, "SIO FILE CLOSE");
    for (const RecordedBox& box : host.boxes) {
        EXPECT_NE(box.text.find("SIO(9)file_stream.cpp:["), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("\r\n" + name + " (0x"), std::string::npos) << box.text;
        EXPECT_EQ(box.text.back(), ')');
    }

    auto untraced = FileStream::open(name, OpenMode::Read).stream;
    EXPECT_EQ(untraced->close(), 0);
    EXPECT_EQ(host.boxes.size(), 2u);
}

}  // namespace
}  // namespace kestrova
