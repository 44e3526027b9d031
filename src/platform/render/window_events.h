// Feeds the window's events to the input state each frame: the keys the game reads, the mouse and fingers (in
// canvas units, through the letterbox) and the keyboard focus; F11 and Alt+Enter toggle fullscreen; closing the
// window ends the application.
#pragma once

#include "platform/core/system.h"

namespace rt {

class WindowEvents : public System {
public:
    /// The pointer id the mouse uses; fingers use their SDL finger id.
    static constexpr int kMousePointer = -1;

    /// Drains SDL's event queue into rt::Input while the render system shows a window. Added right after Input,
    /// so the user interface sees this frame's pointers in the same input phase.
    void ReadInput(Runtime& runtime) override;
};

}  // namespace rt
