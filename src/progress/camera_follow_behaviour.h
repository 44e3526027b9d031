// Keeps a camera at a fixed offset from a followed object: the one implementation behind CameraFollow (the
// runs' camera) and CameraFollowTutorial (the tutorials'), at the end of this file.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

class CameraFollowBehaviour : public rt::Component {
public:
    /// The object the camera follows.
    rt::Ref<rt::GameObject> target;
    /// Added to the target's world position to give the camera's, world units.
    rt::Vec3 offset;
    /// Carried from the scene data; the camera is placed exactly, without easing.
    float smoothFactor = 0.0f;

    /// Places the camera at the target's world position plus `offset`. Runs every physics step, after the bodies
    /// have moved, so the camera never trails the target by a step.
    void Follow();

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    bool followsWorldSteps = false;  // Follow runs from the physics world's step; otherwise from OnPhysicsStep
};

/// The runs' camera: keeps it at `offset` from `target` every physics step.
class CameraFollow : public CameraFollowBehaviour {};
/// The tutorials' camera: the same behaviour under its own name.
class CameraFollowTutorial : public CameraFollowBehaviour {};
