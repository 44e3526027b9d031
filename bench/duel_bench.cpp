// duel_bench: what a duel costs each of its two clients. Starts the built runfire-rooms on a free loopback port and
// two headless runfire clients paced to real time; they meet in the lobby, start a match, and then both run back and
// forth, jump and hold the fire button for the measured window. Reported per client over that window: the bytes per
// second it sent and received (ENet's datagrams with ENet's headers, as ENet counts them: the payload), the same with
// the sealed layer's 24 bytes (8 header, 16 tag) and the IP and UDP headers (28 bytes) of each datagram (what the
// wire carries), its datagrams per second, its frames per second, and the CPU time one of its frames took (so
// also the frame rate it could reach unpaced); and, to show that the duel was played, the kills it counted in the
// window and its timer label at the window's end. With --websocket both clients are the game with its room client
// over WebSocket (runfire_over_websocket) against the server's WebSocket port: the bytes are then TCP payload
// (WebSocket framing included), the datagrams TCP segments (acknowledgements included) and the header column adds an
// IP and a TCP header with timestamps (52 bytes) per segment.
//
//   duel_bench [--seconds 30] [--weapon 1|2|3] [--websocket] [--keep]
#include "platform/base/log.h"
#include "platform/storage/files.h"
#include "platform/storage/preferences.h"
#include "progress/player_data.h"
#include "support/launch/launch.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kFps = 60;
constexpr int kStartFrame = 420;            // the master starts the match 7 s in
constexpr int kWindowStart = 720;           // measured from 12 s in: both bodies exist and move
constexpr double kIpUdpHeaderBytes = 28.0;  // IPv4 (20) and UDP (8) headers of each datagram
constexpr double kIpTcpHeaderBytes = 52.0;  // IPv4 (20) and TCP with timestamps (32) of each segment
constexpr double kSealBytes = 24.0;         // the sealed layer under ENet: a marker, a counter and the tag

struct Client {
    std::string nickname;
    fs::path dir;
    json script = json::array();

    void At(int frame, json action) {
        action["frame"] = frame;
        script.push_back(std::move(action));
    }
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the lobby needs: a name each, the room made by the first and joined by the second, the start.
void MeetAndStart(Client& master, Client& other) {
    master.At(60, {{"type", "Canvas/Title/PlayerName"}, {"text", master.nickname}});
    master.At(70, {{"type", "Canvas/Title/RoomName"}, {"text", "bench"}});
    master.At(80, {{"click", "Canvas/Title/Create"}});
    other.At(60, {{"type", "Canvas/Title/PlayerName"}, {"text", other.nickname}});
    other.At(200, {{"click", "Canvas/Title/Rooms/bench"}});
    master.At(kStartFrame, {{"click", "Canvas/Room/Start"}});
}

// Both fight until the end: run one way for two seconds, then the other, jump now and then, fire all along.
void Fight(Client& client, int until, int phase) {
    client.At(480, {{"press", "Shoot Joystick "}});
    for (int frame = 480, step = 0; frame < until; frame += 2 * kFps, ++step)
        client.At(frame, {{"joystick", "Fixed Joystick"}, {"x", (step + phase) % 2 == 0 ? 1.0 : -1.0}});
    for (int frame = 510; frame < until; frame += 90) {
        client.At(frame, {{"press", "Jump Joystick"}});
        client.At(frame + 10, {{"release", "Jump Joystick"}});
    }
}

std::string Command(const Client& client, const std::string& rooms, int frames, int windowEnd,
                    const std::string& binary) {
    const auto at = [&](int frame) { return (client.dir / ("at-" + std::to_string(frame) + ".json")).string(); };
    return "RUNFIRE_ROOMS=" + rooms + " '" + binary + "' --headless --realtime --scene 7 --frames " +
           std::to_string(frames) + " --data-dir '" + (client.dir / "data").string() + "' --log '" +
           (client.dir / "run.log").string() + "' --input '" + (client.dir / "input.json").string() + "' --dump-at " +
           std::to_string(kWindowStart) + ":'" + at(kWindowStart) + "' --dump-at " + std::to_string(windowEnd) + ":'" +
           at(windowEnd) + "' 2>'" + (client.dir / "err.txt").string() + "'";
}

// A player's data folder as a finished first start leaves it, with the bench's weapon in use.
void WriteInput(Client& client, int weapon) {
    fs::create_directories(client.dir / "data");
    std::ofstream(client.dir / "input.json") << client.script.dump(1);
    rt::Log log;
    rt::Files files(client.dir / "data", log);
    PlayerData data;
    data.level = 2;
    if (!files.SaveRecord(files.DataPath() + "/player.data", data.ToRecord()))
        throw std::runtime_error("cannot write player.data in " + (client.dir / "data").string());
    rt::Preferences prefs(client.dir / "data" / std::string(rt::Preferences::kFileName), log);
    prefs.SetInt("t12", 2);
    prefs.SetInt("weapon", weapon);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30;
    int weapon = 1;
    bool keep = false;
    bool websocket = false;
    CLI::App app{"duel_bench: bytes per second and frames per second of each client during a duel"};
    app.add_option("--seconds", seconds, "length of the measured window")->check(CLI::Range(5, 600));
    app.add_option("--weapon", weapon, "weapon code of both players: 1 pistol, 2 rifle, 3 shotgun")
        ->check(CLI::Range(1, 3));
    app.add_flag("--websocket", websocket, "both clients speak WebSocket to the server's WebSocket port");
    app.add_flag("--keep", keep, "keep the clients' folders (logs, dumps) in the temporary folder");
    CLI11_PARSE(app, argc, argv);

    const int windowEnd = kWindowStart + seconds * kFps;
    const fs::path root = fs::temp_directory_path() / ("duel_bench-" + std::to_string(getpid()));
    Client ann{"Ann", root / "ann"};
    Client ben{"Ben", root / "ben"};
    MeetAndStart(ann, ben);
    Fight(ann, windowEnd, 0);
    Fight(ben, windowEnd, 1);
    try {
        WriteInput(ann, weapon);
        WriteInput(ben, weapon);
        const uint16_t webSocketPort = websocket ? rooms::launch::FreeTcpPort() : 0;
        std::vector<std::string> args;
        if (websocket) args = {"--websocket", rooms::launch::LoopbackAddress(webSocketPort)};
        rooms::launch::ServerProcess server(args);
        const std::string rooms = websocket ? rooms::launch::LoopbackAddress(webSocketPort) : server.Address();
        const std::string binary = websocket ? RUNFIRE_WEBSOCKET_BINARY : RUNFIRE_BINARY;
        const int frames = windowEnd + 30;
        const std::string both = "(" + Command(ann, rooms, frames, windowEnd, binary) + ") & (" +
                                 Command(ben, rooms, frames, windowEnd, binary) + "); wait";
        std::cerr << "duel_bench: two clients over " << (websocket ? "WebSocket" : "ENet") << ", " << seconds
                  << " s of fighting with weapon " << weapon << " (" << (windowEnd + 30) / kFps << " s in all)\n";
        if (std::system(both.c_str()) != 0) throw std::runtime_error("a client failed: see " + root.string());

        // Over ENet the wire adds the seal and IP/UDP to each datagram; over WebSocket TLS is not counted, only IP/TCP.
        const double headerBytes = websocket ? kIpTcpHeaderBytes : kIpUdpHeaderBytes;
        const double sealBytes = websocket ? 0.0 : kSealBytes;
        std::printf("%-6s %10s %10s %10s %15s %15s %12s %8s %13s %12s %6s %6s\n", "client", "sent B/s", "recv B/s",
                    "both B/s", websocket ? "both+IP/TCP B/s" : "both+IP/UDP B/s",
                    websocket ? "(no seal)" : "+seal+IP/UDP", websocket ? "segments/s" : "datagrams/s", "fps",
                    "CPU ms/frame", "unpaced fps", "kills", "timer");
        for (const Client* client : {&ann, &ben}) {
            const auto read = [&](int frame) {
                return json::parse(ReadFile(client->dir / ("at-" + std::to_string(frame) + ".json")));
            };
            const json first = read(kWindowStart), last = read(windowEnd);
            if (first["scene"]["name"] != "Multiplayer" || last["scene"]["name"] != "Multiplayer")
                throw std::runtime_error(client->nickname + " was not in the match for the whole window");
            const double wall =
                last["process"]["wallSeconds"].get<double>() - first["process"]["wallSeconds"].get<double>();
            const double cpu =
                last["process"]["cpuSeconds"].get<double>() - first["process"]["cpuSeconds"].get<double>();
            const double frames = last["frame"].get<double>() - first["frame"].get<double>();
            const auto rate = [&](const char* key) {
                return (last["services"]["rooms"][key].get<double>() - first["services"]["rooms"][key].get<double>()) /
                       wall;
            };
            const double payload = rate("bytesSent") + rate("bytesReceived");
            const double datagrams = rate("datagramsSent") + rate("datagramsReceived");
            const auto label = [](const json& dump, const char* path) {
                return dump["labels"].value(path, std::string("-"));
            };
            const int kills = std::atoi(label(last, "Canvas/Play/Kills").c_str()) -
                              std::atoi(label(first, "Canvas/Play/Kills").c_str());
            std::printf("%-6s %10.0f %10.0f %10.0f %15.0f %15.0f %12.1f %8.1f %13.3f %12.0f %6d %6s\n",
                        client->nickname.c_str(), rate("bytesSent"), rate("bytesReceived"), payload,
                        payload + headerBytes * datagrams, payload + (headerBytes + sealBytes) * datagrams, datagrams,
                        frames / wall, 1000.0 * cpu / frames, frames / cpu, kills,
                        label(last, "Canvas/Play/TimerLabel").c_str());
        }
    } catch (const std::exception& e) {
        std::cerr << "duel_bench: " << e.what() << '\n';
        return 1;
    }
    if (!keep) fs::remove_all(root);
    return 0;
}
