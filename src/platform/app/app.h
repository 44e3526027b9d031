// The application: the command line, the runtime's set-up, the scene table and the frame loop.
//
//     runfire --version
//     runfire --headless [--data-dir DIR] [--content-dir DIR] [--scene INDEX|FILE] [--frames N] [--dt SECONDS]
//             [--seed N] [--input SCRIPT.json] [--dump STATE.json] [--log FILE] [--verbose] [--realtime]
//             [--screenshot FRAME:FILE.png] [--ads-fill-seconds S] [--ads-fail none|load|show] [--ads-countdown S]
//     runfire [--fullscreen] ...   (a window; F11 or Alt+Enter toggles fullscreen)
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
    /// The program's name: `--version` shows it, and an install keeps the content in share/<name>/.
    std::string name = "game";
    std::string version;                                ///< the version `--version` shows
    std::filesystem::path builtInContentDir;            ///< the source tree's content, for runs from a build tree
    std::vector<SceneEntry> scenes;                     ///< the scene table
    int firstScene = 0;                                 ///< the scene the application opens with
    std::function<void(Registry&)> registerComponents;  ///< the game's one registration list
    std::function<void(Runtime&)> setUpRuntime;         ///< hands the game's own assets (its sounds) to the runtime
    /// The bot that `--autoplay` lets play: a system that presses the controls; without it `--autoplay` is refused.
    std::function<std::unique_ptr<System>()> makeAutoplay;
};

/// Runs the application; returns the process exit code (0 done, 1 a file failed to load, 2 a bad command line).
int RunApplication(int argc, char** argv, const GameDefinition& game);

}  // namespace rt
