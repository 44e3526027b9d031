// The folders and the log file a run writes, checked before the run starts, so that an unusable one ends the
// program with one clear line instead of an error deep inside the first write.
#pragma once

#include "platform/storage/directories.h"

#include <optional>
#include <string>

namespace rt {

/// The line to show when the data folder, the state folder (when the log goes there) or the log file cannot be
/// used; `dataDirGiven` and `logFile` say what the command line named, so the line names the option. `program`
/// names the default log file, as for LogFilePath.
[[nodiscard]] std::optional<std::string> FolderCheck(const AppDirectories& dirs, bool dataDirGiven,
                                                     const std::optional<std::string>& logFile,
                                                     const std::string& program);

/// The log file of a run: the one the command line names, else `<program>.log` in the state folder.
[[nodiscard]] std::string LogFilePath(const AppDirectories& dirs, const std::optional<std::string>& logFile,
                                      const std::string& program);

}  // namespace rt
