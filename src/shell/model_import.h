// Importing a model: a model text and a CSV or TSV data file become a laid-out model and a
// raw data file beside its graph file. Everything is read and checked first; the raw data
// file is written, and the document built, only when nothing is wrong.
#pragma once

#include <string>

#include "deck/csv_data.h"
#include "model/model_layout.h"
#include "model/model_text.h"

namespace kestrova {

class Document;
struct RunSettings;

struct ModelImportFiles {
    std::string modelFile;  // the model text
    std::string dataFile;   // CSV or TSV
    std::string graphFile;  // what the model is to be saved as; the raw data file goes beside it
};

struct PreparedImport {
    ModelSpec model;
    ModelLayout layout;
    RawConversion data;
    std::string rawFile;  // the graph file's name with the extension ".raw"
    std::string errors;   // one line per fault, each naming its file; empty: go on
};

// A data file linked as raw data that is CSV or TSV (by its extension ".csv" or ".tsv"),
// converted whole: every column, under its header name, into the raw data file RAW_FILE.
struct PreparedDataLink {
    std::string rawFile;  // DATA_FILE with ".raw" added, beside it
    RawConversion data;
    int variables = 0;
    int cases = 0;
    std::string errors;  // one line per fault, naming the file; empty: go on
};

// True when PATH names a CSV or TSV file.
bool isCsvDataName(std::string_view path);
// Reads DATA_FILE and converts it for linking, with the missing-value code of SETTINGS; the
// raw data file is written only by writePreparedData.
PreparedDataLink prepareDataLink(const std::string& dataFile, const RunSettings& settings);
// Writes the raw data file of LINK whole; false when it could not be written.
bool writePreparedData(const PreparedDataLink& link);

// Reads and checks the files of FILES. The missing-value code comes from SETTINGS
// (NULL_VALUE, taken as chosen when USE_NULL_VALUES is on). Refused before anything is
// read: a graph or raw data file that would be the model text or the data file.
PreparedImport prepareModelImport(const ModelImportFiles& files, const RunSettings& settings);

// Writes the raw data file of IMPORT whole, replacing one of that name; false when it could
// not be written (then nothing changed).
bool writeImportedData(const PreparedImport& import);

// Adds the model of IMPORT to DOCUMENT, a new and empty document, with the raw data file
// linked, the graph file's name, a title from the model text's name, and missing values
// switched on when the data have some. kOk, or kFailed when the model did not fit in the
// document's lists.
int buildImportedModel(
    const PreparedImport& import, const ModelImportFiles& files, Document& document);

}  // namespace kestrova
