// Buffered file streams: character, line, block and seek operations over an 8,192-byte
// buffer, with one system call per buffer in either direction. A stream can also present a
// block of memory as a read-only stream, or collect what is written to it in memory.
// Readers accept CR LF, CR and LF line ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

class MessageReporter;

namespace sio {

inline constexpr std::size_t kBufferSize = 8192;

// Result codes of the stream operations.
inline constexpr int kOk = 0;
inline constexpr int kCannotOpenForReading = -1;  // missing file or unresolvable name
inline constexpr int kNotRegularFile = -3;  // a file to read is a FIFO, a device or a socket
inline constexpr int kCannotWrite = -32000;       // open, write or close failed; unknown mode
inline constexpr int kNoMemory = -31999;
inline constexpr int kEndOfFileLine = 255;  // readLine: the file ended before a line end
inline constexpr int kLineTooLong = 2001;
inline constexpr int kNoStream = 2002;
inline constexpr int kSeekFailed = 2003;  // also a failed read

// What the character readers return at the end of the data. Every byte value 0-255 is a
// character, so a 0xFF byte never ends a file.
inline constexpr int kEndOfFile = -1;

// Level and module code of the trace reports sent for each open and close.
inline constexpr unsigned kTraceLevel = 64;
inline constexpr int kTraceModule = 9;

}  // namespace sio

enum class OpenMode : int {
    Read = 1,       // existing file
    Write = 2,      // created or emptied
    ReadWrite = 3,  // opened, created when missing
    Append = 4,     // opened, created when missing, positioned at the end
};

enum class SeekOrigin : int { Start = 0, Current = 1, End = 2 };

class FileStream {
public:
    struct Opened {
        std::unique_ptr<FileStream> stream;  // null unless status is sio::kOk
        int status;
    };

    // Opens the file NAME in MODE. When TRACE is given, the open and the close are reported
    // through it ("SIO FILE OPEN" / "SIO FILE CLOSE"); it must outlive the stream.
    static Opened open(std::string_view name, OpenMode mode, MessageReporter* trace = nullptr);
    // A read-only stream over DATA, which the stream keeps until it is closed.
    static Opened openMemory(std::string data);
    // An empty stream in memory that is written, read and moved in as a file opened with
    // OpenMode::ReadWrite is; takeText gives its bytes away. A write that the memory cannot
    // hold throws std::bad_alloc.
    static Opened openMemoryBuffer();

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    // Closes the stream if close() was not called; a flush error is then lost.
    ~FileStream();

    // Writes out buffered data and closes the file: 0, the flush error, or sio::kCannotWrite
    // when the file cannot be closed. Further operations fail with sio::kNoStream.
    int close();
    // After writing, writes out the buffer; after reading, gives the unread part of the buffer
    // back so that the file position is the logical position. 0 or an error code.
    int flush();
    // Moves to DISTANCE bytes from ORIGIN after flushing. 0, or sio::kSeekFailed.
    int seek(std::int64_t distance, SeekOrigin origin);
    // The logical position, or -1 on failure.
    std::int64_t tell();

    // The next byte (0-255), or sio::kEndOfFile. CR LF and a lone CR both read as one LF.
    int getCharacter();
    // Puts the character read last back, so that the next getCharacter returns it again.
    // Only one character can be put back; without one to put back nothing happens.
    void ungetCharacter();
    // Reads one line into LINE, its line end stored as one LF. Gives 0; sio::kEndOfFileLine
    // when the data ended first (LINE holds what there was); sio::kLineTooLong when the line
    // with its line end does not fit in SIZE bytes (LINE holds the first SIZE bytes and the
    // rest of the line is skipped); or a read error.
    int readLine(std::string& line, std::size_t size);
    // Reads up to COUNT raw bytes into DATA; gives the number read.
    std::size_t readBlock(void* data, std::size_t count);
    // Writes COUNT bytes; gives the number handled, which is short after a failure.
    std::size_t writeBlock(const void* data, std::size_t count);
    // Writes TEXT and CR LF. 0 or the error code.
    int writeLine(std::string_view text);

    // The bytes of a stream of openMemoryBuffer, leaving it empty at position 0; empty for
    // any other stream.
    std::string takeText();

    // The last error code (0 when none).
    int lastError() const { return error_; }
    const std::string& name() const { return name_; }
    const std::string& fullPath() const { return fullPath_; }
    std::string_view filePart() const;

private:
    enum class Direction { None, Reading, Writing };

    FileStream() = default;
    bool isOpen() const { return fd_ >= 0 || isMemory_; }
    bool fill();
    int peekByte();
    int beginReading();
    int beginWriting();
    int writeBuffer();
    void trace(std::string_view caption, int line);

    std::string name_;
    std::string fullPath_;
    OpenMode mode_ = OpenMode::Read;
    int fd_ = -1;
    bool isMemory_ = false;
    bool memoryWritable_ = false;  // a stream of openMemoryBuffer
    std::string memory_;
    std::array<char, sio::kBufferSize> storage_{};
    char* buffer_ = storage_.data();
    std::size_t valid_ = 0;          // bytes of data in the buffer
    std::size_t position_ = 0;       // next byte to read, or bytes collected for writing
    std::int64_t bufferStart_ = 0;   // file offset of buffer_[0]
    std::int64_t lastCharacter_ = -1;  // file offset where the last character began
    Direction direction_ = Direction::None;
    bool lastBuffer_ = false;  // the last fill was short
    bool readFailed_ = false;  // the last fill failed
    int error_ = sio::kOk;
    MessageReporter* trace_ = nullptr;
};

// The operations for callers that may hold no stream (after a failed open). They return
// sio::kNoStream for a missing stream, or sio::kEndOfFile, -1 and 0 for the character,
// position and count functions.
namespace sio {

int close(std::unique_ptr<FileStream> stream);
int flush(FileStream* stream);
int seek(FileStream* stream, std::int64_t distance, SeekOrigin origin);
std::int64_t tell(FileStream* stream);
int getCharacter(FileStream* stream);
int ungetCharacter(FileStream* stream);
int readLine(FileStream* stream, std::string& line, std::size_t size);
std::size_t readBlock(FileStream* stream, void* data, std::size_t count);
std::size_t writeBlock(FileStream* stream, const void* data, std::size_t count);
int writeLine(FileStream* stream, std::string_view text);

}  // namespace sio

}  // namespace kestrova
