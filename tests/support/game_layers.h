// The game's named physics layers in a test's registry, as the game's own registration names them, so that
// fixture scenes can say "layer": "Ground".
#pragma once

#include "catalogue/layers.h"
#include "platform/core/registry.h"

namespace rt::testing {

inline void NameGameLayers(Registry& registry) {
    for (const auto& layer : catalogue::kLayers)
        registry.Layers().Define(layer.number, layer.name);
}

}  // namespace rt::testing
