#include "platform/base/log.h"

#include <fcntl.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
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
