#include "platform/core/registry.h"
#include "platform/render/camera.h"

namespace rt {

void RegisterRender(Registry& registry) {
    RT_COMPONENT(Camera, RT_FIELD(orthographicSize), RT_FIELD(background));
}

}  // namespace rt
