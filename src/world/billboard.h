// Keeps a sign facing the camera. In this 2D runtime objects turn only about z; facing the camera along the view
// axis and turning half a turn about the up axis leaves no turn about z, so the sign is held at world rotation 0.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/camera.h"

namespace rt {
class Registry;
}

class BillBord : public rt::Component {
public:
    void OnFrame() override;

private:
    friend void RegisterWorld(rt::Registry& registry);

    /// The camera faced; the main camera is looked up while unset.
    rt::Ref<rt::Camera> cam;
};
