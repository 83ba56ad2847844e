// The deck writer: turns the path model, run settings and the raw data file into a deck of
// card images for the estimation engine (CR LF line ends, ending with "STOP"). The settings
// a deck is written with are an argument, so a resampling run writes its decks with its own
// settings while the document's stay as they are; what a generation counts and keeps goes
// into the run's state.
// Ghost constructs take no part in a deck: they are neither blocks nor path matrix columns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class Document;
class ErrorText;
class FileStream;
class Project;
struct RunSettings;
struct RunState;

// Results of deck writing besides kOk, kFailed, kOutOfMemory and a case number (> 0) whose
// data held a value that is not a number.
inline constexpr int kDeckWriteError = -5;  // writing the header cards failed
inline constexpr int kDataWriteError = -6;  // writing the data failed, or a bad operator

// Number of the deck-generation progress message.
inline constexpr int kDeckProgressMessage = 1025;

// Receives deck-generation progress: FORMAT holds one "%d", to be filled with NUMBER.
using DeckProgress = std::function<void(int number, std::string_view format)>;

// Writes the data records of a subsample deck to OUT and counts the case records (not the
// missing values record) in RECORDS. Returns kOk or kDataWriteError.
using SubsampleRecords = std::function<int(FileStream& out, int& records)>;

// Prepares a generation of decks written with SETTINGS: reads the raw data file's header
// (its codes are returned as they are), counts the model into RUN, forgets the append
// position of an earlier generation and checks the data format, that every block has
// indicators and that every indicator is in the raw data file. Returns kOk, or kFailed with
// the messages appended to ERRORS.
int prepareDeckGeneration(Document& document, const RunSettings& settings, RunState& run,
                          ErrorText& errors, const Project* project = nullptr);

// Writes the deck DECK_PATH (and its ".DAT" file when the data go to a separate file) for
// the whole sample with SETTINGS, after prepareDeckGeneration succeeded. Appends to an
// existing deck when APPEND_TO_PLS_DECK is set in SETTINGS. No output may replace one of
// RUN's inputs. Returns kOk, kFailed (reason appended to ERRORS), kOutOfMemory,
// kDeckWriteError, kDataWriteError, or the 1-based number of a raw case holding a value
// that is not a number.
int generateDeck(Document& document, const RunSettings& settings, RunState& run,
                 std::string_view deckPath, ErrorText& errors, const DeckProgress& progress = {},
                 const Project* project = nullptr);

// generateDeck for the full-sample deck of a jackknife or bootstrap generation: also keeps
// every data record with its CR LF in RUN's caseLines, line 0 the missing values record
// (empty when missing values are not in use) and line k the k-th case record. MEMORY_DECK,
// when given (a stream of FileStream::openMemoryBuffer), receives the deck instead of the
// file DECK_PATH and is left open; DECK_PATH still names the deck for the checks and the
// ".DAT" file.
int generateFullSampleDeck(Document& document, const RunSettings& settings, RunState& run,
                           std::string_view deckPath, ErrorText& errors,
                           const DeckProgress& progress = {}, const Project* project = nullptr,
                           FileStream* memoryDeck = nullptr);

// The bytes of the header cards a deck of DOCUMENT written with SETTINGS begins with, the
// comment block of RUN's current subsample included: with the records, the size of one deck.
std::int64_t deckHeaderBytes(Document& document, const RunSettings& settings, RunState& run);

// Writes the deck of RUN's current subsample with SETTINGS into DECK, the open deck file of
// the generation, at RUN's append position: the header cards with RECORDS as the number of case
// records, then the records that WRITE_RECORDS writes (to the separate data file when the
// data go there; the raw data file is not read). The end of the records becomes the append
// position; the caller ends the file with "STOP" after the last subsample deck, so that
// consecutive decks go out in large writes. Returns what generateDeck returns, the messages
// appended to ERRORS.
int writeSubsampleDeck(Document& document, const RunSettings& settings, RunState& run,
                       FileStream& deck, std::string_view deckPath, ErrorText& errors,
                       int records, const SubsampleRecords& writeRecords);

// What deck generation will warn of in the raw data of DOCUMENT's model under SETTINGS
// (missing values, case selection): a line for each indicator whose values do not vary (the
// same value in every case, or none) and for each construct none of whose indicators vary,
// which a generation refuses. The raw data header must have been read; indicators that are
// not variables of the raw data file are passed over. Empty when every indicator varies or
// the data cannot be read.
std::string indicatorSpreadWarnings(Document& document, const RunSettings& settings,
                                    const Project* project = nullptr);

// The data the deck of DOCUMENT written with SETTINGS holds: the raw data file's cases that
// the case selection keeps, each with one value per deck column as its data field gives it
// to the engine (OUTPUT_FIELD_WIDTH, DECIMAL_PRECISION), NaN for a missing value when missing
// values are in use. The raw data header must have been read. Returns kOk, kFailed (reason
// appended to ERRORS), kDataWriteError for a bad selection operator, or the 1-based number
// of a raw case holding a value that is not a number.
int readRunData(Document& document, const RunSettings& settings, const Project* project,
                std::vector<std::vector<double>>& cases, ErrorText& errors);

}  // namespace kestrova
