// Clicks the button on its object when the window loses the keyboard focus, if the button is on the front panel:
// the pause button of a run pauses when the player switches to another window, and does nothing when the game is
// already paused or over (their panels cover it).
#pragma once

#include "platform/core/component.h"

namespace rt {

class ClickOnFocusLoss : public Component {
public:
    void OnFrame() override;
};

}  // namespace rt
