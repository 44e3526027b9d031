// The physics world of the running scenes: one Box2D world holding the bodies of the active scene and of the
// objects that survive scene loads.
//
// A body joins when its Rigidbody2D or Collider is enabled on an active object, and leaves when the object is
// switched off or destroyed (OnDisable), so a scene's bodies leave with the scene and survivors keep theirs,
// velocity included. Each physics step: transforms that game code moved teleport their bodies, the world advances
// by Clock::kPhysicsStep, the bodies' poses are written back to their objects, then contact and trigger events are
// delivered to the components of both objects of each pair, and last the step's subscribers run (OnStepped).
#pragma once

#include "platform/base/math.h"
#include "platform/core/layers.h"
#include "platform/core/system.h"

#include <functional>
#include <memory>
#include <vector>

class b2World;

namespace rt {

class Collider;
class Component;
class GameObject;
class Rigidbody2D;
struct PhysicsBody;

class PhysicsWorld : public System {
public:
    /// Box2D solver iterations per step.
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// World gravity, metres per second squared; (0, -9.81) by default.
    [[nodiscard]] Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);

    /// True when shapes on layers `a` and `b` (0..31) touch and trigger each other; every pair does by default.
    [[nodiscard]] bool LayersCollide(int a, int b) const;
    /// Switches contacts between two layers on or off; false (and nothing changes) for a layer outside 0..31.
    bool SetLayersCollide(int a, int b, bool collide);

    /// A shape on a layer in `mask` that overlaps the circle (centre and radius in world units), or nullptr.
    /// Triggers count. Exact: a box whose nearest point is within `radius` of the centre is found.
    [[nodiscard]] Collider* OverlapCircle(Vec2 center, float radius, LayerMask mask = LayerMask::All()) const;
    /// Every shape on a layer in `mask` that overlaps the circle.
    [[nodiscard]] std::vector<Collider*> OverlapCircleAll(Vec2 center, float radius,
                                                          LayerMask mask = LayerMask::All()) const;

    /// Every shape whose bounding box overlaps the box from `lower` to `upper` (world units), whatever its layer:
    /// candidates for a finer test. Box2D's boxes are a little larger than the shapes, and hold the poses of the
    /// last step (or of the last teleport), not moves game code made since.
    [[nodiscard]] std::vector<Collider*> BoundsOverlapping(Vec2 lower, Vec2 upper) const;
    /// The same into `found` (emptied first): a caller that asks every frame keeps one list.
    void BoundsOverlapping(Vec2 lower, Vec2 upper, std::vector<Collider*>& found) const;

    /// Calls `handler` after each step, once poses are written back and events delivered, while `subscriber` lives
    /// and is active and enabled: the place for code that must see where the bodies ended up (a following camera).
    void OnStepped(Component& subscriber, std::function<void()> handler);

    /// Number of bodies in the world.
    [[nodiscard]] size_t BodyCount() const;

    /// Frame loop: one step of Clock::kPhysicsStep, then the step's contact and trigger events.
    void PhysicsStep(Runtime& runtime) override;
    /// Frame loop: drops what the previous scene may have left behind.
    void SceneSwitched(Runtime& runtime) override;

    /// Rigidbody2D and Collider join and leave through these from their OnEnable and OnDisable.
    void Attach(Rigidbody2D& rigidbody);
    void Detach(Rigidbody2D& rigidbody);
    void Attach(Collider& collider);
    void Detach(Collider& collider);

private:
    struct State;
    PhysicsBody& Acquire(GameObject& object);
    void Release(PhysicsBody& link);
    void ApplySettings(PhysicsBody& link);
    void UpdateMass(PhysicsBody& link);
    void Refilter(PhysicsBody& link);
    void PushTransforms();
    void PullTransforms();
    void DeliverEvents(Runtime& runtime);
    void NotifyStepped(Runtime& runtime);

    std::unique_ptr<State> state;  // keeps Box2D out of this header
};

}  // namespace rt
