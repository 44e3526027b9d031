// Left on the arrow controls by the scene data; the arrows drive the virtual axis "Horizontal" without it.
#pragma once

#include "platform/core/component.h"

class ControllerArrow final : public rt::Component {
public:
    /// Kept from the scene data; nothing reads it.
    float Speed = 0.0f;

    /// Does nothing: the arrows need no code of their own.
    void moveRight() {}
};
