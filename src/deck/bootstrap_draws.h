// Supplied bootstrap draws (BOOTSTRAP_DRAWS_FILE): a text file with one sample a line, each
// line the 1-based case numbers of that sample separated by blanks (spaces or tabs), as many
// as a sample draws. The samples replace the generator's draws and their number sets the
// number of samples, so that a study can be replicated exactly with another program's
// resamples. Lines end in LF, CR LF or CR; empty lines may end the file but not stand
// between samples; a UTF-8 byte order mark before the first line is passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/run_state.h"

namespace kestrova {

class FileStream;

// The samples of a draws file, or why there are none.
struct DrawsReading {
    // The samples: cases, perSample and samples set, the case numbers in suppliedCases.
    std::optional<RunState::BootstrapDraws> draws;
    // One message naming the file (and the line) when the file cannot be used.
    std::string problem;
};

// Reads the draws of IN, the file named NAME in messages, for samples of PER_SAMPLE cases
// drawn from CASES cases; at most kMaxBootstrapDecks samples.
DrawsReading readBootstrapDraws(FileStream& in, std::string_view name, std::int32_t cases,
                                std::int32_t perSample);

// readBootstrapDraws of the file PATH; a file that cannot be opened or read is a problem.
DrawsReading readBootstrapDrawsFile(std::string_view path, std::int32_t cases,
                                    std::int32_t perSample);

// The file a draws file name NAME stands for: NAME itself when it is absolute or empty,
// otherwise NAME below DIRECTORY.
std::string drawsFilePath(std::string_view name, std::string_view directory);

}  // namespace kestrova
