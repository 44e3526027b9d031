#include "platform/net/link_rebuild.h"

#include <algorithm>

namespace rt::net {
namespace {

/// How many reliable messages wait for the link; past it, newer ones go. Well inside the burst the server takes at
/// once, so that sending them all when the link is back is no flood.
constexpr auto kMaxHeld = static_cast<size_t>(kMessageBurst / 4);

}  // namespace

bool LinkRebuild::HoldsBack(MsgType type) const {
    return watch.Reconnecting() && type != MsgType::Hello && type != MsgType::RejoinRoom &&
           type != MsgType::JoinLobby && type != MsgType::Ping;
}

void LinkRebuild::Hold(MsgType type, std::vector<uint8_t> bytes) {
    if (ChannelOf(type) != 0 || held.size() >= kMaxHeld) return;
    held.emplace_back(type, std::move(bytes));
}

bool LinkRebuild::HoldsRoomRequest() const {
    return std::any_of(held.begin(), held.end(),
                       [](const auto& m) { return m.first == MsgType::CreateRoom || m.first == MsgType::JoinRoom; });
}

}  // namespace rt::net
