// The game's following camera.
#pragma once

#include "progress/camera_follow_behaviour.h"

/// Keeps the camera at `offset` from `target` every physics step.
class CameraFollow : public CameraFollowBehaviour {};
