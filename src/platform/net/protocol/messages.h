// The room service's messages, each described once: its type, its fields with their kinds and limits, and what it
// is for. The decoder checks every message against this table, the channel-1 array layout follows its field order,
// the client and the server name fields through the constants of `field`, and docs/protocol.md's message reference
// is generated from it (MessageReference; a test keeps the two equal).
#pragma once

#include "platform/net/protocol/limits.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::net {

/// Message types. Values below 64 go from client to server, from 64 on from server to client. Their fields are in
/// the message table (Messages()).
enum class MsgType : int {
    Hello = 1,
    Ping = 2,
    JoinLobby = 3,
    LeaveLobby = 4,
    SetNickname = 5,
    CreateRoom = 6,
    JoinRoom = 7,
    RejoinRoom = 8,
    LeaveRoom = 9,
    SetPlayerProps = 10,
    SetScore = 11,
    AddScore = 12,
    SetRoomProps = 13,
    SetRoomFlags = 14,
    Instantiate = 15,
    Destroy = 16,
    Rpc = 17,
    LoadScene = 18,
    Sync = 19,       ///< channel 1
    FrameCall = 20,  ///< channel 1

    Welcome = 64,
    Pong = 65,
    Error = 66,
    LobbyJoined = 67,
    RoomList = 68,
    Joined = 69,
    JoinFailed = 70,
    Left = 71,
    PlayerEntered = 72,
    PlayerLeft = 73,
    MasterChanged = 74,
    PlayerProps = 75,
    RoomProps = 76,
    RoomFlags = 77,
    Nickname = 78,
    Instantiated = 79,
    Destroyed = 80,
    RpcEvent = 81,
    SceneLoadEvent = 82,
    SyncEvent = 83,       ///< channel 1
    FrameCallEvent = 84,  ///< channel 1
    Redirect = 85,
};

/// What a field holds, which decides how the decoder checks it.
enum class FieldKind {
    Int,     ///< an integer within [min, max]
    Double,  ///< a finite number within ±kMaxCoordinate (an integer too)
    Bool,
    Text,       ///< UTF-8 without control characters, at most max bytes
    Name,       ///< a text of 1 to max bytes
    ShownText,  ///< a Text other players read (a nickname): no invisible format characters (HasNoInvisibleFormat)
    ShownName,  ///< a Name other players read (a room name): no invisible format characters
    Path,       ///< a template path (IsTemplatePath)
    Props,      ///< properties: up to kMaxPropertiesPerOwner keyed values
    Values,     ///< a list of up to kMaxValuesPerList values, at most max bytes packed
    Vec2,       ///< [x, y] numbers; two items in a channel-1 array
    Steps2,     ///< [x, y] integers within [min, max] (whole steps of a unit); two items in a channel-1 array
    Carried,    ///< calls carried with a state: [first number, name, age, age, …, name, age, …] (kMaxCarriedItems)
    Vec3,       ///< [x, y, z] numbers
    Rooms,      ///< a list of up to kMaxRoomsPerListMessage room listings (kRoomListingFields)
};

/// One field: its key on the wire, its kind and limits, and a note for the reference.
struct FieldSpec {
    const char* key;
    FieldKind kind;
    int64_t min = 0;  ///< Int: smallest value
    int64_t max = 0;  ///< Int: largest value; Text/Name: most bytes; Values: most packed bytes
    bool optional = false;
    const char* note = "";  ///< what the value means, when the key does not say it
};

/// The same field, optional (absent is allowed), with the note of this message.
[[nodiscard]] constexpr FieldSpec Optional(FieldSpec spec, const char* note = nullptr) {
    spec.optional = true;
    if (note) spec.note = note;
    return spec;
}
/// The same field with the note of this message.
[[nodiscard]] constexpr FieldSpec Noted(FieldSpec spec, const char* note) {
    spec.note = note;
    return spec;
}

/// The fields of the messages, each key spelled once. A message's entry in the table picks its fields from here.
namespace field {
using K = FieldKind;
inline constexpr int64_t kIntMin = INT32_MIN;
inline constexpr int64_t kIntMax = INT32_MAX;

inline constexpr FieldSpec app{"app", K::Text, 0, kMaxAppFieldBytes, false, "the application name, \"runfire\""};
inline constexpr FieldSpec build{"build", K::Text, 0, kMaxAppFieldBytes, false, "the build version"};
inline constexpr FieldSpec nick{"nick", K::ShownText, 0, kMaxNicknameBytes};
inline constexpr FieldSpec clientTime{"ct", K::Double, 0, 0, false, "client clock seconds"};
inline constexpr FieldSpec serverTime{"st", K::Double, 0, 0, false, "server clock seconds"};
inline constexpr FieldSpec time{"time", K::Double};
inline constexpr FieldSpec room{"room", K::ShownName, 0, kMaxRoomNameBytes};
inline constexpr FieldSpec listed{"listed", K::Bool};
inline constexpr FieldSpec open{"open", K::Bool};
inline constexpr FieldSpec max{"max", K::Int, 1, kMaxRoomMembersSetting, false, "the member limit"};
inline constexpr FieldSpec seat{"seat", K::Name, 0, kSeatTokenBytes, false, "32 hex digits"};
inline constexpr FieldSpec actor{"actor", K::Int, 1, kMaxActorNumber};
inline constexpr FieldSpec secret{"secret", K::Name, 0, kMaxSecretBytes};
inline constexpr FieldSpec props{"props", K::Props};
inline constexpr FieldSpec value{"value", K::Int, kIntMin, kIntMax};
inline constexpr FieldSpec delta{"delta", K::Int, kIntMin, kIntMax};
inline constexpr FieldSpec view{"view", K::Int, 1, kMaxViewId};
inline constexpr FieldSpec path{"path", K::Path, 0, kMaxTemplatePathBytes};
inline constexpr FieldSpec pos{"pos", K::Vec3};
inline constexpr FieldSpec rot{"rot", K::Double, 0, 0, false, "degrees"};
inline constexpr FieldSpec group{"group", K::Int, 0, kMaxGroup, false, "interest group"};
inline constexpr FieldSpec data{"data", K::Values, 0, kMaxInstantiationDataBytes};
inline constexpr FieldSpec name{"name", K::Name, 0, kMaxRpcNameBytes, false, "the call's name"};
inline constexpr FieldSpec args{"args", K::Values, 0, kMaxRpcArgsBytes};
inline constexpr FieldSpec buffered{"buffered", K::Bool, 0, 0, false, "kept for members who join later"};
inline constexpr FieldSpec echo{"echo", K::Bool};
inline constexpr FieldSpec keep{"keep",          K::Int, 1,
                                kMaxKeepSeconds, false,  "seconds a buffered call matters to a later joiner"};
inline constexpr FieldSpec sender{"sender", K::Int, 0, kMaxActorNumber, false, "stamped by the server"};
inline constexpr FieldSpec index{"index", K::Int, 0, kMaxSceneIndex, false, "scene index"};
inline constexpr FieldSpec statePos{"pos", K::Steps2,           -kMaxPositionSteps, kMaxPositionSteps,
                                    false, "1/8192 world units"};
inline constexpr FieldSpec stateVel{
    "vel", K::Steps2, -kMaxVelocitySteps, kMaxVelocitySteps, false, "1/16 units per second"};
inline constexpr FieldSpec stateTime{
    "time", K::Int, 0, kStateTimeWrap - 1, false, "the sender's network time in milliseconds, modulo 65536"};
inline constexpr FieldSpec carried{
    "calls", K::Carried, 0, 0, false, "the calls made with the state, see *Calls carried with a state*"};
inline constexpr FieldSpec facing{"facing", K::Int, -1, 1};
inline constexpr FieldSpec code{"code", K::Int, 0, 1000, false, "an error code"};
inline constexpr FieldSpec about{"about", K::Int, 0, 255, false, "the refused message type"};
inline constexpr FieldSpec text{"text", K::Text, 0, kMaxErrorTextBytes};
inline constexpr FieldSpec full{"full", K::Bool, 0, 0, false, "replace the list"};
inline constexpr FieldSpec rooms{"rooms", K::Rooms};
inline constexpr FieldSpec master{"master", K::Int, 0, kMaxActorNumber, false, "0 none"};
inline constexpr FieldSpec scene{"scene", K::Int, -1, kMaxSceneIndex, false, "-1 none"};
inline constexpr FieldSpec rejoined{"rejoined", K::Bool};
inline constexpr FieldSpec dropped{"dropped", K::Bool};
inline constexpr FieldSpec owner{"owner", K::Int, 1, kMaxActorNumber};
inline constexpr FieldSpec address{"address", K::Text, 0, kMaxServerAddressBytes, false, "\"host:port\""};
inline constexpr FieldSpec key{"key", K::Name, 0, kServerKeyTextBytes, false, "a server's public key: 64 hex digits"};
// The fields of one room listing in a RoomList.
inline constexpr FieldSpec count{"count", K::Int, 0, kMaxRoomMembersSetting, false, "members in it"};
inline constexpr FieldSpec removed{"removed", K::Bool, 0, 0, false, "the room is gone"};
}  // namespace field

/// The fields of one room listing in RoomList's `rooms`, all of them required.
inline constexpr FieldSpec kRoomListingFields[] = {field::room, field::count, field::max, field::open, field::removed};

/// One message type: its fields in order (which is also the item order of a channel-1 array) and what it is for.
struct MessageSpec {
    MsgType type;
    const char* name;
    std::vector<FieldSpec> fields;
    const char* rules = "";  ///< what it does and how the receiver treats it
    int channel = 0;         ///< 0 reliable (a map); 1 unreliable sequenced (a fixed array, see ChannelOf)
};

/// Every message type, client to server first.
[[nodiscard]] const std::vector<MessageSpec>& Messages();
/// The entry of a type; nullptr for an unknown type.
[[nodiscard]] const MessageSpec* FindMessage(int64_t type);
/// The channel a message type travels on: 0 reliable, 1 unreliable sequenced (object states, calls made every
/// frame), which travel as a fixed array: [t, fields in order, a Vec2 as two items].
[[nodiscard]] int ChannelOf(MsgType type);

/// The message reference of docs/protocol.md: a Markdown table for each direction, generated from a message table.
[[nodiscard]] std::string MessageReference(const std::vector<MessageSpec>& messages = Messages());

/// A field of a decoded message body (the decoder has checked its presence and type).
template <class T>
[[nodiscard]] T Get(const nlohmann::json& body, const FieldSpec& spec) {
    return body.at(spec.key).get<T>();
}
/// True when an optional field is present.
[[nodiscard]] inline bool Has(const nlohmann::json& body, const FieldSpec& spec) {
    return body.contains(spec.key);
}

}  // namespace rt::net
