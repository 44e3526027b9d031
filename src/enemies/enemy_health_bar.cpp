/*
 * Re-centres the slider each frame on the enemy's projected screen position.
 */
#include "enemies/enemy_health_bar.h"

#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

void HealthBarenemyBehaviour::OnFrame() {
    const rt::GameObject* enemy = GetObject().Parent();
    const rt::Camera* camera = rt::Camera::Main(GetRuntime());
    // With no parent, main camera or slider, the bar keeps its last place.
    if (!enemy || !camera || !slider) return;
    auto* rect = slider->GetComponent<rt::RectTransform>();
    if (!rect) return;
    rect->CentreAt(camera->WorldToScreen(enemy->transform.Position() + offset));
}
