#include "deck/raw_data.h"

#include <cstdint>

#include "deck/project.h"
#include "model/document.h"
#include "model/error_text.h"
#include "support/file_stream.h"
#include "support/internal_error.h"

namespace kestrova {

namespace {

FileStream::Opened openRaw(const Document& document, const Project* project)
{
    const std::string& name = document.files.rawData.str();
    if (name.empty())
        return {nullptr, sio::kCannotOpenForReading};
    return project != nullptr ? project->open(kProjectRawData, name, OpenMode::Read)
                              : FileStream::open(name, OpenMode::Read);
}

}  // namespace

std::string rawDataPath(const Document& document, const Project* project)
{
    const std::string& name = document.files.rawData.str();
    return project != nullptr && !name.empty() ? project->pathFor(kProjectRawData, name) : name;
}

std::string rawNotRegularMessage(const Document& document, const Project* project)
{
    return "The raw data file <" + rawDataPath(document, project) +
           "> is not a regular file (it is a FIFO, a device or a socket) and cannot be read.";
}

std::unique_ptr<FileStream> openRawData(const Document& document, const Project* project)
{
    return openRaw(document, project).stream;
}

int readRawHeader(Document& document, ErrorText& errors, const Project* project)
{
    FileStream::Opened opened = openRaw(document, project);
    std::unique_ptr<FileStream> stream = std::move(opened.stream);
    if (opened.status == sio::kNotRegularFile)
        return kRawNotRegularFile;
    if (!stream) {
        errors.append("Could not open raw data file <" + document.files.rawData.str() + ">.\r\n");
        return kFailed;
    }
    FileByteSource source(*stream);
    return readRawHeader(document, source, errors);
}

int readRawHeader(Document& document, ByteSource& source, ErrorText& errors)
{
    if (document.compactNames() != kOk)
        KESTROVA_INTERNAL_ERROR(document.host(), "PLS - Internal Error (pg2)");
    for (IndicatorName& entry : document.names())
        entry.found = false;

    RawTokenizer tokens(source);
    std::string token;
    bool haveToken = tokens.next(token);
    std::int64_t names = 0;
    while (haveToken && isAsciiLetter(token.front())) {
        const int index = document.findOrAddRawDataName(token);
        IndicatorName* entry = document.nameAt(index);
        if (entry == nullptr) {
            errors.append("The raw data file holds more variable names than a "
                          "model can keep.\r\n");
            return kFailed;
        }
        entry->rawColumn = static_cast<std::int32_t>(names);
        if (entry->found)
            return kRawDuplicateName;
        entry->found = true;
        ++names;
        haveToken = tokens.next(token);
    }
    if (names == 0)
        return kRawNoNames;

    // The token that ended the names is the first value of case 1; a file that ends with
    // its names holds no case only when one variable needs no further value.
    std::int64_t values = haveToken ? 1 : 0;
    while (tokens.skip())
        ++values;
    if ((values == 0 && names > 1) || values % names != 0)
        return kRawCaseIncomplete;
    const std::int64_t cases = values / names;
    if (cases > INT32_MAX) {
        errors.append("The raw data file holds more cases than a model can use.\r\n");
        return kFailed;
    }
    document.setRawShape({static_cast<std::int32_t>(names), static_cast<std::int32_t>(cases)});
    return kOk;
}

RawValueReader::RawValueReader(ByteSource& source, int variables)
    : tokens_(source), variables_(variables)
{
}

void RawValueReader::skipNames()
{
    for (int i = 0; i < variables_; ++i)
        tokens_.skip();
}

bool RawValueReader::readCase(std::vector<double>& values)
{
    values.resize(static_cast<std::size_t>(variables_));
    for (double& value : values) {
        if (!tokens_.next(token_))
            return false;
        const std::optional<double> number = parseNumberToken(token_);
        if (!number)
            return false;
        value = *number;
    }
    return true;
}

}  // namespace kestrova
