// Driving the real `runfire` window from tests: an Xvfb server of the test's own, the game in a window on it, real X
// input events (XTest, through xdotool) and captures of the X window itself.
#pragma once

#include "support/launch/launch.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rt::testing {

/// The tools the window tests need that are not on PATH ("Xvfb, xdotool"), with the test's own `also` (a window
/// manager), or empty when all are there.
[[nodiscard]] std::string MissingWindowTools(const std::vector<std::string>& also = {});

/// An X server of its own (Xvfb, one screen of 24 bits, 1280×720 unless told, no TCP) on a display number it chose
/// free; stopped when destroyed.
class XServer {
public:
    /// Starts Xvfb with a screen of `width`×`height` pixels and waits up to 10 s until it accepts clients; throws
    /// std::runtime_error when it does not.
    explicit XServer(int width = 1280, int height = 720);
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    /// ":N", the value of DISPLAY for its clients.
    [[nodiscard]] const std::string& Display() const { return display; }
    /// The Xvfb process's id (to pin it to a core in benches).
    [[nodiscard]] pid_t Pid() const { return process.Pid(); }

    /// Runs `argv` (a program on PATH and its arguments) on this display to its end, at most `seconds`; returns its
    /// standard output. Throws std::runtime_error when it fails or times out.
    std::string Run(const std::vector<std::string>& argv, double seconds = 10.0) const;
    /// Starts `argv` on this display and leaves it running (a window manager, another window to take the focus);
    /// it is stopped when the returned process is destroyed.
    [[nodiscard]] rooms::launch::ChildProcess Start(const std::vector<std::string>& argv) const;

private:
    std::string display;
    rooms::launch::ChildProcess process;
};

/// The built `runfire` in a window on an X server, with its data folder and log under `dir` (`dir/data`,
/// `dir/run.log`, its output in `dir/out.txt` and `dir/err.txt`); stopped when destroyed. Coordinates are pixels of
/// the window (1280×720 at the start). The game rewrites its state dump every few frames (`--dump-every`), which
/// State and WaitForState read.
class WindowedGame {
public:
    /// Starts `binary --data-dir dir/data --log dir/run.log args...` with DISPLAY set and sound on SDL's dummy
    /// driver; `environment` adds NAME=VALUE entries. Waits up to 20 s for its window to show; throws when it does not.
    WindowedGame(const XServer& x, const std::string& binary, const std::filesystem::path& dir,
                 const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    /// The X window id of the game's window.
    [[nodiscard]] const std::string& Window() const { return window; }

    /// Gives the window the keyboard focus (as a click on its title bar would).
    void Focus() const;
    /// A left click at a point of the window.
    void Click(int x, int y) const;
    /// The left button pressed at a point and held; Release lifts it there.
    void Press(int x, int y) const;
    void Release(int x, int y) const;
    /// The pointer moved to a point of the window (with the button held, a drag).
    void MoveMouse(int x, int y) const;
    /// Presses and releases keys (xdotool names: "Escape", "Tab", "shift+Tab", "ctrl+v", "BackSpace").
    void Key(const std::string& keys) const;
    /// Holds a key down until KeyUp.
    void KeyDown(const std::string& key) const;
    void KeyUp(const std::string& key) const;
    /// Types UTF-8 text as a person would, key by key.
    void Type(const std::string& text) const;
    /// A PNG of the X window as the display shows it (not the off-screen renderer).
    void Capture(const std::filesystem::path& png) const;

    /// The state dump of a frame at least ten frames after this call, so input sent before it has been handled.
    [[nodiscard]] nlohmann::json State(double seconds = 20.0);
    /// The first state dump for which `holds` is true, waiting up to `seconds`; throws when none comes.
    nlohmann::json WaitForState(const std::function<bool(const nlohmann::json&)>& holds, double seconds = 20.0);
    /// Waits up to `seconds` for a state dump the game writes (`--dump-at FRAME:FILE`) and reads it; throws when it
    /// does not come or the game ends first.
    [[nodiscard]] nlohmann::json WaitForDump(const std::filesystem::path& file, double seconds = 30.0);
    /// True while the game's process runs.
    [[nodiscard]] bool Running();
    /// Waits up to `seconds` for the game to end by itself; its exit code, or -1 (then it is stopped).
    int WaitForExit(double seconds);
    /// Closes the game (SIGTERM, then SIGKILL); its exit code, -1 when it had to be killed.
    int Stop();

    /// The game's log so far.
    [[nodiscard]] std::string Log() const;
    /// The game's process id while it runs.
    [[nodiscard]] pid_t Pid() const { return process.Pid(); }

private:
    const XServer& x;
    std::filesystem::path dir;
    rooms::launch::ChildProcess process;
    std::string window;
    int exitCode = -1;  // once it ended by itself
};

}  // namespace rt::testing
