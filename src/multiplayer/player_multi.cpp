#include "multiplayer/player_multi.h"

#include "catalogue/input.h"
#include "catalogue/names.h"
#include "catalogue/prefs.h"
#include "catalogue/weapon.h"
#include "hero/shoot_script.h"
#include "multiplayer/item.h"
#include "multiplayer/rooms.h"
#include "multiplayer/timer.h"
#include "platform/base/log.h"
#include "platform/base/number_text.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "platform/storage/preferences.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr const char* kEndGameCall = "endGame";

// An unset holder counts as off, so callers can test holders that were never assigned.
bool IsOn(const rt::Ref<rt::GameObject>& holder) {
    return holder && holder->ActiveSelf();
}

// The duel's reading of a stored weapon code: nothing chosen yet is the pistol (the shop shows it in use and offers
// no button to choose it), so a new player can fire; a code outside 0..4 is nothing.
std::optional<catalogue::WeaponCode> DuelWeapon(int32_t code) {
    const auto weapon = catalogue::WeaponFromCode(code);
    if (weapon == catalogue::WeaponCode::Nothing) return catalogue::WeaponCode::Pistol;
    return weapon;
}

// The item a weapon code equips when the body starts, or none for a code outside 0..4.
std::optional<int> StartItemOf(int32_t code) {
    const auto weapon = DuelWeapon(code);
    if (!weapon) return std::nullopt;
    switch (*weapon) {
        case catalogue::WeaponCode::Rifle:
            return 1;
        case catalogue::WeaponCode::Shotgun:
            return 2;
        // The remaining valid codes, the pistol's included, share item 0.
        default:
            return 0;
    }
}

}  // namespace

void PlayerMulti::OnCreate() {
    playerMulti = this;
    view = GetComponent<rt::NetworkView>();
    if (rt::GameObject* button = GetRuntime().FindByName(catalogue::kShootJoystick))
        shootButton = button->GetComponent<ShootButton>();
    if (IsOn(gun1) || IsOn(shotGun1)) startTimeBtwShots = 1.0f;
    if (IsOn(rifleHolder1)) startTimeBtwShots = 0.0f;
    view->OnRpc(kEndGameCall, [this](const rt::RpcCall& call) {
        // Only the body's owner ends the match through it (the server stamps who sent the call).
        if (call.sender != view->Owner()) {
            Logger().Error(GetObject().Path() + ": PlayerMulti: endGame from actor " + std::to_string(call.sender) +
                           ", not the body's owner, ignored");
            return;
        }
        // The match ends when this member's own clock says so, whoever's body calls it.
        if (Timer::timerScript.Alive() && !Timer::timerScript->TimeNearlyUp()) {
            if (!earlyEndLogged)
                Logger().Error(GetObject().Path() + ": PlayerMulti: endGame before this member's time is up, ignored");
            earlyEndLogged = true;
            return;
        }
        endGame();
    });
    rt::RoomListener listener;
    listener.playerPropertiesChanged = [this](int actor, const std::vector<std::string>& keys) {
        OnPlayerProperties(actor, keys);
    };
    multiplayer::Rooms(GetRuntime()).AddListener(*this, std::move(listener));
}

void PlayerMulti::OnStart() {
    PlayerRunner::OnStart();
    if (rt::GameObject* stick = GetRuntime().FindByName(catalogue::kFixedJoystick)) {
        joyStcik = stick;
        joystick = stick->GetComponent<rt::Joystick>();
    }
    if (rt::GameObject* jumpButton = GetRuntime().FindByName(catalogue::kJumpJoystick))
        joy = jumpButton->GetComponent<JoyButton>();
    Logger().Info(rt::NumberText(startTimeBtwShots));
    timeBtwShots = startTimeBtwShots;
    if (!Owned()) {
        // Another member's body: its owner moves it (NetworkTransform) and fires its guns. It stays another's for
        // good, also once the room is gone (outside a room every view counts as this peer's own).
        othersCopy = true;
        if (rb) rb->SetEnabled(false);
        rb = nullptr;
        if (ui) ui->Destroy();
        if (playerStatsUi) playerStatsUi->Destroy();
        for (ShootScript* gun : GetObject().GetComponentsInChildren<ShootScript>(true))
            gun->takesInput = false;
        // The owner may have published its item before this copy was made.
        const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
        if (const auto stored = client.PlayerProperty(view->Owner(), std::string(kItemIndexProperty)))
            EquipItem(rt::net::AsInt(*stored));
        return;
    }
    const int32_t weapon = Prefs().GetInt(catalogue::kWeapon.key, catalogue::kWeapon.fallback);
    if (const auto item = StartItemOf(weapon)) EquipItem(*item);
}

void PlayerMulti::OnFrame() {
    if (Owned()) OwnedFrame();
}

bool PlayerMulti::Owned() const {
    return !othersCopy && view->IsMine();
}

void PlayerMulti::EquipItem(int index) {
    // The index can come from another member's property, so it is checked before any state
    // changes; a rejected one leaves the present item in place.
    if (index < 0 || index >= static_cast<int>(items.size())) {
        Logger().Error(GetObject().Path() + ": PlayerMulti: no item " + std::to_string(index));
        return;
    }
    itemIndex = index;
    items[static_cast<size_t>(itemIndex)]->itemGameObject->SetActive(true);
    // Going from item 0 to item 2 shows items[2], hides items[0] and remembers 2. Equipping 2
    // again must skip the hiding, or the item just shown would vanish; on the first call the −1
    // means there is nothing to hide.
    if (previousItemIndex != -1 && previousItemIndex != itemIndex)
        items[static_cast<size_t>(previousItemIndex)]->itemGameObject->SetActive(false);
    previousItemIndex = itemIndex;
    // Other copies arrive here because the property changed, so publishing from them would echo
    // the owner's value.
    if (Owned()) multiplayer::Rooms(GetRuntime()).SetPlayerProperties({{std::string(kItemIndexProperty), itemIndex}});
}

void PlayerMulti::OnPlayerProperties(int actor, const std::vector<std::string>& keys) {
    // The owner has already applied its own choice in EquipItem, and the event also reports
    // members whose body this is not.
    if (Owned() || actor != view->Owner()) return;
    // A change to some other property must not equip the item again.
    if (std::find(keys.begin(), keys.end(), kItemIndexProperty) == keys.end()) return;
    const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (const auto stored = client.PlayerProperty(actor, std::string(kItemIndexProperty)))
        EquipItem(rt::net::AsInt(*stored));
}

void PlayerMulti::endGame() {
    if (Timer::timerScript.Alive()) Timer::timerScript.Live().EndGame();
}

void PlayerMulti::OwnedFrame() {
    // The request is repeated on each frame for as long as the stored value stays at kMatchTimeUp.
    if (Prefs().GetInt(catalogue::kTimeEnd.key, catalogue::kTimeEnd.fallback) == catalogue::kMatchTimeUp)
        view->RpcEveryFrame(kEndGameCall);
    // An empty reference is looked up again on the next frame, so arrows that appear after the
    // body are still found.
    if (!arrowL) arrowL = GetRuntime().FindByName(catalogue::kArrowLeft);
    if (!arrowR) arrowR = GetRuntime().FindByName(catalogue::kArrowRight);
    if (arrowL && arrowL->ActiveInHierarchy() && arrowR) {
        const auto* input = GetRuntime().GetSystem<rt::Input>();
        // With no input system the axis counts as 0, and RunAt is still called.
        RunAt(input ? input->GetAxis(catalogue::kHorizontalAxis) : 0.0f);
    }
    ShowLook(IsOn(gun1) || IsOn(rifleHolder1) || IsOn(shotGun1) || IsOn(knifeHolder1));
    TestGround();
    // Comes after the arrows, so with both controls active the joystick makes the later RunAt
    // call.
    if (joyStcik && joyStcik->ActiveInHierarchy() && joystick) RunAt(joystick->Horizontal());
    if (joy) Jump();
    Fire();
    // Runs after Fire, so the frame of the shot already counts. With a 1 second interval and
    // frames of 0.25 seconds the value goes 0.75, 0.5, 0.25, 0, and the fourth frame after the
    // shot may fire again. Once below zero it stops falling.
    if (timeBtwShots >= 0.0f) timeBtwShots -= Time().DeltaTime();
    FaceWayMoved();
}

void PlayerMulti::Fire() {
    if (!shootButton || !shootButton->Pressed || timeBtwShots > 0.0f) return;
    // The stored weapon decides how firing is paced, while itemIndex decides which item is used. A
    // code outside 0..4 gives an empty value that matches neither branch, so nothing fires.
    const auto weapon = DuelWeapon(Prefs().GetInt(catalogue::kWeapon.key, catalogue::kWeapon.fallback));
    const bool held = itemIndex >= 0 && itemIndex < static_cast<int>(items.size());
    if (weapon == catalogue::WeaponCode::Pistol || weapon == catalogue::WeaponCode::Shotgun) {
        // The interval restarts even when itemIndex names no item.
        timeBtwShots = startTimeBtwShots;
        if (held) items[static_cast<size_t>(itemIndex)]->Use();
    } else if (weapon == catalogue::WeaponCode::Rifle && held) {
        // The rifle does not restart the interval: once the countdown has run out, Use is called
        // on each frame the button stays pressed.
        items[static_cast<size_t>(itemIndex)]->Use();
    }
}

void PlayerMulti::FaceWayMoved() {
    if (!rb) return;
    // The velocity this frame's controls set; standing still keeps the last facing.
    const float vx = rb->Velocity().x;
    if (std::fabs(vx) < kFacingThreshold) return;
    rt::Vec3& scale = GetTransform().localScale;
    // Sets the sign from the magnitude instead of flipping it, so repeating it is harmless: a
    // scale of 1.5 moving left becomes −1.5 and stays −1.5 on the next frame.
    scale.x = vx < 0.0f ? -std::fabs(scale.x) : std::fabs(scale.x);
}
