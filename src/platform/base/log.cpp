#include "platform/base/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <filesystem>

namespace rt {

Log::Log(const LogOptions& options) : capture(options.capture), repeatFlushInterval(options.repeatFlushInterval) {
    std::vector<spdlog::sink_ptr> sinks;
    if (!options.filePath.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(options.filePath).parent_path(), ignored);
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_st>(options.filePath, options.maxFileBytes,
                                                                               options.maxFiles));
    }
    if (options.console) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_st>());
    logger = std::make_shared<spdlog::logger>("runfire", sinks.begin(), sinks.end());
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    logger->set_level(spdlog::level::info);
    lastFlush = std::chrono::steady_clock::now();
}

Log::~Log() {
    Flush();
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
