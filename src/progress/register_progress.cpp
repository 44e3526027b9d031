#include "progress/register_progress.h"

#include "platform/core/registry.h"
#include "progress/camer_controller.h"
#include "progress/camera_follow.h"
#include "progress/camera_follow_tutorial.h"
#include "progress/register_shop_settings.h"

void RegisterProgress(rt::Registry& registry) {
    RT_COMPONENT(CameraFollow, RT_FIELD(target), RT_FIELD(offset), RT_FIELD(smoothFactor));
    RT_COMPONENT(CameraFollowTutorial, RT_FIELD(target), RT_FIELD(offset), RT_FIELD(smoothFactor));
    RT_COMPONENT(CamerController, RT_FIELD(speed), RT_FIELD(clampLeft), RT_FIELD(clampRight), RT_FIELD(cameraX));
    RegisterShopAndSettings(registry);
}
