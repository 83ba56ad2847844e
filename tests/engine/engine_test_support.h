// Helpers of the engine tests: a scratch directory, deck files, and runs of the engine
// with a fixed clock whose listing comes back as lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/entry_monitor.h"

namespace kestrova::engine::testing {

// A directory of its own for one test, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::temp_directory_path() /
                ("kestrova_engine_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A clock that always reads 2026-12-15 10:20:30.40.
inline TimeOfDay fixedTime()
{
    TimeOfDay t;
    t.year = 2026;
    t.month = 12;
    t.day = 15;
    t.hour = 10;
    t.minute = 20;
    t.second = 30;
    t.hundredths = 40;
    return t;
}

// Records every progress message.
class RecordingSink : public ProgressSink {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> messages;
    void engineProgress(std::int32_t messageId, std::int32_t first, std::int32_t second) override
    {
        EXPECT_EQ(messageId, kEngineProgressMessage);
        messages.emplace_back(first, second);
    }
};

// Number of listing lines of an entry before the first card's lines: the banner (9), the
// field lengths (3) and the first timing line (2).
inline constexpr std::size_t kPreambleLines = 14;

}  // namespace kestrova::engine::testing

namespace kestrova::engine::testing {

// An engine with the common-area defaults whose listing goes to a scratch file.
class ListingEngine {
public:
    ListingEngine()
    {
        INITCM(e);
        e.clock = fixedTime;
        e.listing.open(dir.file("listing.lst"));
    }
    // Closes the listing and returns its lines.
    std::vector<std::string> lines()
    {
        e.listing.close();
        return splitLines(readText(dir.file("listing.lst")));
    }

    ScratchDir dir;
    Engine e;
};

}  // namespace kestrova::engine::testing
