// The scene's camera: an orthographic view centred on its object.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"

namespace rt {

class Registry;

class Camera : public Component {
public:
    /// Half the view's height, in world units.
    float orthographicSize = 5.0f;
    /// Colour of the empty background.
    Color background{0.09f, 0.11f, 0.16f, 1.0f};
};

/// Registers the rendering components.
void RegisterRender(Registry& registry);

}  // namespace rt
