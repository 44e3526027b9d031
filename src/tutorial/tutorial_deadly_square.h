// The tutorials' hazard: the player's touch starts the active scene over, its message sequence included.
#pragma once

#include "world/player_touch.h"

class TutorialDeadlySqaure : public PlayerTouch {
protected:
    /// Loads the active scene again by its own index.
    void OnPlayerTouch() override;
};
