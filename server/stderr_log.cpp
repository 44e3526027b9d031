/*
 * Decides the line format by matching standard error against the stream JOURNAL_STREAM names, then
 * builds each line whole before writing it.
 */
#include "server/stderr_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace rooms {

StderrLog StderrLog::ForThisProcess() {
    return StderrLog(StderrIs(std::getenv("JOURNAL_STREAM")));
}

bool StderrLog::StderrIs(const char* journalStream) {
    if (journalStream == nullptr) return false;
    uintmax_t device = 0;
    uintmax_t inode = 0;
    char rest = 0;
    // The trailing %c must stay unmatched: "8:1234" converts two fields and passes, while
    // "8:1234x" converts three and is refused.
    if (std::sscanf(journalStream, "%" SCNuMAX ":%" SCNuMAX "%c", &device, &inode, &rest) != 2) return false;
    struct stat info {};
    if (fstat(STDERR_FILENO, &info) != 0) return false;
    // A redirected process still inherits the variable, so only the file's own numbers settle it.
    return static_cast<uintmax_t>(info.st_dev) == device && static_cast<uintmax_t>(info.st_ino) == inode;
}

std::string StderrLog::Format(Priority priority, std::string_view line) const {
    std::string text =
        journal ? "<" + std::to_string(static_cast<int>(priority)) + ">" : std::string("runfire-rooms: ");
    text += line;
    text += '\n';
    return text;
}

void StderrLog::Write(Priority priority, std::string_view line) const {
    std::cerr << Format(priority, line) << std::flush;
}

}  // namespace rooms
