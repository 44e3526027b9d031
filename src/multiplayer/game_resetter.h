// Puts every member's room score (actors 1 and 2 in a duel) back to 0 before the first frame, so a match counts from
// zero: the master's reset, the only change of another member's score besides +1 that the room service takes.
#pragma once

#include "platform/core/component.h"

class GameResseter : public rt::Component {
public:
    /// On the master client: every member's room score to 0; on any other member nothing.
    void OnStart() override;
};
