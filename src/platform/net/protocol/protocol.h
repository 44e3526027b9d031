// The room service's wire protocol (version kProtocolVersion): one MessagePack message per ENet packet, a map with its
// type under "t", except the messages of channel 1 (object states and calls made every frame), which are a fixed
// MessagePack array.
//
// Decoding checks every field's presence, type, length and range against the message type's entry in the message
// table (messages.h) before any code reads it, so a decoded Message can be read without further checks.
#pragma once

#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/messages.h"
#include "platform/net/protocol/net_value.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::net {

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
