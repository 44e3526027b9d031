/*
 * Holds the single table of wire messages and derives everything else in here from it. Messages()
 * builds the table on its first call; FindMessage scans it by type number, and ChannelOf reads the
 * channel from the entry found. MessageReference turns a table into Markdown: it runs Table once
 * for each direction, which makes a row per message with Fields and Describe and, for channel 1,
 * ArrayLayout. The table is const once built, and the text helpers work only on what they are
 * passed, so a reference can also be made from another table.
 */
#include "platform/net/protocol/messages.h"

#include <sstream>

namespace rt::net {

// The table is a function-local static: the first call builds it, under the language's thread-safe
// initialisation, and later calls return the same vector. References and pointers into it, such as
// the result of FindMessage, therefore stay valid while the program runs.
const std::vector<MessageSpec>& Messages() {
    using T = MsgType;
    namespace f = field;
    // For a channel-1 entry the order of the fields is the wire order, so moving one changes the
    // protocol. SyncEvent and FrameCallEvent must list the fields of Sync and FrameCall in the
    // same order with `sender` last, because a relay only appends the sender to the bytes. An
    // entry that names no channel gets 0. Numbers written inside the rule texts (2 s, 0.25 s, 32
    // objects) are plain text and do not follow the constants in limits.h; change both together.
    static const std::vector<MessageSpec> messages = {
        {T::Hello, "Hello", {f::app, f::build, f::nick}, "once, first, within 2 s of connecting; answered by Welcome"},
        {T::Ping, "Ping", {f::clientTime}, "answered by Pong"},
        {T::JoinLobby,
         "JoinLobby",
         {},
         "LobbyJoined, then the full room list at once; changes follow at most every 0.25 s"},
        {T::LeaveLobby, "LeaveLobby", {}},
        {T::SetNickname, "SetNickname", {f::nick}, "told to the room (`Nickname`)"},
        {T::CreateRoom,
         "CreateRoom",
         {f::room, f::listed, f::open, f::max, Optional(f::seat, "the seat of a redirect: 32 hex digits")},
         "Joined, or JoinFailed (exists, too many rooms, already in a room); in a fleet also Redirect (see *A fleet of "
         "servers*)"},
        {T::JoinRoom,
         "JoinRoom",
         {f::room, Optional(f::seat, "the seat of a redirect: 32 hex digits")},
         "Joined, or JoinFailed (no such room, full, closed); in a fleet also Redirect"},
        {T::RejoinRoom,
         "RejoinRoom",
         {f::room, f::actor, Noted(f::secret, "the secret of its `Joined`")},
         "Joined with `rejoined: true`, or JoinFailed"},
        {T::LeaveRoom,
         "LeaveRoom",
         {},
         "Left; the others get PlayerLeft and Destroyed for its objects; a peer that was in the lobby when it entered "
         "the room is back in it: after Left it gets the full room list and the lobby's changes from then on"},
        {T::SetPlayerProps, "SetPlayerProps", {f::actor, f::props}, "own member only"},
        {T::SetScore,
         "SetScore",
         {f::actor, f::value},
         "own member any value; another member only to 0 and only from the master (its reset of every score, "
         "`RoomClient::ResetScores`); the score is the int player property `score`"},
        {T::AddScore,
         "AddScore",
         {f::actor, f::delta},
         "own member any delta; another member only +1 (one death, as the game counts them); saturating at the 32-bit "
         "range; anything else is refused with `Error` 13"},
        {T::SetRoomProps, "SetRoomProps", {f::props}, "master only"},
        {T::SetRoomFlags, "SetRoomFlags", {Optional(f::listed), Optional(f::open)}, "master only"},
        {T::Instantiate,
         "Instantiate",
         {f::view, f::path, f::pos, f::rot, f::group, f::data},
         "view in own block; ≤ 32 objects"},
        {T::Destroy, "Destroy", {f::view}, "owner only; drops the view's buffered calls"},
        // A sender a client claims is accepted and ignored: the server stamps the connection's actor.
        {T::Rpc,
         "Rpc",
         {f::view, f::name, f::args, f::buffered, Optional(f::sender, "ignored: the server stamps its own"),
          Optional(f::echo, "absent: false"), Optional(f::keep, "absent: kept whole; see *What a joiner receives*")},
         "view must be a scene view or an existing object; with `echo` the sender gets the `RpcEvent` too, after the "
         "others"},
        {T::LoadScene, "LoadScene", {f::index}, "master only; remembered as the room's scene"},
        {T::Sync,
         "Sync",
         {f::view, f::statePos, f::stateVel, f::facing, f::stateTime, f::carried},
         "owner only; relayed to the others as `SyncEvent`",
         1},
        {T::FrameCall,
         "FrameCall",
         {f::view, f::name, f::args},
         "as `Rpc` without buffering or echo; relayed to the others as `FrameCallEvent`",
         1},

        {T::Welcome, "Welcome", {Noted(f::time, "server clock seconds")}, "the answer to Hello"},
        {T::Pong, "Pong", {Noted(f::clientTime, "the Ping's, echoed"), f::serverTime}},
        {T::Error, "Error", {f::code, f::about, f::text}, "a refused request"},
        {T::LobbyJoined, "LobbyJoined", {}},
        {T::RoomList, "RoomList", {f::full, f::rooms}},
        {T::Joined,
         "Joined",
         {f::room, f::actor, f::secret, f::master, f::listed, f::open, f::max, f::scene, f::rejoined}},
        {T::JoinFailed, "JoinFailed", {f::code, f::text}},
        {T::Left, "Left", {}},
        {T::PlayerEntered, "PlayerEntered", {f::actor, f::nick}},
        {T::PlayerLeft,
         "PlayerLeft",
         {f::actor, Optional(f::dropped,
                             "absent: false; true when the member did not leave itself: its rejoin window "
                             "passed, or the server disconnected it")}},
        {T::MasterChanged, "MasterChanged", {f::actor}},
        {T::PlayerProps, "PlayerProps", {f::actor, Noted(f::props, "the changed entries")}},
        {T::RoomProps, "RoomProps", {Noted(f::props, "the changed entries")}},
        {T::RoomFlags, "RoomFlags", {f::listed, f::open}},
        {T::Nickname, "Nickname", {f::actor, f::nick}},
        {T::Instantiated, "Instantiated", {f::view, f::owner, f::path, f::pos, f::rot, f::group, f::data}},
        {T::Destroyed, "Destroyed", {f::view}},
        {T::RpcEvent, "RpcEvent", {f::view, f::name, f::args, f::sender}},
        {T::SceneLoadEvent, "SceneLoadEvent", {f::index, f::sender}},
        {T::SyncEvent,
         "SyncEvent",
         {f::view, f::statePos, f::stateVel, f::facing, f::stateTime, f::carried, f::sender},
         "a relayed Sync: its bytes with the sender appended",
         1},
        {T::FrameCallEvent,
         "FrameCallEvent",
         {f::view, f::name, f::args, f::sender},
         "a relayed FrameCall: its bytes with the sender appended",
         1},
        {T::Redirect,
         "Redirect",
         {f::room, f::address, f::seat,
          Optional(f::key,
                   "the public key the server at `address` must show: 64 hex digits; absent: trusted on first "
                   "use")},
         "the answer to a room request: repeat it at `address` with `seat`"},
    };
    return messages;
}

// A linear scan that takes the raw number, so a type read from a message can be looked up before
// it is known to be a valid MsgType. Numbers without an entry, such as 0, 21 to 63 or a negative
// one, give nullptr, which the caller must check.
const MessageSpec* FindMessage(int64_t type) {
    for (const auto& spec : Messages()) {
        // The enum is widened rather than the argument narrowed: 4294967297 cut to 32 bits would
        // become 1 and pass for Hello.
        if (static_cast<int64_t>(spec.type) == type) return &spec;
    }
    return nullptr;
}

int ChannelOf(MsgType type) {
    const MessageSpec* spec = FindMessage(static_cast<int64_t>(type));
    // A type without an entry counts as reliable, channel 0.
    return spec ? spec->channel : 0;
}

namespace {

// A negative bound keeps its sign next to the dash: `facing` reads "-1–1".
std::string Range(int64_t min, int64_t max) {
    return std::to_string(min) + "–" + std::to_string(max);
}

// The kind decides which limits are printed. Name and ShownName print a lower bound of 1 whatever
// `min` holds, since their fields leave it 0. Carried and Rooms take their bounds from the
// constants, as their fields leave `max` 0 too.
std::string Describe(const FieldSpec& spec) {
    switch (spec.kind) {
        case FieldKind::Int:
            return "int " + Range(spec.min, spec.max);
        case FieldKind::Double:
            return "number";
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Text:
            return "text ≤ " + std::to_string(spec.max) + " bytes";
        case FieldKind::Name:
            return "text 1–" + std::to_string(spec.max) + " bytes";
        case FieldKind::ShownText:
            return "text ≤ " + std::to_string(spec.max) + " bytes, no invisible format characters";
        case FieldKind::ShownName:
            return "text 1–" + std::to_string(spec.max) + " bytes, no invisible format characters";
        case FieldKind::Path:
            return "template path";
        case FieldKind::Props:
            return "properties";
        case FieldKind::Values:
            return "values ≤ " + std::to_string(spec.max) + " bytes packed";
        case FieldKind::Vec2:
            return "[x, y]";
        case FieldKind::Steps2:
            // One range serves both components. For a position it is ±10,000,000 · 8192 =
            // ±81,920,000,000, which is why the limits are 64-bit.
            return "[x, y] ints " + Range(spec.min, spec.max);
        case FieldKind::Carried:
            return "[first, name, age…, …] ≤ " + std::to_string(kMaxCarriedItems) + " items";
        case FieldKind::Vec3:
            return "[x, y, z]";
        // Gives "[{room, count, max, open, removed}] ≤ 40": the keys only, without the kinds and
        // limits of the listing's fields.
        case FieldKind::Rooms: {
            std::string keys;
            for (const FieldSpec& item : kRoomListingFields)
                keys += std::string(keys.empty() ? "" : ", ") + item.key;
            return "[{" + keys + "}] ≤ " + std::to_string(kMaxRoomsPerListMessage);
        }
    }
    // Reached only by a value outside the enumerators; a new FieldKind needs its own case above,
    // or its description in the reference stays empty.
    return "";
}

// Joins the fields into one table cell. An optional field has a question mark after its key:
// CreateRoom's seat reads "`seat?` text 1–32 bytes (the seat of a redirect: 32 hex digits)".
std::string Fields(const MessageSpec& spec) {
    if (spec.fields.empty()) return "—";
    std::string out;
    for (const FieldSpec& f : spec.fields) {
        if (!out.empty()) out += ", ";
        out += std::string("`") + f.key + (f.optional ? "?" : "") + "` " + Describe(f);
        // Tests the first character, so a note must never be null; no note is the empty string,
        // the default in FieldSpec. Optional() keeps the field's own note when given none.
        if (*f.note) out += std::string(" (") + f.note + ")";
    }
    return out;
}

// The array a channel-1 message travels as: [t, view, pos.x, pos.y, ...].
std::string ArrayLayout(const MessageSpec& spec) {
    std::string out = "`[" + std::to_string(static_cast<int>(spec.type));
    for (const FieldSpec& f : spec.fields) {
        // Only the two-number kinds are spread over two items; a list such as `calls` stays one
        // nested item. Sync gives [19, view, pos.x, pos.y, vel.x, vel.y, facing, time, calls].
        if (f.kind == FieldKind::Vec2 || f.kind == FieldKind::Steps2)
            out += std::string(", ") + f.key + ".x, " + f.key + ".y";
        else
            out += std::string(", ") + f.key;
    }
    return out + "]`";
}

void Table(std::ostringstream& out, const std::vector<MessageSpec>& messages, bool toServer) {
    out << "| t | type | fields | what it does |\n|---|---|---|---|\n";
    for (const MessageSpec& spec : messages) {
        const int t = static_cast<int>(spec.type);
        // The number alone decides the direction: FrameCall (20) goes into the first table,
        // Welcome (64) into the second. The order of the vector only sets the order of the rows.
        if ((t < 64) != toServer) continue;
        std::string rules = spec.rules;
        // The semicolon is added only after an existing rule, so a channel-1 message without one
        // starts its cell with the layout.
        if (spec.channel == 1) rules += std::string(rules.empty() ? "" : "; ") + "channel 1 as " + ArrayLayout(spec);
        // The texts go out unescaped, so a vertical bar in a name, note or rule would split the
        // cell.
        out << "| " << t << " | " << spec.name << " | " << Fields(spec) << " | " << rules << " |\n";
    }
}

}  // namespace

std::string MessageReference(const std::vector<MessageSpec>& messages) {
    std::ostringstream out;
    out << "## Messages: client to server\n\n";
    Table(out, messages, true);
    // The leading newline leaves a blank line between the last row of the first table and this
    // heading.
    out << "\n## Messages: server to client\n\n";
    Table(out, messages, false);
    return out.str();
}

}  // namespace rt::net
