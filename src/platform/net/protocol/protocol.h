// The room service's wire protocol (version kProtocolVersion): one MessagePack message per ENet packet, a map with its
// type under "t", except the messages of channel 1 (object states and calls made every frame), which are a fixed
// MessagePack array.
//
// Decoding checks every field's presence, type, length and range against the message type's schema before any
// code reads it, so a decoded Message can be read without further checks. docs/protocol.md describes each type.
#pragma once

#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/net_value.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::net {

/// Message types. Values below 64 go from client to server, from 64 on from server to client.
enum class MsgType : int {
    Hello = 1,            ///< app, build, nick: the application identity after connecting
    Ping = 2,             ///< ct: client clock seconds
    JoinLobby = 3,        ///< (none)
    LeaveLobby = 4,       ///< (none)
    SetNickname = 5,      ///< nick
    CreateRoom = 6,       ///< room, listed, open, max, seat? (the seat of a redirect)
    JoinRoom = 7,         ///< room, seat? (the seat of a redirect)
    RejoinRoom = 8,       ///< room, actor, secret
    LeaveRoom = 9,        ///< (none)
    SetPlayerProps = 10,  ///< actor, props
    SetScore = 11,        ///< actor, value
    AddScore = 12,        ///< actor, delta
    SetRoomProps = 13,    ///< props
    SetRoomFlags = 14,    ///< listed?, open?
    Instantiate = 15,     ///< view, path, pos, rot, group, data
    Destroy = 16,         ///< view
    Rpc = 17,             ///< view, name, args, buffered, echo?
    LoadScene = 18,       ///< index
    Sync = 19,            ///< view, pos, vel, facing, time (channel 1)
    FrameCall = 20,       ///< view, name, args: a call made every frame (channel 1)

    Welcome = 64,         ///< time: server clock seconds
    Pong = 65,            ///< ct, st
    Error = 66,           ///< code, about, text: a refused request
    LobbyJoined = 67,     ///< (none)
    RoomList = 68,        ///< full, rooms: [{room, count, max, open, removed}]
    Joined = 69,          ///< room, actor, secret, master, listed, open, max, scene, rejoined
    JoinFailed = 70,      ///< code, text
    Left = 71,            ///< (none)
    PlayerEntered = 72,   ///< actor, nick
    PlayerLeft = 73,      ///< actor
    MasterChanged = 74,   ///< actor
    PlayerProps = 75,     ///< actor, props (the changed entries)
    RoomProps = 76,       ///< props (the changed entries)
    RoomFlags = 77,       ///< listed, open
    Nickname = 78,        ///< actor, nick
    Instantiated = 79,    ///< view, owner, path, pos, rot, group, data
    Destroyed = 80,       ///< view
    RpcEvent = 81,        ///< view, name, args, sender
    SceneLoadEvent = 82,  ///< index, sender
    SyncEvent = 83,       ///< view, pos, vel, facing, time, sender (channel 1)
    FrameCallEvent = 84,  ///< view, name, args, sender: a relayed FrameCall (channel 1)
    Redirect = 85,        ///< room, address, seat: repeat the room request at that server with the seat
};

/// Why a peer is disconnected: the ENet disconnect data.
enum class DisconnectReason : uint32_t {
    None = 0,
    VersionMismatch = 1,
    BadIdentity = 2,
    HelloTimeout = 3,
    Malformed = 4,
    Flood = 5,
    ServerFull = 6,
    ServerShutdown = 7,
    Replaced = 8,  ///< the same member reconnected on another connection
};

/// The ENet disconnect data a client sends when it leaves on purpose (any other value means the link dropped).
inline constexpr uint32_t kGoodbye = 0x600D;

/// The player property that holds the room score (SetScore and AddScore change it).
inline constexpr const char* kScoreKey = "score";

/// Why a request was refused (Error and JoinFailed messages).
enum class ErrorCode : int {
    NotInRoom = 1,
    AlreadyInRoom = 2,
    NotMaster = 3,
    NotOwner = 4,
    NoSuchRoom = 5,
    RoomExists = 6,
    RoomFull = 7,
    RoomClosed = 8,
    NoSuchView = 9,
    ViewIdTaken = 10,
    TooMany = 11,
    BadRejoin = 12,
    NotAllowed = 13,
    TooManyRooms = 14,
    DirectoryDown = 15,  ///< a fleet's directory is unreachable: no room can be made or joined elsewhere
    Draining = 16,       ///< the server is closing: it takes no new rooms or members
    BadSeat = 17,        ///< the seat of a redirect is unknown, used or expired, or held for another
};

/// Which side decodes: a server accepts client messages only, a client server messages only.
enum class Direction { ToServer, ToClient };

/// One decoded or to-be-encoded message: its type and its fields (without "t").
struct Message {
    MsgType type = MsgType::Ping;
    nlohmann::json body = nlohmann::json::object();
};

/// The outcome of decoding: a message, or the reason it was refused.
struct DecodeResult {
    std::optional<Message> message;
    std::string error;  ///< empty when decoded
};

/// Decodes one packet, checking it against the schema of its type. Never throws.
[[nodiscard]] DecodeResult Decode(std::string_view bytes, Direction direction);
/// Encodes a message as a MessagePack map; empty when it is larger than kMaxDatagramBytes.
[[nodiscard]] std::vector<uint8_t> Encode(const Message& message);

/// The SyncEvent a server relays for a Sync it decoded from `syncBytes`, stamped with `sender`, built from the
/// received bytes without re-encoding; empty when the bytes are not an encoded Sync.
[[nodiscard]] std::vector<uint8_t> SyncEventFromSync(std::string_view syncBytes, int sender);
/// The FrameCallEvent a server relays for a FrameCall it decoded from `callBytes`, stamped with `sender`, built the
/// same way; empty when the bytes are not an encoded FrameCall.
[[nodiscard]] std::vector<uint8_t> FrameCallEventFromFrameCall(std::string_view callBytes, int sender);

/// The channel a message type travels on: 0 reliable, 1 unreliable sequenced (object states, calls made every
/// frame).
[[nodiscard]] int ChannelOf(MsgType type);
/// True when the text is well-formed UTF-8 without control characters.
[[nodiscard]] bool IsCleanUtf8(std::string_view text);
/// True when the (well-formed) UTF-8 text holds none of the invisible format characters that let one name pass for
/// another: bidirectional overrides and isolates, zero-width characters, tags.
[[nodiscard]] bool HasNoInvisibleFormat(std::string_view text);
/// The text without those invisible format characters (a typed nickname is sent without them).
[[nodiscard]] std::string WithoutInvisibleFormat(std::string_view text);
/// True for a text shown to other players (a nickname, a room name): clean UTF-8 without invisible format characters.
[[nodiscard]] bool IsShownName(std::string_view text);
/// True for a template path: segments of [A-Za-z0-9_] joined by '/', at most kMaxTemplatePathBytes.
[[nodiscard]] bool IsTemplatePath(std::string_view path);
/// Splits properties into groups that each encode within `budgetBytes`.
[[nodiscard]] std::vector<Properties> SplitProperties(const Properties& properties, size_t budgetBytes = 3000);
/// The MessagePack size of a JSON value, in bytes.
[[nodiscard]] size_t PackedSize(const nlohmann::json& value);

}  // namespace rt::net
