#include "world/platform_destroyer.h"

#include "catalogue/names.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

void PlatformDestoryer::OnStart() {
    plateformDestructionPoint = GetRuntime().FindByName(catalogue::kPlatformDestructionPoint);
}

void PlatformDestoryer::OnFrame() {
    const rt::GameObject* point = plateformDestructionPoint.Get();  // read once: every platform asks every frame
    if (!point) return;                                             // no destruction point in the scene: nothing goes
    if (GetTransform().Position().x < point->transform.Position().x) GetObject().Destroy();
}
