#include "support/message_reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>

#include "support/app_paths.h"
#include "support/host.h"
#include "support/replace_file.h"

namespace kestrova {

namespace {

// Appends VALUE in decimal, right-aligned in WIDTH places filled with FILL.
void appendNumber(std::string& out, int value, int width = 0, char fill = ' ')
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto length = end - digits; length < width; ++length)
        out += fill;
    out.append(digits, end);
}

std::string formatHeader(int moduleCode, std::string_view sourceModule, int sourceLine)
{
    std::string header(moduleTag(moduleCode));
    header += '(';
    appendNumber(header, moduleCode);
    header += ')';
    header += sourceModule;
    header += ":[";
    appendNumber(header, sourceLine);
    header += ']';
    return header;
}

Icon iconForLevel(unsigned level)
{
    switch (level) {
    case 2:
        return Icon::Exclamation;
    case 4:
    case 8:
    case 32:
        return Icon::Information;
    default:
        return Icon::Error;
    }
}

}  // namespace

LocalTime systemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (::localtime_r(&now, &parts) == nullptr)
        return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string_view moduleTag(int moduleCode)
{
    switch (moduleCode) {
    case 0:
        return "DYN";
    case 1:
        return "ENG";
    case 2:
        return "IOFMT";
    case 3:
        return "LP";
    case 4:
        return "MSGOBJ";
    case 5:
        return "PGEN";
    case 6:
    case 7:
        return "PLS";
    case 8:
        return "KSTW";
    case 9:
        return "SIO";
    default:
        return "???";
    }
}

std::string formatTimestamp(const LocalTime& time)
{
    std::string text;
    appendNumber(text, time.year, 4);
    appendNumber(text, time.month, 2, '0');
    appendNumber(text, time.day, 2, '0');
    text += '.';
    appendNumber(text, time.hour, 2, '0');
    appendNumber(text, time.minute, 2, '0');
    appendNumber(text, time.second, 2, '0');
    return text;
}

MessageReporter::MessageReporter(Host* host, unsigned destinations, unsigned mask,
                                 unsigned options)
    : host_(host), destinations_(destinations), mask_(mask), options_(options)
{
}

MessageReporter::~MessageReporter()
{
    closeLogFile();
}

int MessageReporter::openLogFile(const std::filesystem::path& path)
{
    if (logFile_ >= 0)
        return 0;
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -32000;
    logFile_ = fd;
    return 0;
}

void MessageReporter::closeLogFile()
{
    if (logFile_ >= 0)
        ::close(logFile_);
    logFile_ = -1;
}

void MessageReporter::report(std::string_view sourceModule, int sourceLine, int moduleCode,
                             std::string_view caption, std::string_view message, unsigned level)
{
    // Walks the chain in a loop rather than by recursion, so a long chain needs no stack.
    for (MessageReporter* reporter = this; reporter != nullptr; reporter = reporter->next_) {
        if ((level & reporter->mask_) != 0)
            reporter->handle(sourceModule, sourceLine, moduleCode, caption, message, level);
    }
}

void MessageReporter::handle(std::string_view sourceModule, int sourceLine, int moduleCode,
                             std::string_view caption, std::string_view message, unsigned level)
{
    if ((level & kStatusLevel) != 0) {
        if ((destinations_ & kToStatus) != 0 && host_ != nullptr)
            host_->helpLine(message);
        return;
    }
    const std::string timestamp = formatTimestamp(clock_ ? clock_() : LocalTime{});
    const std::string header = formatHeader(moduleCode, sourceModule, sourceLine);

    if ((destinations_ & kToMessageBox) != 0 && host_ != nullptr) {
        const bool detailed = (level & 0x40) != 0;
        std::string text;
        if ((options_ & kTimestampFirst) != 0 || detailed) {
            text += timestamp;
            text += "\r\n";
        }
        if ((options_ & kSourceHeader) != 0 || detailed) {
            text += header;
            text += "\r\n";
        }
        text += message;
        host_->messageBox(caption, text, iconForLevel(level), Buttons::Ok);
    }
    if ((destinations_ & kToLogFile) != 0 && logFile_ >= 0) {
        std::string line;
        if ((options_ & kTimestampFirst) != 0)
            line += timestamp;
        if ((options_ & kSourceHeader) != 0) {
            line += '[';
            line += header;
            line += "] ";
        }
        line += caption;
        line += ' ';
        line += message;
        line += "\r\n";
        writeAll(logFile_, line);
    }
}

std::unique_ptr<MessageReporter> createApplicationReporter(Host* host,
                                                           const EnvironmentLookup& environment)
{
    auto reporter = std::make_unique<MessageReporter>(
        host, MessageReporter::kToMessageBox | MessageReporter::kToStatus, 31u | 0x40u);
    const std::filesystem::path trace = traceFilePath(environment);
    if (!trace.empty() && reporter->openLogFile(trace) == 0)
        reporter->setDestinations(reporter->destinations() | MessageReporter::kToLogFile);
    return reporter;
}

}  // namespace kestrova
