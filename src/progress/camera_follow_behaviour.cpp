#include "progress/camera_follow_behaviour.h"

#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

void CameraFollowBehaviour::Follow() {
    if (target.Lost()) return;  // the followed object is gone (a player who died): the camera stays where it is
    GetTransform().SetPosition(target->transform.Position() + offset);
}

void CameraFollowBehaviour::OnCreate() {
    // After the world's step the target's body has moved and written its pose back; following there leaves no lag.
    if (auto* physics = GetRuntime().GetSystem<rt::PhysicsWorld>()) {
        physics->OnStepped(*this, [this] { Follow(); });
        followsWorldSteps = true;
    }
}

void CameraFollowBehaviour::OnPhysicsStep() {
    if (!followsWorldSteps) Follow();
}
