#include "multiplayer/single_shot_gun.h"

#include "multiplayer/duel_ledger.h"
#include "platform/base/log.h"
#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "sound/sound_managers.h"
#include "sound/sound_names.h"

#include <cmath>
#include <numbers>
#include <string>

void SingleShotGun::OnCreate() {
    singleShotGun = this;
    for (const rt::GameObject* object = &GetObject(); object && !view; object = object->Parent())
        view = object->GetComponent<rt::NetworkView>();
    if (view) view->OnRpc(kInstantiationCall, [this](const rt::RpcCall& call) { OnInstantiationCall(call); });
}

void SingleShotGun::OnInstantiationCall(const rt::RpcCall& call) {
    // A gun fires only as its owner's call, one shot a call: not as a call made every frame (whose latest value
    // alone travels), not from another member. Each shot fired at this member's body is what its hits are paid by.
    const bool fromOwner = call.sender == 0 || call.sender == view->Owner();  // 0: offline, the only copy
    if (call.everyFrame || !fromOwner) {
        if (!refusedCallLogged)
            Logger().Error(GetObject().Path() + ": SingleShotGun: a shot from actor " + std::to_string(call.sender) +
                           (call.everyFrame ? " as a call made every frame" : ", not the gun's owner") + ", ignored");
        refusedCallLogged = true;
        return;
    }
    if (!view->IsMine()) {
        if (multiplayer::DuelLedger* ledger = multiplayer::Ledger(GetRuntime())) ledger->ShotFired();
    }
    Instantiation();
}

void SingleShotGun::Use() {
    Shoot();
}

void SingleShotGun::Shoot() {
    // With the body's next states (a rifle fires in every frame: no reliable call and acknowledgement a shot); should
    // it leave as a plain call, buffered for a member who joins during the match, for as long as a shot lives.
    if (view->IsMine()) view->RpcWithState(kInstantiationCall, kShotKeepSeconds);
    if (auto* audio = GetRuntime().FindFirstActive<AudioMangerMulti>()) audio->Play(std::string(sounds::kPistolShot));
    Logger().Info("Shoot");
}

void SingleShotGun::Instantiation() {
    Logger().Info(bulletTemplate.name);
    const rt::Transform& point = shootingPoint->transform;
    // The point's world right-hand direction, mirroring included: a body facing left shoots left.
    const rt::Vec2 right = point.Right();
    // Angle in degrees, counter-clockwise from the x axis: a right vector of (-1, 0) gives 180.
    const float degrees = std::atan2(right.y, right.x) * 180.0f / std::numbers::pi_v<float>;
    GetRuntime().Clone(bulletTemplate, point.Position(), degrees);
}
