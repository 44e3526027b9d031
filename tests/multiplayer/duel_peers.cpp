/*
 * Drives the game side of a duel test, and beside it a scripted member, from a single thread. A
 * peer registers the game and its scene table when built; a test then opens a scene and connects.
 * Nothing moves by itself: the game advances by steps and the remote by polls, so RunUntil
 * interleaves both while it checks a condition, and Connect and MeetInRoom wait through it.
 */
#include "duel_peers.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"

#include "register_game.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace duel::testing {

// `client` refers to a system inside the runtime of `h`, so `h` has to be declared, and thus
// built, before it.
GamePeer::GamePeer(const std::string& nickname)
    : h(RegisterGame, RUNFIRE_CONTENT_DIR), client(*h.Rt().GetSystem<rt::RoomClient>()) {
    SetUpGame(h.Rt());
    h.Rt().Scenes().SetTable(MakeGameDefinition().scenes);
    client.SetNickname(nickname);
}

void GamePeer::Open(int index) {
    h.Rt().Scenes().Open(index);
    h.Step();
}

void GamePeer::OpenScene(const std::string& json) {
    const std::filesystem::path file = h.Data() / "scene.json";
    std::filesystem::create_directories(h.Data());
    std::ofstream(file, std::ios::binary) << json;
    h.Rt().Scenes().OpenFile(file);
}

bool GamePeer::Connect(const std::string& address) {
    if (!client.Connect(address, "test")) return false;
    return RunUntil(*this, nullptr, [this] { return client.IsConnected(); });
}

bool RunUntil(GamePeer& game, RemotePeer* remote, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        game.h.Step();
        if (remote) remote->client.Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look after the deadline: a condition met by the final step still counts, and a
    // limit of 0 seconds still gets an answer.
    return done();
}

bool ConnectBoth(GamePeer& game, RemotePeer& remote, const std::string& address) {
    return game.Connect(address) && remote.Connect(address);
}

bool MeetInRoom(GamePeer& game, RemotePeer& remote, const std::string& room) {
    game.client.CreateRoom(room, {true, true, 2});
    // The room must exist before the remote asks to join it.
    if (!RunUntil(game, &remote, [&] { return game.client.InRoom(); })) return false;
    remote.client.JoinRoom(room);
    return RunUntil(game, &remote, [&] { return remote.client.InRoom() && game.client.Members().size() == 2; });
}

int CountObjects(rt::Runtime& runtime, const std::string& name) {
    int n = 0;
    for (const auto& object : runtime.Scenes().Active().Objects())
        n += object->name == name && !object->IsDestroying() && !object->IsDestroyed();
    return n;
}

}  // namespace duel::testing
