// The server's diagnostics on standard error: plain "runfire-rooms: ..." lines on a terminal or in a file, and
// lines with the journal's "<N>" priority prefix when standard error is the journal's stream (systemd says so in
// JOURNAL_STREAM, which names the stream's device and inode).
#pragma once

#include "server/log_sink.h"

#include <string>
#include <string_view>

namespace rooms {

/// Writes log lines to standard error in the format of where it goes.
class StderrLog {
public:
    /// syslog priorities, as the journal reads them.
    using Priority = LogPriority;

    /// `journal`: prefix priorities instead of the program's name.
    explicit StderrLog(bool journal) : journal(journal) {}
    /// The format for this process: journal lines when JOURNAL_STREAM names the file standard error is.
    [[nodiscard]] static StderrLog ForThisProcess();

    /// True when standard error's device and inode are those `journalStream` ("DEVICE:INODE") names.
    [[nodiscard]] static bool StderrIs(const char* journalStream);
    /// One line as it is written, with its line end.
    [[nodiscard]] std::string Format(Priority priority, std::string_view line) const;
    /// Writes one line and flushes it.
    void Write(Priority priority, std::string_view line) const;

private:
    bool journal;
};

}  // namespace rooms
