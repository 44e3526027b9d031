#include "enemies/health_barenemy_behaviour.h"

#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

void HealthBarenemyBehaviour::SetMaxHealth(int32_t health) {
    if (!slider) return;
    slider->SetRange(slider->minValue, static_cast<float>(health));
    slider->SetValue(static_cast<float>(health));
    if (fill) fill->color = gradient.Evaluate(1.0f);
}

void HealthBarenemyBehaviour::SetHealth(int32_t health) {
    if (!slider) return;
    slider->SetValue(static_cast<float>(health));
    if (fill) fill->color = gradient.Evaluate(slider->FillFraction());
}

void HealthBarenemyBehaviour::OnFrame() {
    const rt::GameObject* enemy = GetObject().Parent();
    const rt::Camera* camera = rt::Camera::Main(GetRuntime());
    if (!enemy || !camera || !slider) return;
    auto* rect = slider->GetComponent<rt::RectTransform>();
    if (!rect) return;
    const rt::Vec2 screen = camera->WorldToScreen(enemy->transform.Position() + offset);
    // Moves the rectangle's centre onto the point, whatever its anchors.
    const rt::Vec2 centre = rect->Rect().Center();
    rect->position = rect->position + (screen - centre);
}
