// Turns its object every frame so that its right direction points at a target (a gun holder aiming its shots).
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class AutoAim final : public rt::Component {
public:
    /// The object aimed at.
    rt::Ref<rt::GameObject> currentTarget;

    void OnFrame() override;
};
