/*
 * Lists the fields of Camera and SpriteRenderer for the component registry; a field left out here
 * is not handed to it.
 */
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace rt {

void RegisterRender(Registry& registry) {
    RT_COMPONENT(Camera, RT_FIELD(orthographicSize), RT_FIELD(background));
    RT_COMPONENT(SpriteRenderer, RT_FIELD(shape), RT_FIELD(size), RT_FIELD(color), RT_FIELD(sortingOrder),
                 RT_FIELD(flipX));
}

}  // namespace rt
