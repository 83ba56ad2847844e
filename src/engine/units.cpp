#include "engine/units.h"

#include <algorithm>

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
    textOnly_ = false;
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

void CardFile::openSource(DeckSource& source)
{
    close();
    source_ = &source;
}

void CardFile::openText(std::string text)
{
    close();
    pending_ = std::move(text);
    textOnly_ = true;
}

std::string CardFile::releaseText()
{
    std::string text = textOnly_ ? std::move(pending_) : std::string();
    close();
    return text;
}

void CardFile::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    source_ = nullptr;
    textOnly_ = false;
    std::string().swap(buffer_);
    std::string().swap(pending_);
    pendingPos_ = 0;
    pos_ = end_ = 0;
    atEnd_ = false;
    readPastEnd_ = false;
}

bool CardFile::fill()
{
    if (source_ != nullptr && !atEnd_) {
        pos_ = 0;
        // A piece may be empty; only the source's end ends the deck.
        do {
            if (!source_->next(buffer_)) {
                buffer_.clear();
                atEnd_ = true;
            }
        } while (!atEnd_ && buffer_.empty());
        end_ = buffer_.size();
        return end_ > 0;
    }
    if (!file_ || atEnd_)
        return false;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    pos_ = 0;
    if (end_ == 0)
        atEnd_ = true;
    return end_ > 0;
}

bool CardFile::readPending(std::string& line)
{
    if (pendingPos_ >= pending_.size())
        return false;
    const std::size_t end = pending_.find('\n', pendingPos_);
    const std::size_t stop = end == std::string::npos ? pending_.size() : end;
    line.assign(pending_, pendingPos_, stop - pendingPos_);
    pendingPos_ = end == std::string::npos ? pending_.size() : end + 1;
    if (pendingPos_ >= pending_.size() && !textOnly_) {
        std::string().swap(pending_);
        pendingPos_ = 0;
    }
    return true;
}

void CardFile::unread(std::string_view text)
{
    pending_ = std::string(text) + pending_.substr(std::min(pendingPos_, pending_.size()));
    pendingPos_ = 0;
}

bool CardFile::lineLeft()
{
    if (pendingPos_ < pending_.size())
        return true;
    if (textOnly_)
        return false;
    return pos_ < end_ || fill();
}

bool CardFile::readLine(std::string& line)
{
    line.clear();
    if (readPending(line))
        return true;
    if (textOnly_ || (pos_ >= end_ && !fill())) {
        readPastEnd_ = true;
        return false;
    }
    for (;;) {
        const char* const begin = buffer_.data() + pos_;
        const char* const stop = buffer_.data() + end_;
        const char* p = begin;
        while (p != stop && *p != '\n' && *p != '\r')
            ++p;
        line.append(begin, p);
        pos_ = static_cast<std::size_t>(p - buffer_.data());
        if (p != stop) {
            const char ending = *p;
            ++pos_;
            if (ending == '\r' && (pos_ < end_ || fill()) && buffer_[pos_] == '\n')
                ++pos_;
            return true;
        }
        if (!fill())
            return true;  // a last line without a terminator
    }
}

void CardFile::rewind()
{
    if (textOnly_) {
        pendingPos_ = 0;
        return;
    }
    if (!file_)
        return;
    std::string().swap(pending_);
    pendingPos_ = 0;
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

void ListingFile::openMemory()
{
    close();
    inMemory_ = true;
    failed_ = false;
    buffer_.clear();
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
    inMemory_ = false;
    if (!file_)
        return;
    flush();
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
}

void ListingFile::writeLine(std::string_view line)
{
    if (!isOpen())
        return;
    buffer_.append(line);
    buffer_.push_back('\n');
    if (file_ && buffer_.size() >= kWriteBuffer)
        flush();
}

void ListingFile::writeText(std::string_view text)
{
    if (!isOpen())
        return;
    if (!file_ || buffer_.size() + text.size() < kWriteBuffer) {
        buffer_.append(text);
        return;
    }
    flush();
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        failed_ = true;
}

}  // namespace kestrova::engine
