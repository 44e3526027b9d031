#include "hero/press_state_button.h"

void PressStateButton::OnPointerDown() {
    ++holds;
    Pressed = true;
}

void PressStateButton::OnPointerUp() {
    // A release may come for a pointer the button already let go of (switched off and on between two frames).
    if (holds > 0) --holds;
    Pressed = holds > 0;
}

void PressStateButton::OnDisable() {
    holds = 0;
    Pressed = false;
}
