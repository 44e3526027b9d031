/*
 * Projects the parent's position plus the offset through the main camera each frame and centres
 * the label there.
 */
#include "multiplayer/over_body_label.h"

#include "platform/core/runtime.h"
#include "platform/render/camera.h"

void OverBodyLabel::OnFrame() {
    const rt::GameObject* body = GetObject().Parent();
    const rt::Camera* camera = rt::Camera::Main(GetRuntime());
    // With any of the three missing, the label keeps its last place.
    if (!body || !camera || !label) return;
    label->CentreAt(camera->WorldToScreen(body->transform.Position() + offset));
}
