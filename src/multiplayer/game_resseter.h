// Puts the room scores of actor numbers 2 and 1 back to 0 before the first frame, so a match counts from zero.
#pragma once

#include "platform/core/component.h"

class GameResseter : public rt::Component {
public:
    /// Resets actor 2's room score, then actor 1's; actor numbers no member has are skipped.
    void OnStart() override;
};
