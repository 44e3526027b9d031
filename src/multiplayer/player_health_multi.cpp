#include "multiplayer/player_health_multi.h"

#include "catalogue/tags.h"
#include "multiplayer/duel_ledger.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/rooms.h"
#include "platform/base/log.h"
#include "platform/base/number_text.h"
#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "platform/net/rpc_args.h"

#include <string>
#include <tuple>

namespace {

constexpr const char* kTakeDamageCall = "RPC_TakeDamge";
constexpr const char* kPlayerKilledCall = "RPC_PlayerKilled";

}  // namespace

void PlayerHealthMulti::OnCreate() {
    view = GetComponent<rt::NetworkView>();
    playerHealthMulti = this;
    if (rt::GameObject* bar = GetRuntime().FindByTag(catalogue::kHealthbarTag))
        healthBar = bar->GetComponent<HealthBarPlayer>();
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (const auto& data = view->InstantiationData(); !data.empty()) {
        if (rt::NetworkView* manager = client.FindView(rt::net::AsInt(data.front())))
            playerManager = manager->GetComponent<PlayerManager>();
    }
    if (player1Text) player1Text->text = std::to_string(scoreIntPlayer1);
    view->OnRpc(kTakeDamageCall, [this](const rt::RpcCall& call) { OnTakeDamageCall(call); });
    view->OnRpc(kPlayerKilledCall, [this](const rt::RpcCall& call) {
        // A death is the body owner's to announce (0: offline, the only copy).
        if (call.sender != 0 && call.sender != view->Owner()) {
            Logger().Error(GetObject().Path() + ": PlayerHealthMulti: a death announced by actor " +
                           std::to_string(call.sender) + ", not the body's owner, ignored");
            return;
        }
        if (multiplayer::DuelLedger* ledger = multiplayer::Ledger(GetRuntime())) ledger->DeathAnnounced(view->Owner());
        RPC_PlayerKilled();
    });
}

void PlayerHealthMulti::OnStart() {
    currentHealth = kFullHealth;
    // The bar shows the health of this peer's own body: another member's body starting leaves it as it is.
    if (healthBar && view->IsMine()) healthBar->SetMaxHealthh(kFullHealth);
    if (verfiyerrr == 0) {
        multiplayer::Rooms(GetRuntime()).SetScore(0);
        scoreIntPlayer1 = 0;
        Logger().Info("ok save");
        LogActorOne();
        verfiyerrr = 1;
    } else {
        Logger().Info("ok load");
        LogActorOne();
    }
    Logger().Info(rt::NumberText(currentHealth));
}

void PlayerHealthMulti::LogActorOne() {
    const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (const rt::RoomMember* first = client.Member(1))
        Logger().Info(first->nickname + " " + std::to_string(multiplayer::CheckedScore(GetRuntime(), 1)));
}

void PlayerHealthMulti::OnFrame() {
    if (view->IsMine() && player1Text) player1Text->text = std::to_string(scoreIntPlayer1);
}

void PlayerHealthMulti::TakeDamge(int32_t damage) {
    view->Rpc(kTakeDamageCall, {damage});
}

void PlayerHealthMulti::RPC_TakeDamge(int32_t damage) {
    if (!view->IsMine()) return;
    if (damage < 1) return;             // no hit heals, and a hit of nothing is none
    if (currentHealth <= 0.0f) return;  // already dead: one death, one kill message, one respawn
    // From 100, three hits of 40 leave 60, 20 and -20: the third announces the death, and a fourth
    // stops at the check above.
    currentHealth -= static_cast<float>(damage);
    if (healthBar) healthBar->SetHealthh(currentHealth);
    if (currentHealth <= 0.0f) {
        // Sent before Die, so the announcement does not depend on what the manager does with the
        // body.
        view->Rpc(kPlayerKilledCall, {}, true);
        Die();
    }
}

void PlayerHealthMulti::OnTakeDamageCall(const rt::RpcCall& call) {
    const auto args = rt::net::TypedArgs<int32_t>(call.args);
    if (!args) {
        Logger().Error(GetObject().Path() + ": PlayerHealthMulti: a hit from actor " + std::to_string(call.sender) +
                       " without one whole number, ignored");
        return;
    }
    const int32_t damage = std::get<0>(*args);
    // A hit this game saw itself is its own physics' word. One another member forwards is taken only as a damage a
    // real source makes, and a shot's no more often than the shots fired at this body explain.
    const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    const bool forwarded = call.sender != 0 && call.sender != client.LocalActor();
    if (forwarded && view->IsMine() && damage >= 1 && currentHealth > 0.0f) {
        if (multiplayer::DuelLedger* ledger = multiplayer::Ledger(GetRuntime()); ledger && !ledger->TakeHit(damage)) {
            if (!refusedHitLogged)
                Logger().Error(GetObject().Path() + ": PlayerHealthMulti: a hit of " + std::to_string(damage) +
                               " from actor " + std::to_string(call.sender) +
                               " that no shot or hazard explains, ignored");
            refusedHitLogged = true;
            return;
        }
    }
    RPC_TakeDamge(damage);
}

void PlayerHealthMulti::RPC_PlayerKilled() {
    if (view->IsMine()) return;
    ++scoreIntPlayer1;
    // The point goes to the body's owner, the one who died, so the room score counts deaths while
    // scoreIntPlayer1 counts kills.
    multiplayer::Rooms(GetRuntime()).AddScore(view->Owner(), 1);
    if (player1Text) {
        try {
            // stoi throws both for text without a leading number and for a value outside int; the
            // handler takes either.
            if (std::stoi(player1Text->text) > 0) Logger().Info("works Text");
        } catch (const std::exception&) {
            // a caption that is not a number shows no kill count yet
        }
    }
}

void PlayerHealthMulti::Die() {
    playerManager->Die();
}
