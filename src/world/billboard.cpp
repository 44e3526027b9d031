/*
 * Holds its object at zero rotation on each frame that finds a camera.
 */
#include "world/billboard.h"

#include "platform/core/runtime.h"

void BillBord::OnFrame() {
    if (!cam) cam = rt::Camera::Main(GetRuntime());
    if (!cam) return;
    GetTransform().SetRotation(0.0f);
}
