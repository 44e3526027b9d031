// The server's diagnostic lines with the priority an operator filters them by (syslog's numbers, as the journal
// reads them): errors and warnings are what someone must act on, notices what changed, info the rest.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rooms {

enum class LogPriority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

/// Receives one diagnostic line; an empty sink drops them.
using LogSink = std::function<void(LogPriority, std::string_view)>;

/// One line waiting to be written (the fleet's worker hands them to the server's thread).
struct LogLine {
    LogPriority priority = LogPriority::Info;
    std::string text;
};

}  // namespace rooms
