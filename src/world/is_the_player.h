// Who counts as the player for pickups and hazards: the object tagged exactly "Player".
#pragma once

#include "catalogue/tags.h"
#include "platform/core/game_object.h"

namespace world {

/// True when `object` carries the player's tag, compared exactly ("player" is not the player).
[[nodiscard]] inline bool IsThePlayer(const rt::GameObject& object) {
    return object.tag == catalogue::kPlayerTag;
}

}  // namespace world
