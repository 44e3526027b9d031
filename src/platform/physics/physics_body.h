// Internal: what the physics world knows of one object's body. Not part of the module's public headers.
#pragma once

#include "platform/base/math.h"
#include "platform/physics/body_type.h"

#include <box2d/box2d.h>

#include <cstddef>
#include <vector>

namespace rt {

class GameObject;
class Rigidbody2D;
class Collider;

struct PhysicsBody {
    GameObject* object = nullptr;
    b2Body* body = nullptr;            // owned by the b2World
    Rigidbody2D* rigidbody = nullptr;  // the enabled rigidbody; none makes the body static
    std::vector<Collider*> colliders;  // the enabled shapes
    size_t slot = 0;                   // index in the world's list of bodies
    int layer = 0;                     // the layer the shapes were filtered with
    Vec2 syncedPosition;               // the pose last exchanged between body and transform (world, degrees)
    float syncedRotation = 0.0f;
    float syncedAngle = 0.0f;  // the body's angle at that pose, radians
    // The rigidbody's settings as last applied to the body, so that changes to its fields are noticed.
    BodyType appliedType = BodyType::Static;
    float appliedGravityScale = 1.0f;
    float appliedMass = 0.0f;
    bool appliedFreezeRotation = true;
    Vec2 appliedVelocity;
};

}  // namespace rt
