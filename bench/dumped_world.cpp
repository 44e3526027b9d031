/*
 * Rebuilds the physics part of a JSON state dump as plain Box2D bodies that can be stepped alone.
 * The constructor turns the layer rules into bit masks, then walks the objects once, working out
 * each one's world scale from its parent's and handing the active ones to AddBody. Each body
 * carries its layer number as user data, which the contact filter reads back during a step.
 */
#include "dumped_world.h"

#include "platform/core/clock.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kMinHalfExtent = 0.005f;  // as BoxCollider2D keeps a shape from vanishing

// Returns the fields of the first enabled component of this type, or null when there is none. The
// pointer refers into the dump, so it is valid only while the dump lives.
const nlohmann::json* EnabledComponent(const nlohmann::json& object, std::string_view type) {
    for (const auto& c : object.at("components")) {
        if (c.at("type") == type && c.at("enabled").get<bool>()) return &c.at("fields");
    }
    return nullptr;
}

rt::Vec2 Pair(const nlohmann::json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>()};
}

// "A/B/C" gives "A/B"; a path without a slash gives an empty string, which marks an object with no
// parent.
std::string ParentPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

b2BodyType BodyType(const std::string& name) {
    if (name == "static") return b2_staticBody;
    if (name == "kinematic") return b2_kinematicBody;
    // Any other name counts as dynamic.
    return b2_dynamicBody;
}

}  // namespace

// Replaces Box2D's default category and mask test. Bit b of row a says whether the layers meet: if
// layer 3 touches layer 5, matrix[3] has bit 5 set. Only the first body's row is read, so the
// collide rule should give the same answer both ways round.
bool DumpedWorld::LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const auto layerA = a->GetBody()->GetUserData().pointer;
    const auto layerB = b->GetBody()->GetUserData().pointer;
    return (matrix[layerA] >> layerB) & 1u;
}

DumpedWorld::DumpedWorld(const nlohmann::json& dump, rt::Vec2 gravity, const Layers& layers)
    : world(b2Vec2(gravity.x, gravity.y)) {
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            if (layers.collide(a, b)) filter.matrix[static_cast<size_t>(a)] |= 1u << b;
        }
    }
    // The world keeps only a pointer to the filter, which is why the filter is a member declared
    // before the world and so destroyed after it.
    world.SetContactFilter(&filter);
    // Objects come parents first: the product of the scales down each path is the shapes' scale.
    std::map<std::string, rt::Vec2> scales;
    for (const auto& object : dump.at("objects")) {
        const std::string path = object.at("path");
        const auto parent = scales.find(ParentPath(path));
        const rt::Vec2 own = Pair(object.at("scale"));
        const rt::Vec2 scale =
            parent == scales.end() ? own : rt::Vec2{own.x * parent->second.x, own.y * parent->second.y};
        // Stored for inactive objects too. A parent scale of (2, 1) and an own scale of (0.5, 3)
        // give (1, 3).
        scales[path] = scale;
        if (object.at("activeInHierarchy").get<bool>()) AddBody(object, scale, layers);
    }
}

void DumpedWorld::AddBody(const nlohmann::json& object, rt::Vec2 scale, const Layers& layers) {
    const nlohmann::json* rigidbody = EnabledComponent(object, "Rigidbody2D");
    const nlohmann::json* box = EnabledComponent(object, "BoxCollider2D");
    if (!rigidbody && !box) return;
    b2BodyDef def;
    // A collider without a rigidbody becomes static.
    def.type = rigidbody ? BodyType(rigidbody->at("bodyType")) : b2_staticBody;
    const rt::Vec2 position = Pair(object.at("position"));
    def.position.Set(position.x, position.y);
    def.angle = object.at("rotation").get<float>() * kDegToRad;
    // A layer may be dumped as a number or a name. Clamping to 0..31 keeps it a valid row and
    // shift for the filter.
    const auto& layer = object.at("layer");
    def.userData.pointer = static_cast<uintptr_t>(
        std::clamp(layer.is_number() ? layer.get<int>() : layers.number(layer.get<std::string>()), 0, 31));
    if (rigidbody) {
        def.gravityScale = rigidbody->at("gravityScale");
        def.fixedRotation = rigidbody->at("freezeRotation");
        if (def.type != b2_staticBody) {
            const rt::Vec2 v = Pair(rigidbody->at("velocity"));
            def.linearVelocity.Set(v.x, v.y);
        }
    }
    b2Body* body = world.CreateBody(&def);
    if (box) {
        const rt::Vec2 size = Pair(box->at("size"));
        const rt::Vec2 offset = Pair(box->at("offset"));
        b2PolygonShape shape;
        // SetAsBox takes half extents: size 2 at scale -0.5 gives 0.5. The absolute values keep a
        // mirrored object's box positive, and its offset is not flipped either.
        shape.SetAsBox(std::max(std::fabs(size.x * scale.x) * 0.5f, kMinHalfExtent),
                       std::max(std::fabs(size.y * scale.y) * 0.5f, kMinHalfExtent),
                       b2Vec2(offset.x * std::fabs(scale.x), offset.y * std::fabs(scale.y)), 0.0f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = box->at("isTrigger");
        fixture.friction = std::max(box->at("friction").get<float>(), 0.0f);
        // A non-zero density gives the shape a mass and inertia for the code below to scale.
        fixture.density = 1.0f;
        body->CreateFixture(&fixture);
    }
    // The body's mass as Rigidbody2D sets it, spread over the shape.
    const float mass = rigidbody ? rigidbody->at("mass").get<float>() : 0.0f;
    // This has to follow CreateFixture, which recomputes the mass from density. A 2 by 1 box
    // starts with mass 2; for a wanted mass of 3 the factor is 1.5, so the inertia grows by half
    // and the centre stays put. If Box2D reports no mass, the inertia is left as it is.
    if (body->GetType() == b2_dynamicBody && mass > 0.0f && std::isfinite(mass)) {
        b2MassData data;
        body->GetMassData(&data);
        const float factor = data.mass > 0.0f ? mass / data.mass : 1.0f;
        data.mass = mass;
        data.I *= factor;
        body->SetMassData(&data);
    }
}

void DumpedWorld::Step() {
    world.Step(rt::Clock::kPhysicsStep, rt::PhysicsWorld::kVelocityIterations, rt::PhysicsWorld::kPositionIterations);
}
