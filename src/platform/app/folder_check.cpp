/*
 * Tests the data folder, the state folder and the log file in that order and reports the first
 * problem. Each test gives a text that is empty when all is well.
 */
#include "platform/app/folder_check.h"

#include "platform/base/log.h"

namespace rt {

std::string LogFilePath(const AppDirectories& dirs, const std::optional<std::string>& logFile,
                        const std::string& program) {
    return logFile ? *logFile : (dirs.state / (program + ".log")).string();
}

std::optional<std::string> FolderCheck(const AppDirectories& dirs, bool dataDirGiven,
                                       const std::optional<std::string>& logFile, const std::string& program) {
    const std::string dataName = dataDirGiven ? "--data-dir " : "the data folder ";
    if (auto problem = FolderProblem(dirs.data); !problem.empty())
        return dataName + dirs.data.string() + ": " + problem;
    // A log file named by the user need not lie in the state folder, so that folder is then left
    // untested.
    if (!logFile) {
        if (auto problem = FolderProblem(dirs.state); !problem.empty())
            return "the state folder " + dirs.state.string() + ": " + problem;
    }
    // Built by the shared helper, so the tested path matches what LogFilePath gives other callers.
    const std::string file = LogFilePath(dirs, logFile, program);
    if (auto problem = LogFileProblem(file); !problem.empty())
        return (logFile ? "--log " : "the log file ") + file + ": " + problem;
    return std::nullopt;
}

}  // namespace rt
