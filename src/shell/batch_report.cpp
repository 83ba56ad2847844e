#include "shell/batch_report.h"

#include "model/document.h"
#include "support/file_stream.h"

namespace kestrova {

namespace {

// The longest part of a line a message quotes.
constexpr std::size_t kQuotedLine = 80;

std::string quoted(const std::string& line)
{
    if (line.size() <= kQuotedLine)
        return '"' + line + '"';
    return '"' + line.substr(0, kQuotedLine) + "...\"";
}

std::string located(const BatchReport& report, std::string_view what)
{
    return report.file + ':' + std::to_string(report.lineNumber) + ": " + std::string(what) +
           ": " + quoted(report.line);
}

std::string cannotOpen(const BatchReport& report)
{
    std::string why;
    if (report.status == sio::kCannotOpenForReading)
        why = "it does not exist or cannot be read";
    else if (report.status == sio::kNotRegularFile)
        why = "it is not a regular file (a FIFO, a device or a socket)";
    else if (report.status == kOutOfMemory)
        why = "it does not fit in memory";
    else if (report.status == kFailed)
        why = "the path is too long or names no file";
    else
        why = "reading it failed (code " + std::to_string(report.status) + ")";
    return "Cannot run the batch command file " + quoted(report.file) + ": " + why + '.';
}

}  // namespace

bool endedAbnormally(const BatchReport& report)
{
    switch (report.state) {
    case BatchState::Idle:
    case BatchState::CannotOpen:
    case BatchState::UnknownStatement:
    case BatchState::StatementFailed:
    case BatchState::LineTooLong:
        return true;
    case BatchState::NotStarted:
    case BatchState::Open:
    case BatchState::Finished:
    case BatchState::Exiting:
    case BatchState::Stopped:
        return false;
    }
    return false;
}

std::string batchStopMessage(const BatchReport& report)
{
    switch (report.state) {
    case BatchState::Idle:
        return located(report, "statement ignored, the batch cannot go on");
    case BatchState::CannotOpen:
        return cannotOpen(report);
    case BatchState::UnknownStatement:
        return located(report, "unknown statement, the batch stopped");
    case BatchState::StatementFailed:
        return located(report, "statement could not be carried out, the batch stopped");
    case BatchState::LineTooLong:
        return located(report, "line longer than 2047 characters, the batch stopped");
    case BatchState::NotStarted:
    case BatchState::Open:
    case BatchState::Finished:
    case BatchState::Exiting:
    case BatchState::Stopped:
        break;
    }
    return {};
}

}  // namespace kestrova
