/*
 * Keeps the slider over the enemy each frame by projecting its world position plus offset to the
 * screen.
 */
#include "enemies/health_barenemy_behaviour.h"

#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

void HealthBarenemyBehaviour::OnFrame() {
    const rt::GameObject* enemy = GetObject().Parent();
    const rt::Camera* camera = rt::Camera::Main(GetRuntime());
    if (!enemy || !camera || !slider) return;
    auto* rect = slider->GetComponent<rt::RectTransform>();
    if (!rect) return;
    const rt::Vec2 screen = camera->WorldToScreen(enemy->transform.Position() + offset);
    // Moves the rectangle's centre onto the point, whatever its anchors.
    const rt::Vec2 centre = rect->Rect().Center();
    // Shifting by the difference moves the bar without touching its size: centre 100 and target
    // 130 add 30.
    rect->position = rect->position + (screen - centre);
}
