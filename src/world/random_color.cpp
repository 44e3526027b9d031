#include "world/random_color.h"

#include "platform/base/error.h"
#include "platform/core/runtime.h"
#include "platform/render/sprite_renderer.h"

void RandomColor::OnStart() {
    if (colorsAll.empty()) return;
    // Drawn even when not applied, so the shared random stream advances the same way either way.
    const int index = Rand().Range(0, static_cast<int>(colorsAll.size()));
    if (!sprite) return;
    auto* renderer = GetComponent<rt::SpriteRenderer>();
    if (!renderer) throw rt::MissingReference("RandomColor needs a SpriteRenderer on its object");
    renderer->color = colorsAll[static_cast<size_t>(index)];
}
