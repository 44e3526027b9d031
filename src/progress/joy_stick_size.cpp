#include "progress/joy_stick_size.h"

#include "platform/base/math.h"
#include "platform/ui/rect_transform.h"
#include "progress/joy_stick_bounds.h"

#include <stdexcept>

void JoySTickSize::OnCreate() {
    joySTickSize = this;
}

void JoySTickSize::OnFrame() {
    const auto saved = reader.Load(GetRuntime());
    if (!saved) return;  // the loader has logged why
    Le = saved->length;
    We = saved->width;
    if (Le < 1) return;  // no size chosen: the scene's own size stays
    rt::GameObject& image = joyS->GetObject();
    auto* rect = image.GetComponent<rt::RectTransform>();
    if (!rect) throw std::runtime_error(image.Path() + " has no RectTransform to size");
    // A save from before the settings screen bounded the size plays at the nearest playable size.
    rect->size =
        rt::Vec2{static_cast<float>(joy_stick_bounds::Nearest(Le)), static_cast<float>(joy_stick_bounds::Nearest(We))};
}
