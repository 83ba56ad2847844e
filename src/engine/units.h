// The engine's files, addressed by unit numbers: card input read line by line (the deck
// and the ".DAT" file) and the listing, written through a large buffer. A card file may
// also read lines held in memory and a listing collect its lines in memory: a worker that
// runs part of a deck reads that part and writes its part of the listing so.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/deck_source.h"

namespace kestrova::engine {

// A text file read one line at a time; accepts CR LF, CR and LF line ends.
class CardFile {
public:
    CardFile() = default;
    CardFile(const CardFile&) = delete;
    CardFile& operator=(const CardFile&) = delete;
    ~CardFile() { close(); }

    // Opens PATH for reading, creating an empty file first when there is none.
    bool open(const std::string& path);
    // Reads the lines of TEXT (LF line ends) and no file.
    void openText(std::string text);
    // Reads the lines of the pieces SOURCE gives, asking for the next when the lines before
    // have been read; SOURCE must outlive the reading.
    void openSource(DeckSource& source);
    // True when the source of openSource stopped before the end of its deck.
    bool sourceStopped() const { return source_ != nullptr && source_->stopped(); }
    // Gives back the text of openText and closes the file.
    std::string releaseText();
    void close();
    bool isOpen() const { return file_ != nullptr || source_ != nullptr || textOnly_; }
    // Reads the next line into LINE without its terminator; false at the end of the file.
    bool readLine(std::string& line);
    // Puts TEXT (whole lines with LF ends) before the lines not yet read.
    void unread(std::string_view text);
    // True when a line is left to read; reads ahead from the file when needed.
    bool lineLeft();
    // True once a read found no line left.
    bool readPastEnd() const { return readPastEnd_; }
    // Goes back to the first line.
    void rewind();

private:
    bool fill();
    bool readPending(std::string& line);
    std::FILE* file_ = nullptr;
    DeckSource* source_ = nullptr;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    // Lines read before the file's: put back, or the whole text of a text-only file.
    std::string pending_;
    std::size_t pendingPos_ = 0;
    bool textOnly_ = false;
    bool readPastEnd_ = false;
};

// A text file written line by line with LF line ends, in large writes.
class ListingFile {
public:
    ListingFile() = default;
    ListingFile(const ListingFile&) = delete;
    ListingFile& operator=(const ListingFile&) = delete;
    ~ListingFile() { close(); }

    // Creates PATH or replaces its contents.
    bool open(const std::string& path);
    // Collects the lines in memory, without a file; text() holds them.
    void openMemory();
    // Writes what is buffered and closes the file.
    void close();
    bool isOpen() const { return file_ != nullptr || inMemory_; }
    void writeLine(std::string_view line);
    // Writes TEXT, whole lines with their ends, as it stands.
    void writeText(std::string_view text);
    // Gives away the lines collected in memory.
    std::string takeText() { return std::move(buffer_); }
    // True once a write or the close failed (a full disk): the file is incomplete.
    bool failed() const { return failed_; }

private:
    void flush();
    std::FILE* file_ = nullptr;
    std::string buffer_;
    bool inMemory_ = false;
    bool failed_ = false;
};

// Creates PATH when it does not exist, leaving an existing file unchanged.
bool touchFile(const std::string& path);

}  // namespace kestrova::engine
