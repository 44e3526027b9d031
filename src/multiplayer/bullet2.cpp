/*
 * Gives the match's shot its velocity once, at the start, and ends it on contact with scenery or
 * with the first damageable component it finds.
 */
#include "multiplayer/bullet2.h"

#include "catalogue/damage.h"
#include "catalogue/scenes.h"
#include "platform/base/log.h"
#include "platform/core/component_as.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "world/iam_an_object.h"

void Bullet2::OnStart() {
    if (Scenes().Active().Name() != catalogue::kMultiplayerName) return;
    const rt::Vec2 right = GetTransform().Right();
    rb->SetVelocity({right.x * kSpeed, right.y * kSpeed});
}

void Bullet2::OnTriggerEnter(rt::Collider& other) {
    // A shot that has already stopped hits nothing more, even when it touched two things in one step.
    if (GetObject().IsDestroying()) return;
    rt::GameObject& entering = other.GetObject();
    Logger().Info(entering.name);
    // No return here, so an object that is both scenery and damageable still takes the damage
    // below.
    if (entering.GetComponent<IamAnObject>()) GetObject().Destroy();
    for (const auto& component : entering.Components()) {
        if (component->IsDestroyed()) continue;
        if (auto* damageable = rt::ComponentAs<catalogue::IDamagable>(component.get())) {
            damageable->TakeDamge(damage);
            GetObject().Destroy();
            // One contact deals its damage once, even if the object has several damageable
            // components.
            return;
        }
    }
}
