// Pans the camera left and right with the keyboard's arrow keys between two limits; the space bar logs where it
// started.
#pragma once

#include "platform/core/component.h"

class CamerController : public rt::Component {
public:
    /// Pan speed, world units per second.
    float speed = 0.0f;
    /// The camera pans left only while its world x is greater than this.
    float clampLeft = 0.0f;
    /// The camera pans right only while its world x is less than this.
    float clampRight = 0.0f;
    /// The camera's world x when the component started.
    float cameraX = 0.0f;

    void OnStart() override;
    void OnFrame() override;

private:
    /// Moves the object along its own x axis by `distance` world units.
    void Pan(float distance);
    /// Writes `cameraX` to the log as a number.
    void LogStartingX();
};
