// How the duel's components reach the room service, and the keys they share through it.
#pragma once

#include <string_view>

namespace rt {
class RoomClient;
class Runtime;
}  // namespace rt

namespace multiplayer {

/// Room property: the match's start on the network clock (double seconds), written by the master's Timer.
inline constexpr std::string_view kStartTimeProperty = "StartTime";
/// Room property: the chosen match duration (double seconds), written by the master when it starts the match.
inline constexpr std::string_view kDurationProperty = "MatchDuration";

/// The runtime's room client; throws when the runtime has none.
[[nodiscard]] rt::RoomClient& Rooms(rt::Runtime& runtime);

}  // namespace multiplayer
