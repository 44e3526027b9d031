/*
 * Picks the camera to draw with and converts points between world units and the y-down canvas. The
 * Camera methods build a Projection from the object's position and size on each call, so a moved
 * or resized camera counts at once. Both directions share one scale, which makes them inverses.
 */
#include "platform/render/camera.h"

#include "platform/core/component_as.h"
#include "platform/core/runtime.h"
#include "platform/render/painter.h"

#include <algorithm>

namespace rt {

namespace {

// Sizes below this would divide by almost nothing; such a camera shows a point.
constexpr float kMinOrthographicSize = 1e-4f;

Camera* FirstCamera(const Scene& scene, bool needMainTag) {
    for (const auto& object : scene.Objects()) {
        if (!object->ActiveInHierarchy() || object->IsDestroyed() || object->IsDestroying()) continue;
        if (needMainTag && object->tag != "MainCamera") continue;
        for (const auto& c : object->Components()) {
            auto* camera = ComponentAs<Camera>(c.get());
            if (camera && camera->Enabled() && !camera->IsDestroyed()) return camera;
        }
    }
    return nullptr;
}

}  // namespace

float Projection::PixelsPerUnit() const {
    // Half the canvas height covers `orthographicSize` units: size 5 gives 360 / 5 = 72. The floor
    // also keeps a negative size from flipping the view.
    return kCanvasSize.y * 0.5f / std::max(orthographicSize, kMinOrthographicSize);
}

Vec2 Projection::WorldToScreen(Vec2 world) const {
    const float ppu = PixelsPerUnit();
    // Y is subtracted because the canvas runs downwards: at 72 per unit, (1, 1) seen from centre
    // (0, 0) lands on (712, 288).
    return {kCanvasSize.x * 0.5f + (world.x - center.x) * ppu, kCanvasSize.y * 0.5f - (world.y - center.y) * ppu};
}

Vec2 Projection::ScreenToWorld(Vec2 screen) const {
    const float ppu = PixelsPerUnit();
    return {center.x + (screen.x - kCanvasSize.x * 0.5f) / ppu, center.y - (screen.y - kCanvasSize.y * 0.5f) / ppu};
}

Camera* Camera::Main(Runtime& runtime) {
    SceneManager& scenes = runtime.Scenes();
    // The tag outranks the scene: a tagged camera among the survivors wins over an untagged one in
    // the active scene.
    for (bool needMainTag : {true, false}) {
        if (Camera* c = FirstCamera(scenes.Active(), needMainTag)) return c;
        if (Camera* c = FirstCamera(scenes.Survivors(), needMainTag)) return c;
    }
    return nullptr;
}

float Camera::PixelsPerUnit() const {
    return Projection{Center(), orthographicSize}.PixelsPerUnit();
}

Vec2 Camera::Center() const {
    return GetTransform().Position().XY();
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    return Projection{Center(), orthographicSize}.WorldToScreen(world.XY());
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    const Vec2 w = Projection{Center(), orthographicSize}.ScreenToWorld(screen);
    return {w.x, w.y, 0.0f};
}

}  // namespace rt
