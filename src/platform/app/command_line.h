// The application's command line: every option, checked, with the frame-tagged ones (screenshots, dumps) parsed.
#pragma once

#include "platform/app/runtime_setup.h"
#include "platform/app/screenshot_option.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

struct GameDefinition;

/// What the command line asks for.
struct CommandLine {
    bool headless = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    std::optional<std::string> scene;    ///< a build index (up to 3 digits) or a scene file
    int64_t frames = 600;                ///< frames to run
    bool framesGiven = false;            ///< --frames was named (a window runs until closed without it)
    double dt = 1.0 / 60.0;              ///< real seconds per headless frame
    bool realtime = false;               ///< pace headless frames to real time
    uint64_t seed = 1;                   ///< the shared random generator's seed
    bool seedGiven = false;              ///< --seed was named (a window draws a fresh seed without it)
    std::optional<std::string> input;    ///< input script
    std::optional<std::string> dump;     ///< the state dump written on exit
    std::optional<std::string> logFile;  ///< the log file, instead of <name>.log in the state folder
    std::vector<ScreenshotOption> screenshots;
    std::map<int64_t, std::vector<std::string>> dumpsAt;  ///< state dumps by the frame after which they are written
    std::optional<FrameFileOption> dumpEvery;             ///< the state dump rewritten every so many frames
    bool autoplay = false;
    bool verbose = false;
    bool fullscreen = false;
    AdServiceOptions ads;
};

/// Parses and checks the command line. Returns the exit code instead when the run ends here: 0 after `--help` or
/// `--version`, 2 for a bad command line (its reason already shown on stderr, prefixed with the game's name).
[[nodiscard]] std::variant<CommandLine, int> ParseCommandLine(int argc, char** argv, const GameDefinition& game);

}  // namespace rt
