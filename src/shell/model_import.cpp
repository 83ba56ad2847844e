#include "shell/model_import.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "deck/file_naming.h"
#include "model/document.h"
#include "model/run_settings.h"
#include "support/file_stream.h"
#include "support/path_names.h"
#include "support/replace_file.h"

namespace kestrova {

namespace {

namespace fs = std::filesystem;

// The most fault lines one message shows.
constexpr std::size_t kMaxErrorLines = 20;

std::string inQuotes(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

// True when the names A and B lead to the same file (or would, once it exists).
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error))
        return fs::equivalent(a, b, error);
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, error), error);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, error), error);
    return ca == cb;
}

// Reads the whole file PATH into TEXT; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& text)
{
    FileStream::Opened file = FileStream::open(path, OpenMode::Read);
    if (!file.stream)
        return false;
    try {
        char block[sio::kBufferSize];
        std::size_t count;
        while ((count = file.stream->readBlock(block, sizeof block)) > 0)
            text.append(block, count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int status = file.stream->lastError();
    sio::close(std::move(file.stream));
    return status == sio::kOk;
}

void addErrors(std::string& out, std::string_view file, const std::vector<TextError>& errors)
{
    out += formatTextErrors(file, errors);
}

// OUT with at most kMaxErrorLines lines, and a count of the others.
std::string shortened(const std::string& out)
{
    std::size_t lines = 0;
    std::size_t pos = 0;
    while (pos < out.size()) {
        const std::size_t end = out.find('\n', pos);
        if (++lines > kMaxErrorLines) {
            std::size_t more = 0;
            for (std::size_t p = pos; p < out.size(); p = out.find('\n', p) + 1)
                ++more;
            return out.substr(0, pos) + "... and " + std::to_string(more) + " more\n";
        }
        pos = end + 1;
    }
    return out;
}

// A fault when OUTPUT, written by the import, would be the input INPUT.
void refuseOverwrite(std::string& errors, std::string_view what, const std::string& output,
                     std::string_view inputKind, const std::string& input)
{
    if (!output.empty() && !input.empty() && sameFile(output, input))
        errors += "The " + std::string(what) + " " + inQuotes(output) + " would replace the " +
                  std::string(inputKind) + " " + inQuotes(input) +
                  ", an input of the import; choose another graph file name.\n";
}

// Finds each indicator of MODEL among the columns of TABLE.
std::vector<int> matchColumns(const ModelSpec& model, const CsvTable& table,
                              const std::string& dataFile, std::vector<TextError>& errors)
{
    std::vector<int> columns;
    const std::string dataName = fs::path(dataFile).filename().string();
    for (const BlockSpec& block : model.blocks) {
        for (std::size_t i = 0; i < block.indicators.size(); ++i) {
            const std::string& name = block.indicators[i];
            const TextPlace place = block.indicatorPlaces[i];
            const int column = csvColumn(table, name);
            if (column == -2) {
                errors.push_back({place.line, place.column,
                    "indicator " + inQuotes(name) + " names two columns of " + dataName});
            } else if (column < 0) {
                std::string message =
                    "indicator " + inQuotes(name) + " is not a column of " + dataName;
                if (const auto near = nearestName(name, table.header))
                    message += " (did you mean " + inQuotes(*near) + "?)";
                errors.push_back({place.line, place.column, std::move(message)});
            }
            columns.push_back(column);
        }
    }
    return columns;
}

}  // namespace

PreparedImport prepareModelImport(const ModelImportFiles& files, const RunSettings& settings)
{
    PreparedImport prepared;
    prepared.rawFile = replaceExtension(files.graphFile, ".raw");
    std::string& errors = prepared.errors;
    refuseOverwrite(errors, "graph file", files.graphFile, "model text", files.modelFile);
    refuseOverwrite(errors, "graph file", files.graphFile, "data file", files.dataFile);
    refuseOverwrite(errors, "raw data file", prepared.rawFile, "model text", files.modelFile);
    refuseOverwrite(errors, "raw data file", prepared.rawFile, "data file", files.dataFile);
    if (!errors.empty())
        return prepared;

    std::string modelText, dataText;
    if (!readWholeFile(files.modelFile, modelText))
        errors += "The model text " + inQuotes(files.modelFile) + " could not be read.\n";
    if (!readWholeFile(files.dataFile, dataText))
        errors += "The data file " + inQuotes(files.dataFile) + " could not be read.\n";
    if (!errors.empty())
        return prepared;

    ParsedModel parsed = parseModelText(modelText);
    const CsvRead csv = parseCsv(dataText);
    std::vector<int> columns;
    if (csv.errors.empty()) {
        columns = matchColumns(parsed.model, csv.table, files.dataFile, parsed.errors);
        std::stable_sort(parsed.errors.begin(), parsed.errors.end(),
                         [](const TextError& a, const TextError& b) {
                             return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                         });
    }
    addErrors(errors, files.modelFile, parsed.errors);
    addErrors(errors, files.dataFile, csv.errors);
    if (errors.empty() && parsed.model.blocks.empty())
        errors = files.modelFile + ": the model text defines no construct.\n";
    if (!errors.empty()) {
        errors = shortened(errors);
        return prepared;
    }
    std::vector<std::string> names;
    for (const BlockSpec& block : parsed.model.blocks)
        names.insert(names.end(), block.indicators.begin(), block.indicators.end());
    prepared.data = convertCsvToRaw(csv.table, columns, names, settings.nullValue,
                                    settings.useNullValues != 0);
    addErrors(errors, files.dataFile, prepared.data.errors);
    if (!errors.empty()) {
        errors = shortened(errors);
        return prepared;
    }
    prepared.layout = layOutModel(parsed.model);
    prepared.model = std::move(parsed.model);
    return prepared;
}

bool isCsvDataName(std::string_view path)
{
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".csv" || extension == ".tsv";
}

PreparedDataLink prepareDataLink(const std::string& dataFile, const RunSettings& settings)
{
    PreparedDataLink prepared;
    prepared.rawFile = dataFile + ".raw";
    std::string text;
    if (!readWholeFile(dataFile, text)) {
        prepared.errors = "The data file " + inQuotes(dataFile) + " could not be read.\n";
        return prepared;
    }
    const CsvRead csv = parseCsv(text);
    std::string errors;
    addErrors(errors, dataFile, csv.errors);
    if (errors.empty()) {
        std::vector<int> columns;
        for (std::size_t i = 0; i < csv.table.header.size(); ++i)
            columns.push_back(static_cast<int>(i));
        prepared.data = convertCsvToRaw(csv.table, columns, csv.table.header, settings.nullValue,
                                        settings.useNullValues != 0);
        addErrors(errors, dataFile, prepared.data.errors);
        prepared.variables = static_cast<int>(csv.table.header.size());
        prepared.cases = static_cast<int>(csv.table.rows.size());
    }
    prepared.errors = shortened(errors);
    return prepared;
}

bool writePreparedData(const PreparedDataLink& link)
{
    return replaceFile(link.rawFile, link.data.text);
}

bool writeImportedData(const PreparedImport& import)
{
    return replaceFile(import.rawFile, import.data.text);
}

int buildImportedModel(
    const PreparedImport& import, const ModelImportFiles& files, Document& document)
{
    // The import is one edit: it leaves the document unsaved and undoes in one step.
    const EditGroup group(document);
    if (addModelToDocument(import.model, import.layout, document) != kOk)
        return kFailed;
    std::error_code error;
    const fs::path graph = fs::absolute(files.graphFile, error);
    document.graphPath.assign(error ? files.graphFile : graph.string());
    const fs::path raw = fs::absolute(import.rawFile, error);
    LinkedFiles linked = document.files;
    linked.rawData = error ? import.rawFile : raw.string();
    document.setLinkedFiles(linked);
    document.setTitle(fs::path(files.modelFile).stem().string());
    if (import.data.missingCells > 0) {
        RunSettings settings = document.settings;
        settings.useNullValues = 1;
        settings.nullValue = import.data.missingCode;
        document.setSettings(settings);
    }
    return kOk;
}

}  // namespace kestrova
