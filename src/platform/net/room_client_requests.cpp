#include "platform/net/room_client.h"

namespace rt {
namespace field = net::field;

using net::MsgType;
using Json = nlohmann::json;

// Requests check locally what the server would refuse, so that a peer is never disconnected for a message the
// client could have known was wrong.

void RoomClient::JoinLobby() {
    Send(MsgType::JoinLobby, Json::object());
}

void RoomClient::LeaveLobby() {
    inLobby = false;
    Send(MsgType::LeaveLobby, Json::object());
}

std::vector<RoomListing> RoomClient::Rooms() const {
    std::vector<RoomListing> out;
    for (const auto& [name, listing] : room.listings)
        out.push_back(listing);
    return out;
}

std::string RoomClient::RoomRequestRefusal(const std::string& name) const {
    if (!IsConnected()) return "not connected to the room service";
    if (name.empty()) return "the room has no name";
    if (name.size() > net::kMaxRoomNameBytes)
        return "the room name is longer than " + std::to_string(net::kMaxRoomNameBytes) + " bytes";
    if (!net::IsCleanUtf8(name)) return "the room name holds characters that cannot be sent";
    if (!net::HasNoInvisibleFormat(name)) return "the room name holds invisible formatting characters";
    return {};
}

bool RoomClient::RefuseRoomRequest(const std::string& name) {
    std::string refusal = RoomRequestRefusal(name);
    if (refusal.empty()) return false;
    // Told in the next Poll, as the server's refusal would be: the server would disconnect a peer for the message.
    deferred.push_back([this, refusal = std::move(refusal)] {
        Notify([&](RoomListener& l) {
            if (l.joinFailed) l.joinFailed(refusal);
        });
    });
    return true;
}

void RoomClient::SendRoomRequest(MsgType type, Json body) {
    // A request made while another is followed elsewhere replaces that one.
    AbandonMove(true);
    state = RoomClientState::JoiningRoom;
    roomRequest = net::Message{type, body};
    Send(type, std::move(body));
}

void RoomClient::CreateRoom(const std::string& name, const RoomOptions& opts) {
    if (RefuseRoomRequest(name)) return;
    SendRoomRequest(MsgType::CreateRoom, {{field::room.key, name},
                                          {field::listed.key, opts.listed},
                                          {field::open.key, opts.open},
                                          {field::max.key, opts.maxMembers}});
}

void RoomClient::JoinRoom(const std::string& name) {
    if (RefuseRoomRequest(name)) return;
    SendRoomRequest(MsgType::JoinRoom, {{field::room.key, name}});
}

void RoomClient::LeaveRoom() {
    if (move) {
        // Not in the room yet: the player stays where it was, in the first server's lobby.
        AbandonMove(true);
        state = RoomClientState::Connected;
        deferred.push_back([this] {
            Notify([](RoomListener& l) {
                if (l.leftRoom) l.leftRoom();
            });
        });
        return;
    }
    Send(MsgType::LeaveRoom, Json::object());
}

void RoomClient::SetRoomListed(bool listed) {
    Send(MsgType::SetRoomFlags, {{field::listed.key, listed}});
}

void RoomClient::SetRoomOpen(bool open) {
    Send(MsgType::SetRoomFlags, {{field::open.key, open}});
}

void RoomClient::SetNickname(const std::string& name) {
    // Invisible formatting characters would let the name pass for another: the server refuses them, so they go.
    nickname = name.substr(0, net::kMaxNicknameBytes);
    while (!nickname.empty() && !net::IsCleanUtf8(nickname))
        nickname.pop_back();  // a character cut in half at the limit, or one that cannot travel
    nickname = net::WithoutInvisibleFormat(nickname);
    if (room.localActor != 0) room.MemberEntry(room.localActor).nickname = nickname;
    Send(MsgType::SetNickname, {{field::nick.key, nickname}});
}

void RoomClient::SetPlayerProperties(const net::Properties& changed) {
    if (!InRoom()) return;
    Send(MsgType::SetPlayerProps, {{field::actor.key, room.localActor}, {field::props.key, net::ToJson(changed)}});
}

std::optional<net::NetValue> RoomClient::PlayerProperty(int actor, const std::string& key) const {
    const RoomMember* member = Member(actor);
    if (!member) return std::nullopt;
    const auto it = member->properties.find(key);
    if (it == member->properties.end()) return std::nullopt;
    return it->second;
}

void RoomClient::SetScore(int value) {
    if (InRoom()) Send(MsgType::SetScore, {{field::actor.key, room.localActor}, {field::value.key, value}});
}

void RoomClient::AddScore(int actor, int delta) {
    if (InRoom()) Send(MsgType::AddScore, {{field::actor.key, actor}, {field::delta.key, delta}});
}

void RoomClient::ResetScores() {
    if (!IsMasterClient()) return;
    // A set of another member's score to 0 is the master's reset, the one set the server takes from it.
    for (const RoomMember& member : room.members)
        Send(MsgType::SetScore, {{field::actor.key, member.actor}, {field::value.key, 0}});
}

int RoomClient::Score(int actor) const {
    const RoomMember* member = Member(actor);
    return member ? member->Score() : 0;
}

void RoomClient::SetRoomProperties(const net::Properties& changed) {
    if (InRoom()) Send(MsgType::SetRoomProps, {{field::props.key, net::ToJson(changed)}});
}

}  // namespace rt
