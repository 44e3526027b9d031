// The networked body's health. Any copy that is hit forwards the damage to every copy ("RPC_TakeDamge"); only the
// owner's copy counts it. At 0 the owner's copy announces the death ("RPC_PlayerKilled") and hands the body to its
// PlayerManager; every other member counts the death as its kill and adds one to the dead member's room score.
// A body dies once: damage that reaches it after its health is gone changes nothing. A hit another member forwards
// counts only as far as the duel's ledger explains it (see duel_ledger.h).
#pragma once

#include "catalogue/damage.h"
#include "hero/gradient_health_bar.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <cstdint>

namespace rt {
class NetworkView;
struct RpcCall;
}  // namespace rt

class PlayerManager;

class PlayerHealthMulti final : public rt::Component, public catalogue::IDamagable {
public:
    /// The most recently created body health on this peer; never cleared.
    static inline rt::Keep<PlayerHealthMulti> playerHealthMulti;
    /// This peer's kill count: deaths of bodies it does not own, since the run's first body start.
    static inline int32_t scoreIntPlayer1 = 0;
    /// 0 until the run's first body start, 1 afterwards.
    static inline int32_t verfiyerrr = 0;

    /// Health points; counted on the owner's copy only.
    float currentHealth = kFullHealth;
    /// Shows scoreIntPlayer1.
    rt::Ref<rt::Text> player1Text;
    /// The match's health bar, found by the tag "Healthbar".
    rt::Ref<HealthBarPlayer> healthBar;
    /// The manager that created this body (by the body's first instantiation datum).
    rt::Ref<PlayerManager> playerManager;

    /// Health of a new body, health points.
    static constexpr float kFullHealth = 100.0f;

    /// Forwards `damage` to every copy of the body; the copy that was hit changes nothing itself.
    void TakeDamge(int32_t damage) override;
    /// On the owner's copy: loses `damage`; at 0 or less announces the death and hands the body over, once.
    void RPC_TakeDamge(int32_t damage);
    /// On copies the receiving peer does not own: one kill, and one more on the owner's room score.
    void RPC_PlayerKilled();
    /// Hands the body to its PlayerManager.
    void Die();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void LogActorOne();
    /// Answers "RPC_TakeDamge": checks a hit another member forwards against the duel's ledger first.
    void OnTakeDamageCall(const rt::RpcCall& call);
    rt::Ref<rt::NetworkView> view;
    bool refusedHitLogged = false;  // a refused hit is said once per body
};
