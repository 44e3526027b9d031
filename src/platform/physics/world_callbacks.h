// Internal: the Box2D callbacks of the physics world. They only read and collect; events are delivered after the
// step, because Box2D must not be changed from inside its callbacks.
#pragma once

#include "platform/physics/physics_body.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace rt {

class Component;

/// Which layers collide: bit b of row a is set when layers a and b do.
using CollisionMatrix = std::array<uint32_t, 32>;

/// Lets two shapes touch only when their objects' layers collide.
class LayerFilter : public b2ContactFilter {
public:
    explicit LayerFilter(const CollisionMatrix& matrix) : matrix(matrix) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    const CollisionMatrix& matrix;
};

/// A contact or trigger entry seen during a step, waiting for delivery.
struct PendingContact {
    std::weak_ptr<Component> a;  // the two colliders
    std::weak_ptr<Component> b;
    b2Vec2 normal{0.0f, 0.0f};  // from a's body to b's (solid contacts)
    bool trigger = false;
};

/// Collects the contacts that begin during a step.
class ContactCollector : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    /// The contacts collected since the last call, in the order Box2D reported them.
    [[nodiscard]] std::vector<PendingContact> Take();
    void Clear() { pending.clear(); }

private:
    std::vector<PendingContact> pending;
};

/// The collider a fixture belongs to.
[[nodiscard]] Collider* ColliderOf(b2Fixture* fixture);

}  // namespace rt
