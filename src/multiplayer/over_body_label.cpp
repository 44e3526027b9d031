#include "multiplayer/over_body_label.h"

#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/render/camera.h"

#include <cmath>

namespace {

// Two bodies this close (world units) would stack their labels on each other: the later one's go up by a stack.
constexpr float kCloseX = 3.0f;
constexpr float kCloseY = 2.6f;
constexpr float kStack = 2.6f;  // the labels' heights over a body span about this much

}  // namespace

float OverBodyLabel::Lift(const rt::GameObject& body) const {
    const rt::Vec3 at = body.transform.Position();
    for (const rt::GameObject* other : Scenes().Active().Roots()) {
        if (other == &body) break;  // only a body earlier in the scene moves this one's labels
        if (other->name != body.name || !other->ActiveInHierarchy() || other->IsDestroying()) continue;
        const rt::Vec3 there = other->transform.Position();
        if (std::fabs(there.x - at.x) < kCloseX && std::fabs(there.y - at.y) < kCloseY) return kStack;
    }
    return 0.0f;
}

void OverBodyLabel::OnFrame() {
    const rt::GameObject* body = GetObject().Parent();
    const rt::Camera* camera = rt::Camera::Main(GetRuntime());
    if (!body || !camera || !label) return;
    const rt::Vec3 lifted{offset.x, offset.y + Lift(*body), offset.z};
    label->CentreAt(camera->WorldToScreen(body->transform.Position() + lifted));
}
