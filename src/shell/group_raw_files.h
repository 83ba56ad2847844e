// Group raw data files for multigroup comparisons: two raw data files split into N group
// files that each hold the header of the second file and the next lines of both.
#pragma once

#include <string>

#include "support/file_identity.h"

namespace kestrova {

struct GroupSplit {
    long long groups = 0;  // group files 0 .. groups-1
    std::string fileA;
    std::string fileB;     // its first line is the header of every group file
    std::string prefix;    // group file j is PREFIX followed by j and ".raw"
    long long linesA = 0;  // data lines of fileA per group
    long long linesB = 0;  // data lines of fileB per group
    RunInputs otherInputs;  // the run's other inputs (batch file, graph, raw data)
};

// The name of group file GROUP of SPLIT.
std::string groupFileName(const GroupSplit& split, long long group);

// Writes the group files of SPLIT. Group j holds the header, data lines j*a+1 .. (j+1)*a of
// fileA and j*b+1 .. (j+1)*b of fileB, each ended by LF; lines past the end of a file are
// not there to copy. Returns 0; the open status of an input that cannot be read (nothing is
// written then); or -32000 when a group file would replace one of the inputs or cannot be
// written completely (it is removed, and no further group is written). A refused group file
// puts the message naming both files into REFUSAL when given.
int writeGroupRawFiles(const GroupSplit& split, std::string* refusal = nullptr);

}  // namespace kestrova
