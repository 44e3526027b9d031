// Makes the endless run: whenever the generator is behind its generation point it steps one platform to the right,
// at one of three heights, and clones the platform there. At most one platform a frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/template.h"

#include <array>

namespace rt {
class Registry;
}

class PlatformGenrator : public rt::Component {
public:
    /// The platform to clone; its BoxCollider2D gives the step's width.
    rt::Template thePlatform;
    /// The point the generator must stay ahead of (compared in world x).
    rt::Ref<rt::GameObject> generationPoint;
    /// Gap between consecutive platforms, world units.
    float distanceBetween = 0.0f;
    /// World height of the next platform; drawn from kHeights every frame.
    float yAxis = 0.0f;

    /// Platform heights for the draws 1, 2 and 3, world units.
    static constexpr std::array<float, 3> kHeights{12.0f, 10.0f, 8.5f};

    void OnStart() override;
    void OnFrame() override;

private:
    friend void RegisterWorld(rt::Registry& registry);

    /// The template's box width, unscaled world units; 0 until the first frame.
    float platformWidth = 0.0f;
};
