// The diagnostic log's file: error lines on disk at once, repeats of one line held back but never lost.
#include "platform/base/log.h"

#include "harness.h"
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace rt::testing
