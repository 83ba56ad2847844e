// The batch command file interpreter. The whole file is read into memory and executed one
// line at a time: a line becomes one posted command with origin 2, and the command layer
// asks for the next line when that command has finished. Some lines act at once (linking a
// file, options, preferences, group raw files) and post command 1021 to go on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/settings_profile.h"
#include "shell/batch_report.h"

namespace kestrova {

class CommandQueue;
class CommandTarget;
class FileStream;

// Bits of MultigroupParameters::outputMode.
inline constexpr std::uint32_t kMultiFileOutput = 0x1;
inline constexpr std::uint32_t kAppendMultiFileOutput = 0x2;

// The multigroup parameters of EXECUTE MULTIGROUP and the MULTIGROUP statements. Nothing
// computes with them yet.
struct MultigroupParameters {
    std::uint32_t outputMode = 0;
    std::array<int, 4> integers{};
    std::string firstText;
    std::string secondText;
    double value = 0.0;
};

// What batch lines set for the rest of the program run.
struct BatchSettings {
    bool mainWindowHidden = false;
    bool statusDialogsSuppressed = false;  // no "PLS Deck Generation Results" dialog
    bool appendRawFileNames = false;       // copied into each new document
    double confidenceLevel = 0.95;         // of the intervals FILE EXPORT_RESULTS writes
    // OPTIONS RESAMPLING DRAWS_FILE: the bootstrap draws file, relative names taken from the
    // batch file's directory; empty to go back to the generator. Absent until a line sets it,
    // so that the BOOTSTRAP_DRAWS_FILE preference holds.
    std::optional<std::string> bootstrapDrawsFile;
    // OPTIONS RESAMPLING KEEP_DECK; nothing leaves KEEP_RESAMPLING_DECK of the INI file.
    std::optional<KeepDeck> keepResamplingDeck;
    MultigroupParameters multigroup;
};

class BatchInterpreter {
public:
    // Posts to QUEUE and acts on TARGET; both must outlive the interpreter.
    BatchInterpreter(CommandQueue& queue, CommandTarget& target);
    ~BatchInterpreter();
    BatchInterpreter(const BatchInterpreter&) = delete;
    BatchInterpreter& operator=(const BatchInterpreter&) = delete;

    // Reads the batch file PATH whole into memory and makes it the open batch (closing one
    // still open). 0; -32000 for a path of 2048 characters or more or without a file part;
    // the open status when the file cannot be opened; -31999 when it does not fit in memory.
    int start(std::string_view path);
    // Executes lines of the open batch until one posts a command, closes the batch, or is
    // ignored (the batch then stays open but idle). Does nothing without an open batch.
    void nextLine();
    // Closes the open batch; no further lines are read.
    void stop();

    bool isOpen() const { return stream_ != nullptr; }
    const BatchReport& report() const { return report_; }
    const BatchSettings& settings() const { return settings_; }
    // The directory of the batch file, ending in "/" (MACRO_PATH).
    const std::string& directory() const { return directory_; }
    // The full path of the batch file last started, which no output of its run may replace.
    const std::string& path() const { return path_; }

private:
    void close(BatchState state);

    CommandQueue& queue_;
    CommandTarget& target_;
    std::unique_ptr<FileStream> stream_;
    std::string directory_;
    std::string path_;
    BatchReport report_;
    BatchSettings settings_;
};

}  // namespace kestrova
