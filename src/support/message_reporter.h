// The message reporter: routes a report, by level, to a message box, a log file and the help
// line, with a timestamp and a source header. Reporters can be chained so that one report
// reaches several destinations.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/app_paths.h"

namespace kestrova {

class Host;

// A moment of local time, as shown in report timestamps.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

using Clock = std::function<LocalTime()>;

// The current local time from the system clock.
LocalTime systemLocalTime();

// The tag of a module code: 0 "DYN", 1 "ENG", 2 "IOFMT", 3 "LP", 4 "MSGOBJ", 5 "PGEN",
// 6 and 7 "PLS", 8 "KSTW", 9 "SIO", anything else "???".
std::string_view moduleTag(int moduleCode);

// "YYYYMMDD.hhmmss" (the year right-aligned in four places).
std::string formatTimestamp(const LocalTime& time);

class MessageReporter {
public:
    // Destination bits. Bit 2 is accepted and does nothing.
    static constexpr unsigned kToMessageBox = 0x1;
    static constexpr unsigned kToStatus = 0x2;
    static constexpr unsigned kToLogFile = 0x8;
    // Format options; level bit 0x40 also asks for both in message boxes.
    static constexpr unsigned kTimestampFirst = 0x40;
    static constexpr unsigned kSourceHeader = 0x100;
    // Levels with this bit go only to the status line.
    static constexpr unsigned kStatusLevel = 0x8;

    // HOST shows the message boxes and the help line (the status window); it may be null.
    // A report is handled when its level shares a bit with MASK.
    MessageReporter(Host* host, unsigned destinations, unsigned mask, unsigned options = 0);
    MessageReporter(const MessageReporter&) = delete;
    MessageReporter& operator=(const MessageReporter&) = delete;
    ~MessageReporter();

    void setDestinations(unsigned destinations) { destinations_ = destinations; }
    unsigned destinations() const { return destinations_; }
    // The reporter that receives every report after this one (null for none).
    void setNext(MessageReporter* next) { next_ = next; }
    // Replaces the clock that stamps reports (tests use a fixed one).
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Creates the log file PATH anew for writing. 0, or -32000 when it cannot be created.
    // A reporter that already has a log file keeps it and returns 0.
    int openLogFile(const std::filesystem::path& path);
    // Closes the log file.
    void closeLogFile();
    bool hasLogFile() const { return logFile_ >= 0; }

    // Reports MESSAGE under CAPTION from line SOURCE_LINE of SOURCE_MODULE in module
    // MODULE_CODE at LEVEL, then passes the report down the chain. Never fails visibly:
    // a destination that is missing is left out.
    void report(std::string_view sourceModule, int sourceLine, int moduleCode,
                std::string_view caption, std::string_view message, unsigned level);

private:
    void handle(std::string_view sourceModule, int sourceLine, int moduleCode,
                std::string_view caption, std::string_view message, unsigned level);

    Host* host_;
    unsigned destinations_;
    unsigned mask_;
    unsigned options_;
    int logFile_ = -1;
    MessageReporter* next_ = nullptr;
    Clock clock_ = systemLocalTime;
};

// The application's reporter: boxes and help line through HOST, mask 31 plus 0x40, and the
// trace file "boot_crash_trace.txt" (traceFilePath) as its log file when that can be created.
std::unique_ptr<MessageReporter> createApplicationReporter(
    Host* host, const EnvironmentLookup& environment = processEnvironment);

}  // namespace kestrova
