#include "shell/group_raw_files.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "model/document.h"
#include "support/file_stream.h"

namespace kestrova {

namespace {

// Data lines are copied whole, however long they are.
constexpr std::size_t kWholeLine = std::numeric_limits<std::size_t>::max();

// Reads the next line of IN into LINE without its line end; false at the end of the data.
bool nextLine(FileStream& in, std::string& line)
{
    const int status = in.readLine(line, kWholeLine);
    if (status != sio::kOk && (status != sio::kEndOfFileLine || line.empty()))
        return false;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return true;
}

bool writeLf(FileStream& out, const std::string& line)
{
    return out.writeBlock(line.data(), line.size()) == line.size() && out.writeBlock("\n", 1) == 1;
}

bool copyLines(FileStream& in, long long count, FileStream& out)
{
    std::string line;
    for (long long i = 0; i < count && nextLine(in, line); ++i) {
        if (!writeLf(out, line))
            return false;
    }
    return true;
}

int writeGroup(const std::string& name, const std::string& header, const GroupSplit& split,
               FileStream& a, FileStream& b)
{
    FileStream::Opened out = FileStream::open(name, OpenMode::Write);
    if (!out.stream)
        return kFailed;
    const bool written = writeLf(*out.stream, header) && copyLines(a, split.linesA, *out.stream) &&
                         copyLines(b, split.linesB, *out.stream);
    if (sio::close(std::move(out.stream)) != sio::kOk || !written) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
        return kFailed;
    }
    return kOk;
}

}  // namespace

std::string groupFileName(const GroupSplit& split, long long group)
{
    return split.prefix + std::to_string(group) + ".raw";
}

int writeGroupRawFiles(const GroupSplit& split, std::string* refusal)
{
    RunInputs inputs = split.otherInputs;
    inputs.add(split.fileA);
    inputs.add(split.fileB);
    FileStream::Opened a = FileStream::open(split.fileA, OpenMode::Read);
    if (!a.stream)
        return a.status;
    FileStream::Opened b = FileStream::open(split.fileB, OpenMode::Read);
    if (!b.stream)
        return b.status;
    std::string header;
    nextLine(*a.stream, header);  // fileA's own header is not copied
    header.clear();
    nextLine(*b.stream, header);
    for (long long group = 0; group < split.groups; ++group) {
        const std::string name = groupFileName(split, group);
        if (name.size() >= kMaxPath)
            return kFailed;
        if (const std::string_view input = inputs.replacedBy(name); !input.empty()) {
            if (refusal != nullptr)
                *refusal = replacedInputMessage(name, input);
            return kFailed;
        }
        const int status = writeGroup(name, header, split, *a.stream, *b.stream);
        if (status != kOk)
            return status;
    }
    return kOk;
}

}  // namespace kestrova
