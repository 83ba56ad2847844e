// The graph file (".gph"): one document stored as fixed-size little-endian records: the
// signature, the settings block, the indicator-name table, each construct with its
// indicators and links, the text items and the unattached indicators, with the last
// extracted result values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class Document;
class FileStream;

// The file was written by a format version this program does not know.
inline constexpr int kNewerFormat = -8;

// Size of the settings block this program writes, and the sizes of the records.
inline constexpr std::size_t kSettingsBlockSize = 3802;
inline constexpr std::size_t kNameRecordSize = 43;
inline constexpr std::size_t kConstructRecordSize = 285;
inline constexpr std::size_t kIndicatorRecordSize = 28;
inline constexpr std::size_t kLinkRecordSize = 16;
inline constexpr std::size_t kTextRecordSize = 509;

// The bytes of the graph file of DOCUMENT.
std::string encodeGraphFile(const Document& document);

// Writes the graph file of DOCUMENT to STREAM. 0, or -32000 after a short write.
int writeGraphStream(const Document& document, FileStream& stream);

// Saves DOCUMENT as the graph file PATH: the file is written under a temporary name in the
// same directory and renamed over PATH only when all of it was written, so a failed save
// leaves the previous file as it was. 0 or -32000.
int writeGraphFile(const Document& document, std::string_view path);

// The longest linked file name a graph file holds, in bytes.
inline constexpr std::size_t kLinkedNameCapacity = 256;

// What the linked file names of DOCUMENT longer than kLinkedNameCapacity are ("raw data
// file", "deck file", ...), in the order the graph file stores them; a saved graph file
// holds only their first kLinkedNameCapacity bytes.
std::vector<std::string> linkedNamesTooLong(const Document& document);

// Reads the graph file on STREAM into DOCUMENT, which must be newly created and empty.
// 0; -32000 for a corrupt or unreadable file (records read before the fault stay in the
// document; a bad settings block changes nothing); -31999 out of memory; kNewerFormat.
int readGraphStream(Document& document, FileStream& stream);

// Opens the graph file PATH, records its full path in DOCUMENT and reads it as
// readGraphStream does; -32000 when it cannot be opened.
int readGraphFile(Document& document, std::string_view path);

}  // namespace kestrova
