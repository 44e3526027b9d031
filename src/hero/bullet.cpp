#include "hero/bullet.h"

#include "catalogue/scenes.h"
#include "platform/core/runtime.h"

void Bullet::OnStart() {
    const std::string& scene = Scenes().Active().Name();
    if (scene == catalogue::kMainGameMediumName) {
        RememberEnemy();
        rand = DrawFlight();
    } else if (scene == catalogue::kMainGameName || scene == catalogue::kMainGameHardName ||
               scene == catalogue::kTutorial1Name || scene == catalogue::kTutorial2Name) {
        RememberEnemy();
        FlyStraight();
    } else if (scene == catalogue::kMultiplayerName) {
        FlyStraight();
    }
}

void Bullet::Fly() {
    const std::string& scene = Scenes().Active().Name();
    if (scene == catalogue::kTutorial1Name || scene == catalogue::kTutorial2Name || scene == catalogue::kMainGameName) {
        HomingStep();
    } else if (scene == catalogue::kMainGameMediumName) {
        if (rand == 1) HomingStep();
        if (rand == 2) FlyStraight();
    }
}
