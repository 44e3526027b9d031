// The values the room client hands to the game: room options, members, listings, calls, objects and states.
#pragma once

#include "platform/base/math.h"
#include "platform/net/protocol/net_value.h"

#include <functional>
#include <string>
#include <vector>

namespace rt {

/// How a new room is set up.
struct RoomOptions {
    bool listed = true;  ///< shown in the lobby's room list
    bool open = true;    ///< others may join
    int maxMembers = 2;  ///< member limit, 1..16
};

/// One member of the current room.
struct RoomMember {
    int actor = 0;  ///< 1 for the room's first member; never reused in a room
    std::string nickname;
    net::Properties properties;

    /// The room score (an int player property; 0 when unset).
    [[nodiscard]] int Score() const;
};

/// One room as the lobby lists it.
struct RoomListing {
    std::string name;
    int memberCount = 0;
    int maxMembers = 0;
    bool open = true;
    bool removed = false;  ///< the room is gone (or no longer listed)
};

/// A remote call that arrived through a network view.
struct RpcCall {
    int view = 0;
    std::string name;
    net::NetValues args;
    int sender = 0;  ///< the calling member's actor number, as the server stamped it
    int sub = 0;     ///< which network view of the object it is for: 0 the first in build order, 1 the next, …
    bool everyFrame = false;  ///< it came as a call made every frame (only its latest value travels)
};

/// One synchronisation state of a networked body.
struct SyncState {
    Vec2 position;
    Vec2 velocity;      ///< world units per second
    int facing = 1;     ///< +1 right, -1 left
    double time = 0.0;  ///< the sender's network clock when it was taken, in seconds
    int sender = 0;
};

/// A networked object as created on every member.
struct NetObjectInfo {
    int view = 0;
    int owner = 0;
    std::string path;  ///< template path, e.g. "NetworkTemplates/PlayerManager"
    Vec3 position;
    float rotation = 0.0f;  ///< degrees
    int group = 0;
    net::NetValues data;
};

/// What a member needs to come back to its room after its connection dropped.
struct RejoinTicket {
    std::string address;
    std::string appVersion;
    std::string room;
    int actor = 0;
    std::string secret;
};

/// Where the client stands.
enum class RoomClientState { Disconnected, Connecting, Connected, JoiningRoom, InRoom };

/// Callbacks of the room client, all run inside Poll (the frame loop's callbacks phase). Leave any empty.
struct RoomListener {
    std::function<void()> connected;
    /// The final end of the connection (after a failed reconnection too).
    std::function<void(const std::string& reason)> disconnected;
    /// Nothing has been heard from the server for a while: the client is waiting for it or reconnecting.
    std::function<void()> reconnecting;
    /// The link came back by itself, or the client reconnected (and, if it was in a room, took its place back).
    std::function<void()> reconnected;
    std::function<void()> lobbyJoined;
    std::function<void(const std::vector<RoomListing>& changed)> roomList;
    std::function<void()> joinedRoom;
    std::function<void(const std::string& reason)> joinFailed;
    std::function<void()> leftRoom;
    std::function<void(const RoomMember& member)> playerEntered;
    std::function<void(int actor)> playerLeft;
    /// With playerLeft: the member as it was, and whether it left on purpose (its LeaveRoom or goodbye) rather than
    /// dropped (its rejoin window passed, or the server removed it).
    std::function<void(const RoomMember& member, bool onPurpose)> memberLeft;
    std::function<void(int actor)> masterChanged;
    std::function<void(int actor, const std::vector<std::string>& keys)> playerPropertiesChanged;
    std::function<void(const std::vector<std::string>& keys)> roomPropertiesChanged;
    std::function<void(const NetObjectInfo& object)> instantiated;
    std::function<void(int view)> destroyed;
    std::function<void(const RpcCall& call)> rpc;
    std::function<void(int index)> sceneLoadRequested;
    std::function<void(int code, const std::string& text)> error;  ///< a request the server refused
};

}  // namespace rt
