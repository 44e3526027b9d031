// The tutorial scenes' following camera: the same behaviour under its own name.
#pragma once

#include "progress/camera_follow_behaviour.h"

/// Keeps the camera at `offset` from `target` every physics step.
class CameraFollowTutorial : public CameraFollowBehaviour {};
