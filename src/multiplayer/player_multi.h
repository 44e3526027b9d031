// The networked player body's controller. Every member holds a copy of every body; only the owner's copy reads the
// controls: it runs, jumps, equips the item of the chosen weapon and fires it, and publishes the equipped item as
// the player property "itemIndex" so that the other copies show the same one. The body faces the way it last
// moved (negative x scale), which NetworkTransform carries to the other copies, so shots fly where it faces.
#pragma once

#include "hero/player_runner.h"
#include "hero/press_state_button.h"
#include "platform/core/ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace rt {
class NetworkView;
}

class Item;

class PlayerMulti : public PlayerRunner {
public:
    /// The most recently created body controller on this peer, owned or not; never cleared.
    static inline rt::Keep<PlayerMulti> playerMulti;
    /// The weapon items: 0 pistol, 1 rifle, 2 shotgun.
    std::vector<rt::Ref<Item>> items;
    /// Index into `items` of the equipped item.
    int itemIndex = 0;
    /// Index of the item shown before, −1 when none.
    int previousItemIndex = -1;
    /// Interval between shots, seconds; set from the active holders when created.
    float startTimeBtwShots = 0.0f;
    /// Time left before the next shot may be fired, seconds.
    float timeBtwShots = 0.0f;
    /// The other primary holders (the pistol's, `gun1`, is the shared controller's).
    rt::Ref<rt::GameObject> rifleHolder1, shotGun1, knifeHolder1;
    /// The arrow controls ("ArrowLeft", "ArrowRight") and the joystick's object ("Fixed Joystick").
    rt::Ref<rt::GameObject> arrowL, arrowR, joyStcik;
    /// The fire button ("Shoot Joystick ").
    rt::Ref<ShootButton> shootButton;
    /// Parts of the body shown to its owner only.
    rt::Ref<rt::GameObject> ui, playerStatsUi;
    /// The play layer, hidden when the match ends.
    rt::Ref<rt::GameObject> Allcanvas;

    /// Added to the y velocity by a jump, world units per second.
    static constexpr float kJumpSpeed = 6.0f;
    /// Slowest horizontal speed that turns the body, world units per second.
    static constexpr float kFacingThreshold = 0.01f;
    /// The player property that carries the equipped item.
    static constexpr std::string_view kItemIndexProperty = "itemIndex";

    PlayerMulti() : PlayerRunner(kJumpSpeed) {}

    /// Shows `items[index]`, hides the one shown before; the owner's copy publishes "itemIndex".
    void EquipItem(int index);
    /// Ends the match on this peer (the "endGame" remote call).
    void endGame();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void OwnedFrame();
    void Fire();
    void FaceWayMoved();
    void OnPlayerProperties(int actor, const std::vector<std::string>& keys);
    [[nodiscard]] bool Owned() const;

    rt::Ref<rt::NetworkView> view;
    bool earlyEndLogged = false;  // an early match end is said once per body
    bool othersCopy = false;      // started as another member's copy (its body removed): never runs the owner's step
};
