// Names of the files of a run: decks, listings and result files, formed from the names
// linked in the document, with default names, relative to the graph file's directory.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

class Document;

enum FileKind : int {
    kDeckFileKind = 6,
    kStandardListingKind = 7,
    kBootstrapListingKind = 8,
    kJackknifeListingKind = 9,
    kJackknifeDeckKind = 11,
    kBootstrapDeckKind = 12,
    kBootstrapResultsKind = 13,
    kJackknifeResultsKind = 14,
};

// The full path of the file of KIND for DOCUMENT; empty for an unknown kind or when no
// name can be formed. WORKING_DIRECTORY stands in for the graph file's directory when the
// document has no graph file.
std::string nameForKind(const Document& document, int kind, std::string_view workingDirectory);

// The default name of the deck and standard listing: the graph file's name with the
// extension ".pls", or "NONAME01.pls".
std::string defaultDeckName(std::string_view graphPath);

// The full path for the linked name LINKED, relative to the directory BASE, with the default
// name DEFAULT_NAME. Names written on Windows ("C:\work\run.pls", "D:") are read with "\" as
// the separator; a drive root is WORKING_DIRECTORY, and a Windows directory that does not
// exist here is replaced by BASE. A name that is a directory gets DEFAULT_NAME, a name
// without an extension gets ".pls", and a trailing "." is dropped.
std::string resolveLinkedName(std::string_view linked, std::string_view base,
                              std::string_view defaultName, std::string_view workingDirectory);

// The data file of the deck at DECK_PATH whose data are written apart from it (or supplied
// by the user): the deck's name with the extension ".DAT".
std::string separateDataPath(std::string_view deckPath);

// The file part of PATH: what follows its last "/", or all of it.
std::string_view filePart(std::string_view path);

}  // namespace kestrova
