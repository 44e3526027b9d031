// Running the real `runfire` binary from tests, and reading what it wrote.
#pragma once

#include "text_file.h"
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace rt::testing {

/// What a run of the binary did.
struct RunOutcome {
    int exitCode = -1;  ///< -1 when it did not exit normally
    std::string out;
    std::string err;
};

/// Runs `binary` with `args`, with its data folder and log inside `dir` (added before the args) and its output
/// captured; `environment` is put in front of the command line (e.g. "env -u DISPLAY").
RunOutcome RunBinary(const std::string& binary, const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::string& environment = "");

/// Runs `command` (the program, then its arguments) as given, with its output captured in `dir`; `environment` as
/// for RunBinary (e.g. "setpriv --reuid 65534 --regid 65534 --clear-groups").
RunOutcome RunCommand(const std::vector<std::string>& command, const std::filesystem::path& dir,
                      const std::string& environment = "");

/// The arguments of a headless run of `scene` for `frames` frames that plays the input script `dir`/script.json and
/// writes its state dump to `dir`/dump.json.
[[nodiscard]] std::vector<std::string> ScriptedRunArgs(const std::filesystem::path& dir, int scene, int frames);

/// The object of a path in a state dump; throws when it is not there.
[[nodiscard]] const nlohmann::json& DumpedObject(const nlohmann::json& dump, const std::string& path);
/// The fields of the first component of a class on an object in a state dump; throws when it is not there.
[[nodiscard]] const nlohmann::json& DumpedFields(const nlohmann::json& dump, const std::string& path,
                                                 const std::string& type);

}  // namespace rt::testing
