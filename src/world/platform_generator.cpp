#include "world/platform_generator.h"

#include "platform/core/runtime.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

// Template instances may wrap other templates; the loader refuses cycles, this bounds the walk anyway.
constexpr int kMaxTemplateNesting = 64;

bool IsBox(const nlohmann::json& component) {
    if (!component.is_object()) return false;
    const auto type = component.find("type");
    return type != component.end() && type->is_string() && type->get<std::string>() == "BoxCollider2D";
}

// The x size of the first BoxCollider2D on an object entry's root, unscaled: 1 when the entry gives no size (the
// collider's default), 0 when the root has no box.
float BoxWidthIn(const nlohmann::json& entry, rt::Runtime& runtime, int depth) {
    if (!entry.is_object()) return 0.0f;
    if (auto name = entry.find("template"); name != entry.end() && name->is_string()) {
        if (depth >= kMaxTemplateNesting) throw std::runtime_error("thePlatform: templates nested too deep");
        const rt::Template inner = runtime.FindTemplate(name->get<std::string>());
        return inner.tree ? BoxWidthIn(*inner.tree, runtime, depth + 1) : 0.0f;
    }
    const auto components = entry.find("components");
    if (components == entry.end() || !components->is_array()) return 0.0f;
    for (const auto& component : *components) {
        if (!IsBox(component)) continue;
        const auto size = component.find("size");
        if (size == component.end()) return 1.0f;  // BoxCollider2D's default size
        if (!size->is_array() || size->empty() || !(*size)[0].is_number())
            throw std::runtime_error("thePlatform: BoxCollider2D.size must be [x, y]");
        return (*size)[0].get<float>();
    }
    return 0.0f;
}

}  // namespace

void PlatformGenrator::OnStart() {
    platformWidth = thePlatform.tree ? BoxWidthIn(*thePlatform.tree, GetRuntime(), 0) : 0.0f;
}

void PlatformGenrator::OnFrame() {
    // The height is drawn every frame, whether or not a platform is made.
    yAxis = kHeights[static_cast<size_t>(Rand().Range(1, 4) - 1)];
    rt::Transform& transform = GetTransform();
    const rt::Vec3 here = transform.Position();
    if (!(here.x < generationPoint->transform.Position().x)) return;
    const rt::Vec3 next{here.x + platformWidth + distanceBetween, yAxis, here.z};
    transform.SetPosition(next);
    GetRuntime().Clone(thePlatform, next, transform.Rotation());
}
