// Destroys its own object once it is behind the destruction point: the platforms left behind by the run.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class PlatformDestoryer : public rt::Component {
public:
    /// The destruction point; replaced before the first frame by the object named "PlatformDestructionPoint".
    rt::Ref<rt::GameObject> plateformDestructionPoint;

    void OnStart() override;
    void OnFrame() override;
};
