// Ends a shot that never hits anything: destroys its object a fixed time after its first frame.
#pragma once

#include "platform/core/component.h"

class ShotLifetime final : public rt::Component {
public:
    /// Seconds of game time from the first frame to the end.
    float seconds = 3.0f;

    void OnStart() override;

private:
    rt::Routine End();
};
