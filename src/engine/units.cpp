#include "engine/units.h"

namespace kestrova::engine {

namespace {
constexpr std::size_t kReadBuffer = 1 << 16;
constexpr std::size_t kWriteBuffer = 1 << 16;
}  // namespace

bool touchFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool CardFile::open(const std::string& path)
{
    close();
    if (!touchFile(path))
        return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return false;
    buffer_.resize(kReadBuffer);
    pos_ = end_ = 0;
    atEnd_ = false;
    return true;
}

void CardFile::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool CardFile::fill()
{
    if (!file_ || atEnd_)
        return false;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    pos_ = 0;
    if (end_ == 0)
        atEnd_ = true;
    return end_ > 0;
}

bool CardFile::readLine(std::string& line)
{
    line.clear();
    if (pos_ >= end_ && !fill())
        return false;
    for (;;) {
        while (pos_ < end_) {
            const char c = buffer_[pos_++];
            if (c == '\n')
                return true;
            if (c == '\r') {
                if (pos_ < end_ || fill()) {
                    if (buffer_[pos_] == '\n')
                        ++pos_;
                }
                return true;
            }
            line.push_back(c);
        }
        if (!fill())
            return true;  // a last line without a terminator
    }
}

void CardFile::rewind()
{
    if (!file_)
        return;
    std::rewind(file_);
    pos_ = end_ = 0;
    atEnd_ = false;
}

bool ListingFile::open(const std::string& path)
{
    close();
    file_ = std::fopen(path.c_str(), "wb");
    failed_ = false;
    buffer_.clear();
    buffer_.reserve(kWriteBuffer + 256);
    return file_ != nullptr;
}

void ListingFile::flush()
{
    if (file_ && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
}

void ListingFile::close()
{
    if (!file_)
        return;
    flush();
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
}

void ListingFile::writeLine(std::string_view line)
{
    if (!file_)
        return;
    buffer_.append(line);
    buffer_.push_back('\n');
    if (buffer_.size() >= kWriteBuffer)
        flush();
}

}  // namespace kestrova::engine
