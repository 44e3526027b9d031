// The diagnostic log's file: error lines on disk at once, repeats of one line held back but never lost.
#include "platform/base/log.h"

#include "harness.h"
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// The error texts in a log file, in order.
std::vector<std::string> ErrorTexts(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" error ");
        if (at != std::string::npos) texts.push_back(line.substr(at + 7));
    }
    return texts;
}

struct LogCase {
    const char* name;
    std::vector<std::string> errors;  // logged in this order, nothing flushed by hand
    size_t onDiskAtOnce;              // how many of them the file holds straight after
};

class LogFile : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogFile, HoldsNewErrorLinesAtOnceAndEveryRepeatByTheEnd) {
    const LogCase& c = GetParam();
    const std::filesystem::path dir = MakeTempDir("runfire-log-test");
    const auto file = dir / "runfire.log";
    {
        LogOptions options;
        options.filePath = file.string();
        options.repeatFlushInterval = std::chrono::hours(1);  // no flush by the clock during the test
        Log log(options);
        for (const std::string& text : c.errors)
            log.Error(text);
        const std::vector<std::string> now = ErrorTexts(file);
        EXPECT_EQ(now,
                  std::vector<std::string>(c.errors.begin(), c.errors.begin() + static_cast<long>(c.onDiskAtOnce)));
    }
    EXPECT_EQ(ErrorTexts(file), c.errors);  // the log's end writes what was held
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFile,
    ::testing::Values(LogCase{"OneLine", {"Save file not found"}, 1},
                      LogCase{"TwoDifferentLines", {"first", "second"}, 2},
                      // The same line every frame: the first is on disk, the repeats follow within a second.
                      LogCase{"RepeatedLine", {"again", "again", "again"}, 1},
                      // Another line writes the repeats held before it too.
                      LogCase{"RepeatsThenAnother", {"again", "again", "other"}, 3}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// What an operator reads: the local date and time to the millisecond, the level, the text, one line each.
TEST(LogLine, ReadsLocalDateTimeMillisecondsLevelAndText) {
    const std::filesystem::path dir = MakeTempDir("runfire-log-test");
    const auto file = dir / "runfire.log";
    const auto before = std::chrono::system_clock::now();
    {
        LogOptions options;
        options.filePath = file.string();
        Log log(options);
        log.Info("started");
        log.Error("Save file not found in /tmp/x/player.data");
        log.Error("Save file not found in /tmp/x/player.data");
    }
    const auto after = std::chrono::system_clock::now();
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex layout(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3}) (info|error) (.*))");
    const char* const texts[] = {"started", "Save file not found in /tmp/x/player.data",
                                 "Save file not found in /tmp/x/player.data"};
    const char* const levels[] = {"info", "error", "error"};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(lines[i], parts, layout)) << lines[i];
        EXPECT_EQ(parts[8], levels[i]);
        EXPECT_EQ(parts[9], texts[i]);
        std::tm local{};
        local.tm_year = std::stoi(parts[1]) - 1900;
        local.tm_mon = std::stoi(parts[2]) - 1;
        local.tm_mday = std::stoi(parts[3]);
        local.tm_hour = std::stoi(parts[4]);
        local.tm_min = std::stoi(parts[5]);
        local.tm_sec = std::stoi(parts[6]);
        local.tm_isdst = -1;
        const auto at = std::chrono::system_clock::from_time_t(std::mktime(&local)) +
                        std::chrono::milliseconds(std::stoi(parts[7]));
        EXPECT_GE(at, std::chrono::floor<std::chrono::milliseconds>(before)) << lines[i];
        EXPECT_LE(at, after) << lines[i];
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt::testing
