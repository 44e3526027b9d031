// The diagnostic log: information and error lines, to a rotating file, the console, and a capture for tests.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace rt {

/// Where log lines go. Every sink is optional; with none, lines are dropped.
struct LogOptions {
    /// Rotating file; empty for none. A second game writing the same log at the same time gets its own file beside
    /// it, `game-2.log` for `game.log`, so that neither rotates the other's file away.
    std::string filePath;
    bool console = false;           ///< also write to standard error
    bool capture = false;           ///< keep lines in memory (tests, the state dump)
    size_t maxFileBytes = 1 << 20;  ///< size at which the file rotates
    size_t maxFiles = 3;            ///< rotated files kept
    /// An error line is on disk at once, unless it repeats the one before it: a repeat is written within this
    /// time (or with the next other error line, or at exit), so that an error logged every frame does not cost a
    /// write to the disk every frame.
    std::chrono::milliseconds repeatFlushInterval{1000};
};

/// One captured line.
struct LogLine {
    bool error = false;
    std::string text;
};

/// Why the log cannot be written to `path` (it is a folder, its folder cannot be made, it cannot be opened); empty
/// when it can. Creates the folder and the file when they are missing.
[[nodiscard]] std::string LogFileProblem(const std::string& path);

class Log {
public:
    explicit Log(const LogOptions& options = {});
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    /// Writes an information line.
    void Info(std::string_view text);
    /// Writes an error line.
    void Error(std::string_view text);

    /// Lines captured so far (only with LogOptions::capture).
    [[nodiscard]] const std::vector<LogLine>& Captured() const { return captured; }
    /// Number of error lines written since start.
    [[nodiscard]] size_t ErrorCount() const { return errorCount; }
    /// Forgets captured lines.
    void ClearCaptured() { captured.clear(); }
    /// Flushes file sinks.
    void Flush();
    /// Flushes repeated error lines held back once LogOptions::repeatFlushInterval has passed since the last
    /// flush: what the frame loop calls at the end of each frame.
    void FlushIfDue();

private:
    std::string filePath;
    int lockFd = -1;  // holds the file's lock while this log writes it
    std::shared_ptr<spdlog::logger> logger;
    bool capture = false;
    std::vector<LogLine> captured;
    size_t errorCount = 0;
    std::string lastError;  // the last error line's text
    bool held = false;      // lines written since the last flush
    std::chrono::milliseconds repeatFlushInterval;
    std::chrono::steady_clock::time_point lastFlush;
};

}  // namespace rt
