// The lobby's four menu panels, as a test checks which one the player sees.
#pragma once

#include "multiplayer/menu.h"
#include "platform/core/game_object.h"

#include "harness.h"

#include <string>

namespace duel::testing {

/// True when `panel` ("Title", "Loading", "Room" or "Error") is open and shows, and the other three do not.
inline bool OnlyPanelOpen(rt::testing::Harness& h, const std::string& panel) {
    for (const char* name : {"Title", "Loading", "Room", "Error"}) {
        rt::GameObject& object = h.At(std::string("Canvas/") + name);
        const bool open = object.GetComponent<Menu>()->open && object.ActiveSelf();
        if (open != (panel == name)) return false;
    }
    return true;
}

}  // namespace duel::testing
