#include "multiplayer/over_body_label.h"

#include "platform/core/runtime.h"
#include "platform/render/camera.h"

void OverBodyLabel::OnFrame() {
    const rt::GameObject* body = GetObject().Parent();
    const rt::Camera* camera = rt::Camera::Main(GetRuntime());
    if (!body || !camera || !label) return;
    const rt::Vec2 screen = camera->WorldToScreen(body->transform.Position() + offset);
    // Moves the rectangle's centre onto the point, whatever its anchors.
    const rt::Vec2 centre = label->Rect().Center();
    label->position = label->position + (screen - centre);
}
