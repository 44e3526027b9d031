/*
 * Decides which fixtures may touch and queues each contact that begins, reaching layers and
 * colliders through Box2D user data. Nothing is delivered here: entries wait until Take hands them
 * over.
 */
#include "platform/physics/world_callbacks.h"

#include "platform/physics/collider.h"

namespace rt {

namespace {

int LayerOf(b2Fixture* fixture) {
    const auto* link = reinterpret_cast<const PhysicsBody*>(fixture->GetBody()->GetUserData().pointer);
    return link ? link->layer : 0;
}

}  // namespace

Collider* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

bool LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    // Layers 3 and 5 test bit 5 of row 3. Only a's row is read, so the matrix must be symmetric.
    return (matrix[static_cast<size_t>(LayerOf(a))] >> LayerOf(b)) & 1u;
}

void ContactCollector::BeginContact(b2Contact* contact) {
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    PendingContact entry;
    // Weak references let a collider die before delivery without leaving a dangling pointer.
    entry.a = a->weak_from_this();
    entry.b = b->weak_from_this();
    entry.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    // Sensors produce no contact points, so their normal stays zero.
    if (!entry.trigger && contact->GetManifold()->pointCount > 0) {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        entry.normal = manifold.normal;
    }
    pending.push_back(std::move(entry));
}

std::vector<PendingContact> ContactCollector::Take() {
    std::vector<PendingContact> out;
    out.swap(pending);
    return out;
}

}  // namespace rt
