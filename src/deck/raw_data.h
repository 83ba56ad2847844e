// The raw data file: a header of variable names followed by the cases, one number per
// variable and case. The header read matches the names against the document's name table
// and counts the cases without converting a number; the value reader gives the deck writer
// one case at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "deck/raw_tokenizer.h"

namespace kestrova {

class Document;
class ErrorText;
class FileStream;
class Project;

// Results of reading a raw data file besides kOk and kFailed.
inline constexpr int kRawCaseIncomplete = -1;  // the data ended inside a case
inline constexpr int kRawNoNames = -2;         // the file names no variable
inline constexpr int kRawDuplicateName = -4;   // a name occurs twice
inline constexpr int kRawNotRegularFile = -7;  // a FIFO, a device or a socket, never read

// The path of the raw data file linked with DOCUMENT, through PROJECT's RAWDATA directory
// when a project is given.
std::string rawDataPath(const Document& document, const Project* project);

// The message for kRawNotRegularFile, naming the raw data file.
std::string rawNotRegularMessage(const Document& document, const Project* project);

// Opens the raw data file linked with DOCUMENT, through PROJECT's RAWDATA directory when a
// project is given. Null when it cannot be opened or is not a regular file.
std::unique_ptr<FileStream> openRawData(const Document& document, const Project* project);

// Reads the header of the raw data file linked with DOCUMENT (through PROJECT when given):
// every name of the file is found in or added to the name table (after compacting it) with
// its raw column and found flag; on success the number of variables and cases are stored as
// DOCUMENT's raw data shape. Returns kOk, kRawCaseIncomplete, kRawNoNames,
// kRawDuplicateName, kRawNotRegularFile, or kFailed with the reason appended to ERRORS (file
// not opened, too many names or cases).
int readRawHeader(Document& document, ErrorText& errors, const Project* project = nullptr);
// The same over the bytes of SOURCE.
int readRawHeader(Document& document, ByteSource& source, ErrorText& errors);

// Reads the cases of a raw data file of VARIABLES variables, after its names.
class RawValueReader {
public:
    RawValueReader(ByteSource& source, int variables);

    // Passes over the names of the header.
    void skipNames();
    // Reads the next case into VALUES (one entry per variable). True when every value was
    // a number; false when a token was not a number (it ends the case) or the data ended.
    bool readCase(std::vector<double>& values);

private:
    RawTokenizer tokens_;
    int variables_;
    std::string token_;
};

}  // namespace kestrova
