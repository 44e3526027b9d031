/*
 * Deals knife damage by asking the physics for the shapes around the attack point and looking up
 * each enemy class on their objects.
 */
#include "hero/knife_attack.h"

#include "catalogue/damage.h"
#include "hero/enemy_entry.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics2d.h"

#include <array>

namespace {

// The enemy classes the knife hurts, in the order it asks them.
constexpr std::array kKnifeOrder{catalogue::EnemySet::Easy, catalogue::EnemySet::Hard, catalogue::EnemySet::Medium};

}  // namespace

void KnifeAttack::OnFrame() {
    const rt::Vec3 centre = attackPoint->transform.Position();
    // Shapes are hit one by one, so an enemy object with two colliders in reach loses 60 in one
    // frame.
    for (rt::Collider* shape :
         rt::Physics2D::OverlapCircleAll(GetRuntime(), {centre.x, centre.y}, attackrang, enmeylayer)) {
        rt::GameObject& object = shape->GetObject();
        for (catalogue::EnemySet set : kKnifeOrder) {
            if (auto* entry = FindEnemyEntry(object, set)) entry->TakeDamage(damage);
        }
        Logger().Info(object.name);
    }
}
