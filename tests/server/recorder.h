// A room client for tests that records every callback it gets.
#pragma once

#include "platform/net/room_client.h"
#include "support/launch/launch.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace rooms::testing {

struct Recorder {
    explicit Recorder(const std::string& nick = "player", rt::RoomClientOptions options = Options())
        : client(nullptr, std::move(options)) {
        client.SetNickname(nick);
        rt::RoomListener l;
        l.connected = [this] { ++connected; };
        l.disconnected = [this](const std::string& r) { disconnects.push_back(r); };
        l.reconnecting = [this] { ++reconnecting; };
        l.reconnected = [this] { ++reconnected; };
        l.joinedRoom = [this] { ++joined; };
        l.joinFailed = [this](const std::string& r) { joinFailures.push_back(r); };
        l.leftRoom = [this] { ++left; };
        l.playerEntered = [this](const rt::RoomMember& m) { entered.push_back(m.actor); };
        l.playerLeft = [this](int a) { playerLeft.push_back(a); };
        l.masterChanged = [this](int a) { masters.push_back(a); };
        // Only the keys are kept; a test reads the values from the client itself.
        l.playerPropertiesChanged = [this](int a, const std::vector<std::string>& k) {
            playerProps.emplace_back(a, k);
        };
        l.roomPropertiesChanged = [this](const std::vector<std::string>& k) { roomProps.push_back(k); };
        l.instantiated = [this](const rt::NetObjectInfo& o) { instantiated.push_back(o.view); };
        l.destroyed = [this](int v) { destroyed.push_back(v); };
        l.rpc = [this](const rt::RpcCall& c) { rpcs.push_back(c); };
        l.sceneLoadRequested = [this](int i) { sceneLoads.push_back(i); };
        l.error = [this](int code, const std::string&) { errors.push_back(code); };
        // Counts the lists and drops their content, which stays readable through the client's
        // Rooms().
        l.roomList = [this](const std::vector<rt::RoomListing>& r) {
            ++roomLists;
            (void)r;
        };
        // Added last, when the fields the lambdas write to are already initialised.
        client.AddListener(l);
    }

    // Static, so that it can be the constructor's default argument and the base for a test's own
    // variant.
    static rt::RoomClientOptions Options() {
        rt::RoomClientOptions o;
        o.hostWhenNobodyAnswers = false;  // a test talks to its own server process only
        return o;
    }

    /// Connects and waits for the welcome.
    bool Connect(const std::string& address) {
        // A disconnect ends the wait early, so a refusal does not cost the full timeout; the last
        // check tells which of the two happened.
        return client.Connect(address, "test") &&
               launch::PumpUntil([this] { client.Poll(); },
                                 [this] { return client.IsConnected() || !disconnects.empty(); }) &&
               client.IsConnected();
    }
    bool WaitInRoom() {
        // An entry already in joinFailures ends the wait early too, so a test that provoked
        // refusals clears the list first.
        return launch::PumpUntil([this] { client.Poll(); },
                                 [this] { return client.InRoom() || !joinFailures.empty(); }) &&
               client.InRoom();
    }

    /// Waits until everything the server sent these clients, in their room, before now has arrived: each sets a
    /// player property of its own and waits to hear its own change back. The server answers a member's requests in
    /// order and sends on a reliable, ordered channel, so whatever it sent before that answer is in. False when one
    /// did not hear back in time. Records a property change on every member (see playerProps).
    static bool Barrier(std::initializer_list<Recorder*> clients) {
        static int round = 0;
        ++round;
        for (Recorder* r : clients)
            r->client.SetPlayerProperties({{kBarrierKey, round}});
        return launch::PumpUntil(
            [&] {
                for (Recorder* r : clients)
                    r->client.Poll();
            },
            [&] {
                for (Recorder* r : clients) {
                    const auto mine = r->client.PlayerProperty(r->client.LocalActor(), kBarrierKey);
                    if (!mine || rt::net::AsInt(*mine) != round) return false;
                }
                return true;
            });
    }
    static constexpr const char* kBarrierKey = "barrier";

    rt::RoomClient client;
    int connected = 0;
    int reconnecting = 0;
    int reconnected = 0;
    int joined = 0;
    int left = 0;
    int roomLists = 0;
    std::vector<std::string> disconnects;
    std::vector<std::string> joinFailures;
    std::vector<int> entered;
    std::vector<int> playerLeft;
    std::vector<int> masters;
    std::vector<std::pair<int, std::vector<std::string>>> playerProps;
    std::vector<std::vector<std::string>> roomProps;
    std::vector<int> instantiated;
    std::vector<int> destroyed;
    std::vector<rt::RpcCall> rpcs;
    std::vector<int> sceneLoads;
    std::vector<int> errors;
};

}  // namespace rooms::testing
