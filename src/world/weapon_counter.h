// Counts the weapon crates opened in a single-player scene; one per scene, reached through its static instance.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>

class WeoponCounter : public rt::Component {
public:
    /// The most recently created counter; never cleared.
    static inline rt::Keep<WeoponCounter> weoponCounter;
    /// The number handed to the next weapon crate.
    int32_t weaponsCurrent = 1;

    void OnCreate() override;
};
