/*
 * Keeps a Box2D world matched to the scene's objects and tells components what happened in it. The
 * attached rigidbody and colliders of one object share a single record and b2Body, made when the
 * first of them attaches and destroyed when the last detaches. A step copies poses and settings
 * written by game code into Box2D, simulates, copies the results back, and only then runs contact
 * hooks and step subscribers. The record remembers the values last exchanged, so a difference from
 * them shows which side made a change. Overlap queries read the same Box2D world.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/world_callbacks.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace rt {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

b2BodyType ToBox2D(BodyType type) {
    switch (type) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
    }
    // Reached only by a value outside the enum, for example one cast from a bad number; such a
    // body stays put.
    return b2_staticBody;
}

// Keeps a body's layer usable as a row and bit number of the collision matrix: an object on layer
// -1 is treated as being on layer 0.
int ValidLayer(int layer) {
    return layer >= 0 && layer < LayerTable::kCount ? layer : 0;
}

// Stricter than asking whether the shape is still simulated: an object already marked for
// destruction keeps its shapes until the end of the frame, but its components hear no more events.
bool TakesEvents(const GameObject& object) {
    return object.IsLive() && !object.IsDestroying() && !object.IsDestroyed() && object.ActiveInHierarchy();
}

// The collider behind a collected handle while its shape is still in the world. A hook earlier in the delivery may
// have switched its object off (the shape left); an object marked for destruction stays until the end of the frame.
std::shared_ptr<Collider> StillInWorld(const std::weak_ptr<Component>& handle) {
    auto component = handle.lock();
    if (!component || component->IsDestroyed()) return nullptr;
    // The unchecked cast holds only while the collected handles are made from colliders and
    // nothing else.
    auto collider = std::static_pointer_cast<Collider>(component);
    return collider->IsSimulated() ? collider : nullptr;
}

// Runs a hook on every active, enabled component of an object; stops as soon as the object is switched off or
// destroyed by one of them.
template <class F>
void DeliverTo(Runtime& runtime, GameObject& object, std::string_view hook, F&& call) {
    // The size is read again on each pass, so a component that a hook appends to this object is
    // visited in the same delivery. An iterator would be invalidated by such growth.
    for (size_t i = 0; i < object.Components().size(); ++i) {
        if (!TakesEvents(object)) return;
        std::shared_ptr<Component> component = object.Components()[i];  // the list may grow inside the hook
        if (!component->IsActiveAndEnabled()) continue;
        runtime.Guard(*component, hook, [&] { call(*component); });
    }
}

// Collects the shapes that overlap a circle, measured exactly on the shapes' outlines.
class CircleQuery : public b2QueryCallback {
public:
    CircleQuery(Vec2 center, float radius, LayerMask mask, bool all)
        : center(center.x, center.y), radius(radius), mask(mask), all(all) {}

    bool ReportFixture(b2Fixture* fixture) override {
        // A body's user data holds its PhysicsBody, while a fixture's holds its Collider; the two
        // must not be mixed up, since both are plain integers cast back to pointers.
        const auto* link = reinterpret_cast<const PhysicsBody*>(fixture->GetBody()->GetUserData().pointer);
        // Box2D proposes fixtures by their padded bounding boxes, so the layer and the exact
        // distance are still to be tested here. Returning true means "go on with the next
        // fixture", also after a rejected one. Trigger shapes count as hits like solid ones.
        if (!link || !mask.Contains(link->layer) || !Overlaps(*fixture)) return true;
        if (!all) {
            first = ColliderOf(fixture);
            // Returning false ends the query. The hit is the first one in the order of Box2D's
            // tree, which need not be the one nearest to the centre.
            return false;
        }
        found.push_back(ColliderOf(fixture));
        return true;
    }

    std::vector<Collider*> found;  // every shape found, when all are asked for
    Collider* first = nullptr;     // else the first

private:
    [[nodiscard]] bool Overlaps(b2Fixture& fixture) const {
        const b2Shape* shape = fixture.GetShape();
        // A polygon's radius is Box2D's contact skin, not part of the outline; a circle's is.
        const float outline = shape->GetType() == b2Shape::e_circle ? shape->m_radius : 0.0f;
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2DistanceInput input;
            input.proxyA.Set(shape, child);
            // The query circle enters as a bare point, and its radius is added in the comparison
            // below. A centre inside a polygon gives distance 0 and therefore overlaps even with
            // radius 0.
            input.proxyB.Set(&center, 1, 0.0f);
            input.transformA = fixture.GetBody()->GetTransform();
            input.transformB.SetIdentity();
            input.useRadii = false;
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            // Touching counts as overlapping. For a circle shape the distance runs to its centre:
            // with a query radius of 1, a shape radius of 0.5 and centres 1.4 apart, 1.4 <= 1.5 is
            // a hit.
            if (output.distance <= radius + outline) return true;
        }
        return false;
    }

    b2Vec2 center;
    float radius;
    LayerMask mask;
    bool all;
};

// Collects the shapes whose bounding boxes overlap a box.
class BoundsQuery : public b2QueryCallback {
public:
    explicit BoundsQuery(std::vector<Collider*>& found) : found(found) {}

    bool ReportFixture(b2Fixture* fixture) override {
        // Box2D pads the boxes in its tree, so a shape slightly outside the asked bounds can be
        // reported too; callers get candidates, not exact overlaps.
        found.push_back(ColliderOf(fixture));
        return true;
    }

    std::vector<Collider*>& found;
};

}  // namespace

struct PhysicsWorld::State {
    CollisionMatrix matrix;
    LayerFilter filter{matrix};
    ContactCollector collector;
    b2World world{b2Vec2(0.0f, -9.81f)};  // after the callbacks it points to, so that it goes first
    std::unordered_map<const GameObject*, std::unique_ptr<PhysicsBody>> byObject;
    // Each body's slot is its index here, which lets Release remove it without a search. The order
    // changes when bodies leave.
    std::vector<PhysicsBody*> bodies;  // the same bodies in a dense list for the per-step passes
    struct Subscriber {
        std::weak_ptr<Component> owner;
        std::function<void()> handler;
    };
    std::vector<Subscriber> stepped;

    State() {
        // Every bit set: at the start all layers collide with each other and with themselves.
        matrix.fill(0xffffffffu);
        world.SetContactFilter(&filter);
        world.SetContactListener(&collector);
    }

    // Finds the shapes on a layer in `mask` that overlap the circle: every one of them, or only the first.
    void Overlap(CircleQuery& query, Vec2 center, float radius) const {
        // Returns with the query still empty, so callers report no hit. A radius of 0 is allowed
        // and asks about a single point.
        if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius) || radius < 0.0f) return;
        b2AABB box;
        box.lowerBound.Set(center.x - radius, center.y - radius);
        box.upperBound.Set(center.x + radius, center.y + radius);
        world.QueryAABB(&query, box);
    }
};

PhysicsWorld::PhysicsWorld() : state(std::make_unique<State>()) {}

// Clearing the link makes a later Detach of the component return at once. The Box2D bodies and
// fixtures need no separate destruction, as they go with the b2World.
PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not reach back into it.
    for (PhysicsBody* link : state->bodies) {
        if (link->rigidbody) {
            link->rigidbody->link = nullptr;
            link->rigidbody->world = nullptr;
        }
        for (Collider* collider : link->colliders) {
            collider->fixture = nullptr;
            collider->link = nullptr;
            collider->world = nullptr;
        }
    }
}

Vec2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = state->world.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    state->world.SetGravity(b2Vec2(gravity.x, gravity.y));
    // Box2D does not integrate sleeping bodies, so one at rest would ignore the new gravity until
    // something else woke it.
    for (PhysicsBody* link : state->bodies)
        link->body->SetAwake(true);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= LayerTable::kCount || b < 0 || b >= LayerTable::kCount) return false;
    return (state->matrix[static_cast<size_t>(a)] >> b) & 1u;
}

bool PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= LayerTable::kCount || b < 0 || b >= LayerTable::kCount) return false;
    auto set = [&](int row, int column) {
        uint32_t& bits = state->matrix[static_cast<size_t>(row)];
        // The matrix is kept symmetric by writing both halves. Starting from all ones, switching
        // off the pair 2 and 5 clears bit 5 in row 2 (0xffffffdf) and bit 2 in row 5 (0xfffffffb).
        bits = collide ? bits | (1u << column) : bits & ~(1u << column);
    };
    set(a, b);
    set(b, a);
    // Box2D keeps the filter's earlier answer for pairs already in contact, so bodies on either
    // layer must be filtered again for the change to reach them.
    for (PhysicsBody* link : state->bodies) {
        if (link->layer == a || link->layer == b) Refilter(*link);
    }
    return true;
}

Collider* PhysicsWorld::OverlapCircle(Vec2 center, float radius, LayerMask mask) const {
    CircleQuery query(center, radius, mask, false);
    state->Overlap(query, center, radius);
    return query.first;
}

std::vector<Collider*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, LayerMask mask) const {
    CircleQuery query(center, radius, mask, true);
    state->Overlap(query, center, radius);
    // The move is spelled out because a member of a local object is not moved implicitly on
    // return.
    return std::move(query.found);
}

std::vector<Collider*> PhysicsWorld::BoundsOverlapping(Vec2 lower, Vec2 upper) const {
    std::vector<Collider*> found;
    found.reserve(64);
    BoundsOverlapping(lower, upper, found);
    return found;
}

// Empties the caller's vector first but keeps its capacity, so a vector reused from call to call
// soon stops allocating.
void PhysicsWorld::BoundsOverlapping(Vec2 lower, Vec2 upper, std::vector<Collider*>& found) const {
    found.clear();
    // Written as negated comparisons so that a NaN bound is refused along with a reversed box.
    // Equal bounds pass and ask about a line or a point.
    if (!(lower.x <= upper.x) || !(lower.y <= upper.y)) return;
    BoundsQuery query(found);
    b2AABB box;
    box.lowerBound.Set(lower.x, lower.y);
    box.upperBound.Set(upper.x, upper.y);
    state->world.QueryAABB(&query, box);
}

size_t PhysicsWorld::BodyCount() const {
    return state->bodies.size();
}

// ---- bodies joining and leaving ----

PhysicsBody& PhysicsWorld::Acquire(GameObject& object) {
    // Whichever component of an object attaches first creates the record; later ones find it here.
    // The record is held by unique_ptr, so references and the pointer in the body's user data
    // survive rehashing of the map.
    if (auto it = state->byObject.find(&object); it != state->byObject.end()) return *it->second;
    auto link = std::make_unique<PhysicsBody>();
    const Vec3 position = object.transform.Position();
    const float rotation = object.transform.Rotation();
    link->object = &object;
    link->layer = ValidLayer(object.layer);
    // Recording the starting pose as already exchanged keeps the next PushTransforms from taking
    // it for a move by game code.
    link->syncedPosition = position.XY();
    link->syncedRotation = rotation;
    link->syncedAngle = rotation * kDegToRad;
    b2BodyDef def;
    // Without a rigidbody the body stays static; attaching one changes the type through
    // ApplySettings.
    def.type = b2_staticBody;
    def.position.Set(position.x, position.y);
    def.angle = link->syncedAngle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(link.get());
    link->body = state->world.CreateBody(&def);
    link->slot = state->bodies.size();
    state->bodies.push_back(link.get());
    PhysicsBody& result = *link;
    state->byObject.emplace(&object, std::move(link));
    return result;
}

// The last body fills the gap: releasing B from [A, B, C, D] moves D to slot 1 and leaves [A, D,
// C]. If the released body is itself the last, the assignments change nothing. The reference is
// dead afterwards, so callers must have cleared the components' pointers to it and must not touch
// it again.
void PhysicsWorld::Release(PhysicsBody& link) {
    state->world.DestroyBody(link.body);
    auto& bodies = state->bodies;
    bodies[link.slot] = bodies.back();
    bodies[link.slot]->slot = link.slot;
    bodies.pop_back();
    state->byObject.erase(link.object);  // destroys the link
}

void PhysicsWorld::ApplySettings(PhysicsBody& link) {
    b2Body& body = *link.body;
    const Rigidbody2D* rigidbody = link.rigidbody;
    const BodyType type = rigidbody ? rigidbody->bodyType : BodyType::Static;
    if (body.GetType() != ToBox2D(type)) body.SetType(ToBox2D(type));
    link.appliedType = type;
    if (rigidbody) {
        body.SetGravityScale(rigidbody->gravityScale);
        body.SetFixedRotation(rigidbody->freezeRotation);
        link.appliedGravityScale = rigidbody->gravityScale;
        link.appliedFreezeRotation = rigidbody->freezeRotation;
    }
    // Has to follow SetType and SetFixedRotation, because both make Box2D recompute the mass from
    // the shapes and would overwrite the mass asked for.
    UpdateMass(link);
    if (type != BodyType::Static) body.SetAwake(true);
}

// Must run after each change to the shapes, since creating or destroying a fixture resets the
// body's mass to that of its shapes. Trigger shapes have density 1 as well and so count towards
// the distribution.
void PhysicsWorld::UpdateMass(PhysicsBody& link) {
    b2Body& body = *link.body;
    link.appliedMass = link.rigidbody ? link.rigidbody->mass : 0.0f;
    if (body.GetType() != b2_dynamicBody) return;
    body.ResetMassData();  // density 1 over the shapes (mass 1 without shapes)
    // A mass of 0 or less keeps the shapes' own: Box2D needs a positive mass for a dynamic body.
    if (!(link.appliedMass > 0.0f) || !std::isfinite(link.appliedMass)) return;
    b2MassData data;
    body.GetMassData(&data);
    // The inertia is scaled with the mass so that the body turns as if its shapes were evenly
    // lighter or heavier. A 2 by 3 box weighs 6 at density 1; asking for mass 3 gives a factor of
    // 0.5 and halves the inertia.
    const float factor = data.mass > 0.0f ? link.appliedMass / data.mass : 1.0f;
    data.mass = link.appliedMass;
    data.I *= factor;
    body.SetMassData(&data);
}

void PhysicsWorld::Refilter(PhysicsBody& link) {
    link.layer = ValidLayer(link.object->layer);
    for (Collider* collider : link.colliders)
        collider->fixture->Refilter();
}

void PhysicsWorld::Attach(Rigidbody2D& rigidbody) {
    // An existing link means the rigidbody is already attached, so a repeated call does nothing.
    if (rigidbody.link) return;
    PhysicsBody& link = Acquire(rigidbody.GetObject());
    // The refused rigidbody keeps a null link, so its own Detach later leaves the first one's body
    // alone.
    if (link.rigidbody) {
        rigidbody.Logger().Error(link.object->Path() + ": Rigidbody2D: a second rigidbody on one object is ignored");
        return;
    }
    link.rigidbody = &rigidbody;
    rigidbody.link = &link;
    rigidbody.world = this;
    ApplySettings(link);
    if (link.appliedType != BodyType::Static)
        link.body->SetLinearVelocity(b2Vec2(rigidbody.velocity.x, rigidbody.velocity.y));
    // Reads back what Box2D accepted: a static body takes no velocity, so the field becomes zero
    // there. Storing the same value in both places keeps the next step from seeing a change.
    const b2Vec2 v = link.body->GetLinearVelocity();
    rigidbody.velocity = link.appliedVelocity = {v.x, v.y};
}

void PhysicsWorld::Detach(Rigidbody2D& rigidbody) {
    if (!rigidbody.link) return;
    PhysicsBody& link = *rigidbody.link;
    // Must be read before ApplySettings, since turning the body static zeroes its velocity.
    const b2Vec2 v = link.body->GetLinearVelocity();
    rigidbody.velocity = {v.x, v.y};  // kept for when the body comes back
    link.rigidbody = nullptr;
    rigidbody.link = nullptr;
    rigidbody.world = nullptr;
    if (link.colliders.empty()) {
        Release(link);
    } else {
        ApplySettings(link);  // the shapes stay, as a static body
    }
}

void PhysicsWorld::Attach(Collider& collider) {
    if (collider.link) return;
    GameObject& object = collider.GetObject();
    PhysicsBody& link = Acquire(object);
    const Vec3 scale = object.transform.LossyScale();
    // Size, offset, trigger flag, friction and the object's scale are read here only; the step
    // does not compare them, so later changes show once the collider is detached and attached
    // again. CreateFixture clones the shape, which is why the local one may be freed on return.
    const std::unique_ptr<b2Shape> shape = collider.MakeShape({std::fabs(scale.x), std::fabs(scale.y)});
    b2FixtureDef def;
    def.shape = shape.get();
    def.isSensor = collider.isTrigger;
    // Negative, infinite and NaN friction all become 0.
    def.friction = std::isfinite(collider.friction) ? std::max(collider.friction, 0.0f) : 0.0f;
    def.density = 1.0f;
    // The fixture holds a bare address, so the collider must be detached before it is destroyed.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    collider.fixture = link.body->CreateFixture(&def);
    collider.link = &link;
    collider.world = this;
    link.colliders.push_back(&collider);
    UpdateMass(link);
}

void PhysicsWorld::Detach(Collider& collider) {
    if (!collider.link) return;
    PhysicsBody& link = *collider.link;
    link.body->DestroyFixture(collider.fixture);
    std::erase(link.colliders, &collider);
    collider.fixture = nullptr;
    collider.link = nullptr;
    collider.world = nullptr;
    // A body without shapes lives on while its rigidbody is attached, so it keeps moving.
    if (!link.rigidbody && link.colliders.empty()) {
        Release(link);
    } else {
        UpdateMass(link);
    }
}

// ---- the step ----

void PhysicsWorld::PhysicsStep(Runtime& runtime) {
    // The order matters. Pushing first lets the simulation see game code's changes, and pulling
    // before the events lets hooks read the poses after the step. Hooks run once Step has returned
    // because Box2D forbids adding or removing bodies and fixtures during it, and a hook may well
    // switch objects on or off.
    PushTransforms();
    state->world.Step(Clock::kPhysicsStep, kVelocityIterations, kPositionIterations);
    PullTransforms();
    DeliverEvents(runtime);
    NotifyStepped(runtime);
}

void PhysicsWorld::OnStepped(Component& subscriber, std::function<void()> handler) {
    // Only a weak handle is kept, so subscribing does not prolong the component's life. The
    // component must already be owned by a shared_ptr; otherwise the handle is empty and the entry
    // is dropped at the next step.
    state->stepped.push_back({subscriber.weak_from_this(), std::move(handler)});
}

void PhysicsWorld::NotifyStepped(Runtime& runtime) {
    auto& stepped = state->stepped;
    std::erase_if(stepped, [](const State::Subscriber& s) {
        const auto owner = s.owner.lock();
        return !owner || owner->IsDestroyed();
    });
    const size_t count = stepped.size();  // subscribers added by a handler start with the next step
    for (size_t i = 0; i < count; ++i) {
        const auto owner = stepped[i].owner.lock();
        // A subscriber that is merely switched off stays in the list and is called again once it
        // is enabled.
        if (!owner || !owner->IsActiveAndEnabled()) continue;
        const std::function<void()> handler = stepped[i].handler;  // the list may grow inside the handler
        runtime.Guard(*owner, "OnStepped", handler);
    }
}

void PhysicsWorld::SceneSwitched(Runtime&) {
    // The old scene's bodies left with its objects (each got OnDisable); its unseen events go with them.
    state->collector.Clear();
}

void PhysicsWorld::PushTransforms() {
    for (PhysicsBody* link : state->bodies) {
        GameObject& object = *link->object;
        b2Body& body = *link->body;
        // Game code moved the object since the last step: the body jumps there, keeping its velocity.
        const Vec3 position = object.transform.Position();
        const float rotation = object.transform.Rotation();
        // Exact comparison is intended: the synced values are copies of what the transform last
        // returned, so any difference counts as a move.
        if (position.x != link->syncedPosition.x || position.y != link->syncedPosition.y ||
            rotation != link->syncedRotation) {
            const bool turned = rotation != link->syncedRotation;
            // When only the position changed, the body's own angle is reused, because a trip
            // through degrees and back could alter it slightly.
            const float angle = turned ? rotation * kDegToRad : link->syncedAngle;
            body.SetTransform(b2Vec2(position.x, position.y), angle);
            // Box2D's SetTransform does not wake a body, so a sleeping one would hang in the air
            // at its new place.
            if (body.GetType() != b2_staticBody) body.SetAwake(true);
            link->syncedPosition = position.XY();
            link->syncedRotation = rotation;
            link->syncedAngle = angle;
        }
        if (object.layer != link->layer) Refilter(*link);
        Rigidbody2D* rigidbody = link->rigidbody;
        if (!rigidbody) continue;
        // Game code may write the rigidbody's fields directly.
        if (rigidbody->bodyType != link->appliedType || rigidbody->gravityScale != link->appliedGravityScale ||
            rigidbody->freezeRotation != link->appliedFreezeRotation || rigidbody->mass != link->appliedMass)
            ApplySettings(*link);
        // The comparison is with the velocity last exchanged, so only a write by game code
        // overrides what the simulation computed.
        if (rigidbody->velocity != link->appliedVelocity) {
            body.SetLinearVelocity(b2Vec2(rigidbody->velocity.x, rigidbody->velocity.y));
            // Setting a velocity of zero does not wake a body in Box2D, hence the explicit call.
            if (body.GetType() != b2_staticBody) body.SetAwake(true);
            const b2Vec2 v = body.GetLinearVelocity();
            rigidbody->velocity = link->appliedVelocity = {v.x, v.y};
        }
    }
}

void PhysicsWorld::PullTransforms() {
    for (PhysicsBody* link : state->bodies) {
        Rigidbody2D* rigidbody = link->rigidbody;
        if (!rigidbody || link->appliedType == BodyType::Static) continue;
        const b2Body& body = *link->body;
        const b2Vec2 v = body.GetLinearVelocity();
        rigidbody->velocity = link->appliedVelocity = {v.x, v.y};
        const b2Vec2 p = body.GetPosition();
        const float angle = body.GetAngle();
        const bool turned = angle != link->syncedAngle;
        // A body that did not move, such as a sleeping one, leaves its transform unwritten.
        if (p.x == link->syncedPosition.x && p.y == link->syncedPosition.y && !turned) continue;
        Transform& transform = link->object->transform;
        if (!link->object->Parent()) {
            // A root's world pose is its local pose: no parent chain to map through.
            transform.localPosition.x = p.x;
            transform.localPosition.y = p.y;
            if (turned) transform.localRotation = angle * kRadToDeg;
            link->syncedPosition = {p.x, p.y};
            link->syncedRotation = transform.localRotation;
        } else {
            transform.SetPosition(Vec2{p.x, p.y});
            if (turned) transform.SetRotation(angle * kRadToDeg);
            // Mapping through the parents can round, so the pose is read back instead of storing
            // the body's own. Otherwise the next push could take the rounding for a move and make
            // the body jump.
            link->syncedPosition = transform.Position().XY();
            link->syncedRotation = transform.Rotation();
        }
        link->syncedAngle = angle;
    }
}

void PhysicsWorld::DeliverEvents(Runtime& runtime) {
    for (const PendingContact& entry : state->collector.Take()) {
        // Receivers are checked again before each hook: one switched off or destroyed meanwhile hears nothing.
        const auto a = StillInWorld(entry.a);
        const auto b = StillInWorld(entry.b);
        if (!a || !b) continue;
        GameObject& objectA = a->GetObject();
        GameObject& objectB = b->GetObject();
        if (entry.trigger) {
            DeliverTo(runtime, objectA, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(*b); });
            DeliverTo(runtime, objectB, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(*a); });
        } else {
            const Contact forA{&objectB, b.get(), entry.normal.x, entry.normal.y};
            // Each side gets the other's object and collider, and the normal is flipped for the
            // second: (0, 1) for A becomes (0, -1) for B.
            const Contact forB{&objectA, a.get(), -entry.normal.x, -entry.normal.y};
            DeliverTo(runtime, objectA, "OnContactBegin", [&](Component& c) { c.OnContactBegin(forA); });
            DeliverTo(runtime, objectB, "OnContactBegin", [&](Component& c) { c.OnContactBegin(forB); });
        }
    }
}

}  // namespace rt
