#include "world/platform_destroyer.h"

#include "catalogue/names.h"
#include "platform/core/runtime.h"

void PlatformDestoryer::OnStart() {
    plateformDestructionPoint = GetRuntime().FindByName(catalogue::kPlatformDestructionPoint);
}

void PlatformDestoryer::OnFrame() {
    if (!plateformDestructionPoint) return;  // no destruction point in the scene: nothing goes
    if (GetTransform().Position().x < plateformDestructionPoint->transform.Position().x) GetObject().Destroy();
}
