// The engine's files, addressed by unit numbers: card input read line by line (the deck
// and the ".DAT" file) and the listing, written through a large buffer.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // Reads the next line into LINE without its terminator; false at the end of the file.
    bool readLine(std::string& line);
    // Goes back to the first line.
    void rewind();

private:
    bool fill();
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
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
    // Writes what is buffered and closes the file.
    void close();
    bool isOpen() const { return file_ != nullptr; }
    void writeLine(std::string_view line);
    // True once a write or the close failed (a full disk): the file is incomplete.
    bool failed() const { return failed_; }

private:
    void flush();
    std::FILE* file_ = nullptr;
    std::string buffer_;
    bool failed_ = false;
};

// Creates PATH when it does not exist, leaving an existing file unchanged.
bool touchFile(const std::string& path);

}  // namespace kestrova::engine
