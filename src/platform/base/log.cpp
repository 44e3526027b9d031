#include "platform/base/log.h"

#include <fcntl.h>
#include <spdlog/formatter.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace rt {

namespace {

// Games that can log beside each other in one folder; any more share the last file.
constexpr int kLogSlots = 8;

// The log file of a slot: `game.log`, then `game-2.log`, `game-3.log` ...
std::string SlotPath(const std::filesystem::path& wanted, int slot) {
    if (slot == 1) return wanted.string();
    std::filesystem::path path = wanted;
    path.replace_filename(wanted.stem().string() + "-" + std::to_string(slot) + wanted.extension().string());
    return path.string();
}

// Takes the lock of a log file for this process (a `.lock` file beside it: rotation renames the log itself);
// returns the held descriptor, or -1 when another process holds it or no lock file can be made (`unlockable`).
int TryLockLogFile(const std::string& path, bool& unlockable) {
    const int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        unlockable = true;
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    close(fd);
    return -1;
}

// Lays out a line as "2027-01-04 20:31:33.123 error text" in local time, as spdlog's pattern
// "%Y-%m-%d %H:%M:%S.%e %l %v" does, with the date and time up to the second made once a second: an error logged
// in every frame costs little more than copying its text.
class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& out) override {
        using namespace std::chrono;
        const auto sinceEpoch = message.time.time_since_epoch();
        const auto whole = duration_cast<seconds>(sinceEpoch);
        if (whole != second || !secondMade) {
            const std::time_t at = static_cast<std::time_t>(whole.count());
            std::tm local{};
            localtime_r(&at, &local);
            secondLength = std::strftime(secondText, sizeof secondText, "%Y-%m-%d %H:%M:%S.", &local);
            second = whole;
            secondMade = true;
        }
        const auto millis = static_cast<int>((duration_cast<milliseconds>(sinceEpoch) - whole).count());
        const char fraction[4] = {static_cast<char>('0' + millis / 100), static_cast<char>('0' + millis / 10 % 10),
                                  static_cast<char>('0' + millis % 10), ' '};
        out.append(secondText, secondText + secondLength);
        out.append(fraction, fraction + 4);
        const spdlog::string_view_t level = spdlog::level::to_string_view(message.level);
        out.append(level.data(), level.data() + level.size());
        out.push_back(' ');
        out.append(message.payload.data(), message.payload.data() + message.payload.size());
        out.push_back('\n');
    }

    [[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override {
        return std::make_unique<LineFormatter>(*this);
    }

private:
    std::chrono::seconds second{};
    bool secondMade = false;
    char secondText[32] = {};
    size_t secondLength = 0;
};

}  // namespace

std::string LogFileProblem(const std::string& path) {
    const std::filesystem::path file(path);
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return "is a folder, not a file";
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return "its folder cannot be created: " + ec.message();
    }
    std::FILE* opened = std::fopen(path.c_str(), "a");
    if (!opened) return std::string("cannot be written: ") + std::strerror(errno);
    std::fclose(opened);
    return {};
}

Log::Log(const LogOptions& options) : capture(options.capture), repeatFlushInterval(options.repeatFlushInterval) {
    std::vector<spdlog::sink_ptr> sinks;
    if (!options.filePath.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(options.filePath).parent_path(), ignored);
        // Two games rotating one file would rename it under each other: each takes a file no other game holds.
        bool unlockable = false;
        for (int slot = 1; slot <= kLogSlots && lockFd < 0 && !unlockable; ++slot) {
            filePath = SlotPath(options.filePath, slot);
            lockFd = TryLockLogFile(filePath, unlockable);
        }
        if (unlockable) filePath = options.filePath;
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_st>(filePath, options.maxFileBytes,
                                                                                   options.maxFiles));
        } catch (...) {
            if (lockFd >= 0) close(lockFd);
            throw;
        }
    }
    if (options.console) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_st>());
    logger = std::make_shared<spdlog::logger>("log", sinks.begin(), sinks.end());
    logger->set_formatter(std::make_unique<LineFormatter>());
    logger->set_level(spdlog::level::info);
    if (!filePath.empty() && filePath != options.filePath)
        Info("another game writes " + options.filePath + "; this one writes " + filePath);
    lastFlush = std::chrono::steady_clock::now();
}

Log::~Log() {
    Flush();
    if (lockFd >= 0) close(lockFd);
}

void Log::Info(std::string_view text) {
    logger->info(text);
    if (capture) captured.push_back({false, std::string(text)});
}

void Log::Error(std::string_view text) {
    ++errorCount;
    logger->error(text);
    if (capture) captured.push_back({true, std::string(text)});
    if (text != lastError) {
        lastError = text;
        Flush();
    } else {
        held = true;
        FlushIfDue();
    }
}

void Log::Flush() {
    logger->flush();
    held = false;
    lastFlush = std::chrono::steady_clock::now();
}

void Log::FlushIfDue() {
    if (held && std::chrono::steady_clock::now() - lastFlush >= repeatFlushInterval) Flush();
}

}  // namespace rt
