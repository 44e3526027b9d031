// The scene's camera: an orthographic view centred on its object, mapping world units to the 1280×720 canvas.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"

namespace rt {

class Registry;
class Runtime;

class Camera : public Component {
public:
    /// Half the view's height, in world units.
    float orthographicSize = 5.0f;
    /// Colour of the empty background.
    Color background{0.09f, 0.11f, 0.16f, 1.0f};

    /// The main camera: the first active camera on an object tagged "MainCamera", else the first active camera;
    /// nullptr when there is none.
    [[nodiscard]] static Camera* Main(Runtime& runtime);

    /// Canvas units per world unit.
    [[nodiscard]] float PixelsPerUnit() const;
    /// The world point at the canvas centre (the camera object's position).
    [[nodiscard]] Vec2 Center() const;
    /// A world point on the canvas (1280×720, y down), in canvas units.
    [[nodiscard]] Vec2 WorldToScreen(Vec3 world) const;
    /// A canvas point in the world (z = 0).
    [[nodiscard]] Vec3 ScreenToWorld(Vec2 screen) const;
};

/// The projection behind Camera, free of any object: a view of half-height `orthographicSize` centred on `center`.
struct Projection {
    Vec2 center;
    float orthographicSize = 5.0f;

    [[nodiscard]] float PixelsPerUnit() const;
    [[nodiscard]] Vec2 WorldToScreen(Vec2 world) const;
    [[nodiscard]] Vec2 ScreenToWorld(Vec2 screen) const;
};

/// Registers the rendering components (Camera, SpriteRenderer).
void RegisterRender(Registry& registry);

}  // namespace rt
