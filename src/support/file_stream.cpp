#include "support/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "support/message_reporter.h"

namespace kestrova {

namespace {

int openFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::Read:
        return O_RDONLY;
    case OpenMode::Write:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::ReadWrite:
        return O_RDWR | O_CREAT;
    case OpenMode::Append:
        return O_WRONLY | O_CREAT;
    }
    return -1;
}

int openRetrying(const char* path, int flags)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

FileStream::Opened FileStream::open(std::string_view name, OpenMode mode, MessageReporter* trace)
{
    const int flags = openFlags(mode);
    if (flags < 0)
        return {nullptr, sio::kCannotWrite};
    const int failure = mode == OpenMode::Read ? sio::kCannotOpenForReading : sio::kCannotWrite;
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return {nullptr, failure};
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(name), error);
    if (error)
        return {nullptr, failure};

    std::unique_ptr<FileStream> stream(new (std::nothrow) FileStream);
    if (!stream)
        return {nullptr, sio::kNoMemory};
    // A file to read is opened without waiting, so that a FIFO without a writer cannot hang
    // the open; only a regular file is read (a FIFO or a device such as /dev/zero would
    // never end).
    const bool reading = mode == OpenMode::Read;
    const int fd = openRetrying(full.c_str(), reading ? flags | O_NONBLOCK : flags);
    if (fd < 0)
        return {nullptr, failure};
    struct stat info {};
    std::int64_t start = 0;
    bool usable = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (usable && reading && !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {nullptr, sio::kNotRegularFile};
    }
    if (usable && reading)
        usable = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (usable && mode == OpenMode::Append) {
        start = ::lseek(fd, 0, SEEK_END);
        usable = start >= 0;
    }
    if (!usable) {
        ::close(fd);
        return {nullptr, failure};
    }
    stream->name_ = std::string(name);
    stream->fullPath_ = full.string();
    stream->mode_ = mode;
    stream->fd_ = fd;
    stream->bufferStart_ = start;
    stream->trace_ = trace;
    stream->trace("SIO FILE OPEN", __LINE__);
    return {std::move(stream), sio::kOk};
}

FileStream::Opened FileStream::openMemory(std::string data)
{
    std::unique_ptr<FileStream> stream(new (std::nothrow) FileStream);
    if (!stream)
        return {nullptr, sio::kNoMemory};
    stream->memory_ = std::move(data);
    stream->isMemory_ = true;
    stream->buffer_ = stream->memory_.data();
    stream->valid_ = stream->memory_.size();
    stream->direction_ = Direction::Reading;
    stream->lastBuffer_ = true;
    return {std::move(stream), sio::kOk};
}

FileStream::Opened FileStream::openMemoryBuffer()
{
    Opened opened = openMemory(std::string());
    if (opened.stream) {
        opened.stream->memoryWritable_ = true;
        opened.stream->mode_ = OpenMode::ReadWrite;
        opened.stream->direction_ = Direction::None;
    }
    return opened;
}

std::string FileStream::takeText()
{
    if (!isMemory_ || !memoryWritable_)
        return std::string();
    std::string text = std::move(memory_);
    memory_.clear();
    buffer_ = memory_.data();
    valid_ = position_ = 0;
    lastCharacter_ = -1;
    return text;
}

FileStream::~FileStream()
{
    if (isOpen())
        close();
}

std::string_view FileStream::filePart() const
{
    std::string_view path = fullPath_;
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int FileStream::close()
{
    if (!isOpen())
        return sio::kNoStream;
    if (isMemory_) {
        std::string().swap(memory_);
        isMemory_ = false;
        buffer_ = storage_.data();
        valid_ = position_ = 0;
        return sio::kOk;
    }
    int status = flush();
    trace("SIO FILE CLOSE", __LINE__);
    // The descriptor is released even when close reports an error, so it is never retried.
    if (::close(fd_) != 0 && status == sio::kOk)
        status = sio::kCannotWrite;
    fd_ = -1;
    if (status != sio::kOk)
        error_ = status;
    return status;
}

int FileStream::flush()
{
    if (!isOpen())
        return sio::kNoStream;
    if (isMemory_)
        return sio::kOk;
    int status = sio::kOk;
    if (direction_ == Direction::Writing) {
        status = writeBuffer();
    } else if (direction_ == Direction::Reading) {
        const std::int64_t logical = bufferStart_ + static_cast<std::int64_t>(position_);
        if (::lseek(fd_, logical, SEEK_SET) < 0)
            status = error_ = sio::kSeekFailed;
        else
            bufferStart_ = logical;
        valid_ = position_ = 0;
        lastBuffer_ = false;
        readFailed_ = false;
    }
    direction_ = Direction::None;
    return status;
}

int FileStream::seek(std::int64_t distance, SeekOrigin origin)
{
    if (!isOpen())
        return sio::kNoStream;
    lastCharacter_ = -1;
    if (isMemory_) {
        std::int64_t base = 0;
        if (origin == SeekOrigin::Current)
            base = static_cast<std::int64_t>(position_);
        else if (origin == SeekOrigin::End)
            base = static_cast<std::int64_t>(valid_);
        std::int64_t target = 0;
        if ((origin != SeekOrigin::Start && origin != SeekOrigin::Current &&
             origin != SeekOrigin::End) ||
            __builtin_add_overflow(base, distance, &target) || target < 0 ||
            target > static_cast<std::int64_t>(valid_))
            return error_ = sio::kSeekFailed;
        position_ = static_cast<std::size_t>(target);
        return sio::kOk;
    }
    const int status = flush();
    if (status != sio::kOk)
        return status;
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current)
        whence = SEEK_CUR;
    else if (origin == SeekOrigin::End)
        whence = SEEK_END;
    else if (origin != SeekOrigin::Start)
        return error_ = sio::kSeekFailed;
    const off_t result = ::lseek(fd_, distance, whence);
    if (result < 0) {
        // Put the system position back where the stream believes it is.
        ::lseek(fd_, bufferStart_, SEEK_SET);
        return error_ = sio::kSeekFailed;
    }
    bufferStart_ = result;
    return sio::kOk;
}

std::int64_t FileStream::tell()
{
    if (!isOpen())
        return -1;
    // The stream keeps the file offset of its buffer, so the logical position needs neither
    // a flush nor a system call.
    return bufferStart_ + static_cast<std::int64_t>(position_);
}

bool FileStream::fill()
{
    if (isMemory_ || lastBuffer_)
        return false;
    bufferStart_ += static_cast<std::int64_t>(valid_);
    valid_ = position_ = 0;
    ssize_t count;
    do
        count = ::read(fd_, buffer_, sio::kBufferSize);
    while (count < 0 && errno == EINTR);
    if (count < 0) {
        error_ = sio::kSeekFailed;
        readFailed_ = true;
        lastBuffer_ = true;
        return false;
    }
    valid_ = static_cast<std::size_t>(count);
    lastBuffer_ = valid_ < sio::kBufferSize;
    return valid_ > 0;
}

int FileStream::peekByte()
{
    if (position_ == valid_ && !fill())
        return sio::kEndOfFile;
    return static_cast<unsigned char>(buffer_[position_]);
}

int FileStream::beginReading()
{
    if (!isOpen())
        return sio::kNoStream;
    if (direction_ == Direction::Writing) {
        const int status = flush();
        if (status != sio::kOk)
            return status;
    }
    direction_ = Direction::Reading;
    return sio::kOk;
}

int FileStream::beginWriting()
{
    if (!isOpen())
        return sio::kNoStream;
    if ((isMemory_ && !memoryWritable_) || mode_ == OpenMode::Read)
        return error_ = sio::kCannotWrite;
    if (direction_ == Direction::Reading) {
        const int status = flush();
        if (status != sio::kOk)
            return status;
    }
    direction_ = Direction::Writing;
    lastCharacter_ = -1;
    return sio::kOk;
}

int FileStream::writeBuffer()
{
    std::size_t done = 0;
    while (done < position_) {
        const ssize_t count = ::write(fd_, buffer_ + done, position_ - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    const bool complete = done == position_;
    bufferStart_ += static_cast<std::int64_t>(done);
    position_ = 0;
    if (!complete)
        return error_ = sio::kCannotWrite;
    return sio::kOk;
}

int FileStream::getCharacter()
{
    if (beginReading() != sio::kOk)
        return sio::kEndOfFile;
    const std::int64_t start = bufferStart_ + static_cast<std::int64_t>(position_);
    int c = peekByte();
    if (c == sio::kEndOfFile) {
        lastCharacter_ = -1;
        return c;
    }
    ++position_;
    if (c == '\r') {
        if (peekByte() == '\n')
            ++position_;
        c = '\n';
    }
    lastCharacter_ = start;
    return c;
}

void FileStream::ungetCharacter()
{
    if (lastCharacter_ < 0 || direction_ != Direction::Reading)
        return;
    const std::int64_t target = lastCharacter_;
    lastCharacter_ = -1;
    if (target >= bufferStart_)
        position_ = static_cast<std::size_t>(target - bufferStart_);
    else
        seek(target, SeekOrigin::Start);  // a CR LF split across two buffers
}

int FileStream::readLine(std::string& line, std::size_t size)
{
    line.clear();
    const int status = beginReading();
    if (status != sio::kOk)
        return status;
    for (;;) {
        int c = getCharacter();
        if (c == sio::kEndOfFile)
            return readFailed_ ? sio::kSeekFailed : sio::kEndOfFileLine;
        if (line.size() == size) {
            while (c != '\n' && c != sio::kEndOfFile)
                c = getCharacter();
            return sio::kLineTooLong;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            return sio::kOk;
    }
}

std::size_t FileStream::readBlock(void* data, std::size_t count)
{
    if (beginReading() != sio::kOk)
        return 0;
    lastCharacter_ = -1;
    char* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < count) {
        if (position_ == valid_ && !fill())
            break;
        const std::size_t n = std::min(count - done, valid_ - position_);
        std::memcpy(out + done, buffer_ + position_, n);
        position_ += n;
        done += n;
    }
    return done;
}

std::size_t FileStream::writeBlock(const void* data, std::size_t count)
{
    if (beginWriting() != sio::kOk)
        return 0;
    if (isMemory_) {
        const std::size_t end = position_ + count;
        if (end > memory_.size())
            memory_.resize(end);
        if (count > 0)
            std::memcpy(memory_.data() + position_, data, count);
        buffer_ = memory_.data();
        valid_ = memory_.size();
        position_ = end;
        return count;
    }
    const char* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
        if (position_ == sio::kBufferSize && writeBuffer() != sio::kOk)
            break;
        // Once the buffer has gone out, the whole buffers that remain of a large block go to
        // the file straight from DATA in one write instead of one write per buffer.
        if (position_ == 0 && done > 0 && count - done >= sio::kBufferSize) {
            const std::size_t whole = (count - done) / sio::kBufferSize * sio::kBufferSize;
            const ssize_t written = ::write(fd_, in + done, whole);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error_ = sio::kCannotWrite;
                break;
            }
            bufferStart_ += written;
            done += static_cast<std::size_t>(written);
            continue;
        }
        const std::size_t n = std::min(count - done, sio::kBufferSize - position_);
        std::memcpy(buffer_ + position_, in + done, n);
        position_ += n;
        done += n;
    }
    return done;
}

int FileStream::writeLine(std::string_view text)
{
    if (writeBlock(text.data(), text.size()) != text.size() || writeBlock("\r\n", 2) != 2)
        return error_ != sio::kOk ? error_ : sio::kCannotWrite;
    return sio::kOk;
}

void FileStream::trace(std::string_view caption, int line)
{
    if (trace_ == nullptr)
        return;
    char handle[32] = "0x";
    const auto end = std::to_chars(handle + 2, handle + sizeof handle, fd_, 16).ptr;
    std::string text = name_;
    text += " (";
    text.append(handle, end);
    text += ')';
    trace_->report("file_stream.cpp", line, sio::kTraceModule, caption, text, sio::kTraceLevel);
}

namespace sio {

int close(std::unique_ptr<FileStream> stream)
{
    return stream ? stream->close() : kNoStream;
}

int flush(FileStream* stream)
{
    return stream ? stream->flush() : kNoStream;
}

int seek(FileStream* stream, std::int64_t distance, SeekOrigin origin)
{
    return stream ? stream->seek(distance, origin) : kNoStream;
}

std::int64_t tell(FileStream* stream)
{
    return stream ? stream->tell() : -1;
}

int getCharacter(FileStream* stream)
{
    return stream ? stream->getCharacter() : kEndOfFile;
}

int ungetCharacter(FileStream* stream)
{
    if (!stream)
        return kNoStream;
    stream->ungetCharacter();
    return kOk;
}

int readLine(FileStream* stream, std::string& line, std::size_t size)
{
    if (!stream) {
        line.clear();
        return kNoStream;
    }
    return stream->readLine(line, size);
}

std::size_t readBlock(FileStream* stream, void* data, std::size_t count)
{
    return stream ? stream->readBlock(data, count) : 0;
}

std::size_t writeBlock(FileStream* stream, const void* data, std::size_t count)
{
    return stream ? stream->writeBlock(data, count) : 0;
}

int writeLine(FileStream* stream, std::string_view text)
{
    return stream ? stream->writeLine(text) : kNoStream;
}

}  // namespace sio

}  // namespace kestrova
