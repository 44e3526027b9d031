/*
 * Runs a program through the shell with its output streams sent to files, then reads these back
 * beside the exit code. RunBinary puts the data and log options in front and leaves the rest to
 * RunCommand. For a scripted run the test first writes script.json, passes ScriptedRunArgs to
 * RunBinary, and looks up objects and fields in the parsed dump.json.
 */
#include "headless_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

namespace rt::testing {

namespace {

// Inside single quotes the shell takes all but the quote itself literally. That one closes the
// text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

RunOutcome RunBinary(const std::string& binary, const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::string& environment) {
    std::vector<std::string> command{binary, "--data-dir", (dir / "data").string(), "--log",
                                     (dir / "run.log").string()};
    command.insert(command.end(), args.begin(), args.end());
    return RunCommand(command, dir, environment);
}

RunOutcome RunCommand(const std::vector<std::string>& command, const std::filesystem::path& dir,
                      const std::string& environment) {
    // Left unquoted, so that the shell splits it into words.
    std::string line = environment;
    for (const auto& a : command)
        line += (line.empty() ? "" : " ") + Quote(a);
    // The folder must exist, and a second run in it overwrites both files.
    line += " >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
    const int status = std::system(line.c_str());
    RunOutcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadText(dir / "out.txt");
    outcome.err = ReadText(dir / "err.txt");
    return outcome;
}

std::vector<std::string> ScriptedRunArgs(const std::filesystem::path& dir, int scene, int frames) {
    return {"--headless",
            "--scene",
            std::to_string(scene),
            "--frames",
            std::to_string(frames),
            "--input",
            (dir / "script.json").string(),
            "--dump",
            (dir / "dump.json").string()};
}

// The result refers into `dump`, which must outlive it.
const nlohmann::json& DumpedObject(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump.at("objects")) {
        if (o.at("path") == path) return o;
    }
    throw std::runtime_error("no object " + path + " in the dump");
}

const nlohmann::json& DumpedFields(const nlohmann::json& dump, const std::string& path, const std::string& type) {
    for (const auto& c : DumpedObject(dump, path).at("components")) {
        if (c.at("type") == type) return c.at("fields");
    }
    throw std::runtime_error("no " + type + " on " + path + " in the dump");
}

}  // namespace rt::testing
