// A bare Box2D world holding the bodies of a state dump: every active object's Rigidbody2D and BoxCollider2D, at
// its dumped position, rotation, size, velocity and settings, with the runtime's layer filter. The baseline a
// frame of the game is held against: what stepping exactly those bodies costs without the runtime around them.
#pragma once

#include "platform/base/math.h"

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

class DumpedWorld {
public:
    /// Which physics layers (0..31) touch each other, and a layer's number from its dumped name.
    struct Layers {
        std::function<bool(int, int)> collide;
        std::function<int(std::string_view)> number;
    };

    DumpedWorld(const nlohmann::json& dump, rt::Vec2 gravity, const Layers& layers);
    DumpedWorld(const DumpedWorld&) = delete;
    DumpedWorld& operator=(const DumpedWorld&) = delete;

    /// One step of the runtime's length and solver iterations.
    void Step();
    /// Bodies built from the dump.
    [[nodiscard]] int BodyCount() const { return world.GetBodyCount(); }

private:
    // The runtime's rule: two shapes meet when their layers are set to collide.
    class LayerFilter : public b2ContactFilter {
    public:
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
        std::array<uint32_t, 32> matrix{};
    };

    void AddBody(const nlohmann::json& object, rt::Vec2 scale, const Layers& layers);

    LayerFilter filter;
    b2World world;
};
