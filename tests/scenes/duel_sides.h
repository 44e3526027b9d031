// The two players of a scripted duel: each side's folder, input script, command line and dumps, and what the checks
// read from those dumps and logs. Whole duels between real processes are built from these.
#pragma once

#include "platform/base/log.h"
#include "platform/storage/preferences.h"

#include "headless_run.h"
#include "tutorials_done_save.h"
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rt::testing {

/// One player's side: its folder, its input script and the frames it dumps.
struct Side {
    std::string name;
    std::filesystem::path dir;
    int seed = 1;
    int lastFrame = 7200;
    bool choseThePistol = true;          ///< false: a new player, who never pressed a USE button in the shop
    std::vector<std::string> extraArgs;  ///< further options of the run (e.g. the ads' countdown)
    nlohmann::json script = nlohmann::json::array();
    std::vector<int> dumpFrames;

    void At(int frame, nlohmann::json action) {
        action["frame"] = frame;
        script.push_back(std::move(action));
    }
    void Click(int frame, const std::string& path) { At(frame, {{"click", path}}); }
    void Type(int frame, const std::string& path, const std::string& text) {
        At(frame, {{"type", path}, {"text", text}});
    }
    /// Dumps every `step` frames from `from` to `to`.
    void DumpEvery(int from, int to, int step) {
        for (int frame = from; frame <= to; frame += step)
            dumpFrames.push_back(frame);
    }
    [[nodiscard]] std::filesystem::path Dump(int frame) const {
        return dir / ("at-" + std::to_string(frame) + ".json");
    }
    [[nodiscard]] nlohmann::json Read(int frame) const {
        const std::string text = ReadText(Dump(frame));
        if (text.empty()) throw std::runtime_error(name + " wrote no dump at frame " + std::to_string(frame));
        return nlohmann::json::parse(text);
    }
    /// Waits until this side has written its dump of `frame` (its run passed that frame), at most `seconds`.
    [[nodiscard]] bool Reached(int frame, int seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!std::filesystem::exists(Dump(frame))) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    [[nodiscard]] std::string Log() const { return ReadText(dir / "run.log"); }
    /// Where the run's standard error goes.
    [[nodiscard]] std::filesystem::path ErrorFile() const { return dir / "err.txt"; }

    /// The program and arguments of this side's headless run, paced to real time, from the lobby (scene 7).
    [[nodiscard]] std::vector<std::string> Args() const {
        std::vector<std::string> args{RUNFIRE_BINARY,
                                      "--headless",
                                      "--realtime",
                                      "--scene",
                                      "7",
                                      "--seed",
                                      std::to_string(seed),
                                      "--frames",
                                      std::to_string(lastFrame),
                                      "--data-dir",
                                      (dir / "data").string(),
                                      "--log",
                                      (dir / "run.log").string(),
                                      "--input",
                                      (dir / "input.json").string(),
                                      "--dump",
                                      (dir / "end.json").string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        for (int frame : dumpFrames) {
            args.emplace_back("--dump-at");
            args.push_back(std::to_string(frame) + ":" + Dump(frame).string());
        }
        return args;
    }

    /// The command line of this side's run for a shell, talking to the room server at `rooms`.
    [[nodiscard]] std::string Command(const std::string& rooms) const {
        std::string command = "RUNFIRE_ROOMS=" + rooms;
        for (const std::string& arg : Args())
            command += " '" + arg + "'";
        return command + " 2>'" + ErrorFile().string() + "'";
    }

    /// A data folder of a player who finished the tutorials and uses the pistol (or has chosen no gun yet).
    void Prepare() {
        std::filesystem::create_directories(dir / "data");
        WriteTutorialsDoneSave(dir / "data");
        rt::Log log;
        Preferences prefs(dir / "data" / std::string(Preferences::kFileName), log);
        prefs.SetInt("t12", 2);
        if (choseThePistol) {
            prefs.SetInt("weapon", 1);
            prefs.SetInt("c1", 1);
        }
        std::ofstream(dir / "input.json") << script.dump(1);
    }
};

/// A side named `name` with its folder `dir`, its run's seed and its last frame.
inline Side MakeSide(std::string name, std::filesystem::path dir, int seed, int lastFrame) {
    Side side;
    side.name = std::move(name);
    side.dir = std::move(dir);
    side.seed = seed;
    side.lastFrame = lastFrame;
    return side;
}

/// The lobby of a duel: Ann names herself and creates the room "duel"; Ben names himself and joins it from his list;
/// Ann picks map 2, by frame 340; the master's start comes after it. Each step leaves a second or more for the
/// answer before it, so the lobby works on a slow network too.
inline void MeetInARoom(Side& ann, Side& ben) {
    ann.Type(200, "Canvas/Title/PlayerName", "Ann");
    ann.Type(205, "Canvas/Title/RoomName", "duel");
    ann.Click(210, "Canvas/Title/Create");
    ben.Type(200, "Canvas/Title/PlayerName", "Ben");
    ben.Click(300, "Canvas/Title/Rooms/duel");
    ann.Click(340, "Canvas/Room/Map2");
}

/// The first moves of a match started before frame `from`: Ann walks to the left wall and turns right, towards Ben,
/// who walks to the right wall; both stand still from 246 frames on.
inline void TakeWalls(Side& ann, Side& ben, int from) {
    ann.At(from, {{"joystick", "Fixed Joystick"}, {"x", -1.0}});
    ann.At(from + 240, {{"joystick", "Fixed Joystick"}, {"x", 1.0}});
    ann.At(from + 246, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
    ben.At(from, {{"joystick", "Fixed Joystick"}, {"x", 1.0}});
    ben.At(from + 240, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
}

/// The objects of a dump that carry a component of `type`.
inline std::vector<const nlohmann::json*> WithComponent(const nlohmann::json& dump, const std::string& type) {
    std::vector<const nlohmann::json*> found;
    for (const auto& object : dump["objects"]) {
        for (const auto& component : object["components"]) {
            if (component["type"] == type) found.push_back(&object);
        }
    }
    return found;
}

/// The text of a label in a dump, or a note that it is not there.
inline std::string Label(const nlohmann::json& dump, const std::string& path) {
    const auto& labels = dump["labels"];
    return labels.contains(path) ? labels[path].get<std::string>() : std::string("<no label " + path + ">");
}

/// How often `line` occurs in `text`.
inline size_t Count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++n;
    return n;
}

/// The scoreboard's rows of a dump: rank → (name, score) as its labels show them.
inline std::map<std::string, std::pair<std::string, std::string>> ScoreboardRows(const nlohmann::json& dump) {
    std::map<std::string, std::pair<std::string, std::string>> rows;
    for (const auto& [path, text] : dump["labels"].items()) {
        if (path.ends_with("/Rank")) {
            const std::string row = path.substr(0, path.size() - 5);
            rows[text.get<std::string>()] = {Label(dump, row + "/Name"), Label(dump, row + "/Score")};
        }
    }
    return rows;
}

/// Whether an object of a dump is active in the hierarchy (false when the dump has no such object).
inline bool ShownIn(const nlohmann::json& dump, const std::string& path) {
    for (const auto& object : dump["objects"]) {
        if (object["path"] == path) return object["activeInHierarchy"].get<bool>();
    }
    return false;
}

}  // namespace rt::testing
