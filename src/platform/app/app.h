// The application: the command line, the runtime's set-up, the scene table and the frame loop. `game` stands for
// the program's name (GameDefinition::name):
//
//     game --version | --help
//     game [--headless] [--data-dir DIR] [--content-dir DIR] [--scene INDEX|FILE] [--frames N] [--dt SECONDS]
//          [--realtime] [--seed N] [--input SCRIPT.json] [--dump STATE.json] [--log FILE] [--verbose]
//          [--screenshot FRAME:FILE.png]... [--dump-at FRAME:FILE.json]... [--dump-every FRAMES:FILE.json]
//          [--autoplay] [--fullscreen] [--ads-fill-seconds S] [--ads-fail none|load|show] [--ads-countdown S]
//
// Without --headless it opens a window (F11 or Alt+Enter toggles fullscreen), or runs headless when there is no
// display. The steps: parse the command line, build the runtime, run headless or in the window, report.
#pragma once

#include "platform/app/runtime_setup.h"
#include "platform/core/scene_manager.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rt {

class Registry;
class Runtime;

/// What the game brings to the runtime.
struct GameDefinition {
    /// The program's name: `--version` shows it, it starts every line the program writes to stderr, the log is
    /// `<name>.log`, and an install keeps the content in share/<name>/.
    std::string name = "game";
    std::string title = "Game";               ///< the product name: the window's title and the command line's help
    std::string summary;                      ///< one line the command line's help shows after the title
    std::string dataFolder = "game";          ///< the folder under the user's XDG data and state homes
    std::string environmentPrefix;            ///< prefix of the game's environment variables ("GAME_" for GAME_ROOMS)
    std::string version;                      ///< the version `--version` shows
    std::filesystem::path builtInContentDir;  ///< the source tree's content, for runs from a build tree
    std::vector<SceneEntry> scenes;           ///< the scene table
    int firstScene = 0;                       ///< the scene the application opens with
    std::function<void(Registry&)> registerComponents;  ///< the game's one registration list
    std::function<void(Runtime&)> setUpRuntime;         ///< hands the game's own assets (its sounds) to the runtime
    /// The bot that `--autoplay` lets play: a system that presses the controls; without it `--autoplay` is refused.
    std::function<std::unique_ptr<System>()> makeAutoplay;
};

/// Runs the application; returns the process exit code (0 done, 1 a file failed to load, 2 a bad command line).
int RunApplication(int argc, char** argv, const GameDefinition& game);

}  // namespace rt
