// The networked body: its manager and spawning, movement and firing, the item table, health, kills and respawn,
// the match shot, and the labels over a body. Offline tests run one copy (owned, remote calls run locally);
// networked tests put the game against a scripted remote member on a real room server.
#include "catalogue/prefs.h"
#include "hero/press_state_button.h"
#include "hero/shoot_script.h"
#include "multiplayer/bullet2.h"
#include "multiplayer/item.h"
#include "multiplayer/player_health_multi.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/player_multi.h"
#include "multiplayer/player_stats.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/net/network_view.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/preferences.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "sound/sound_managers.h"

#include "body_fixture.h"
#include "duel_peers.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace duel::testing {
namespace {

// Bodies are spawned from network templates, driven through the stored weapon, the controls,
// damage or remote calls, and checked by their state, the log and what the other member received.
// OfflineBody clones a body straight into one game. Duel starts a server, joins the game as actor
// 1 and a scripted member as actor 2, and lets the manager make the game's own body. Whatever
// crosses the network arrives some frames later, so those checks wait in RunUntil, while local
// effects are checked after a counted number of frames, 60 to the second.
constexpr const char* kBody = "NetworkTemplates/PlayerMultiplayer";
constexpr const char* kManager = "NetworkTemplates/PlayerManager";

// Counts whole-line matches over everything captured so far, so the number only grows while lines
// are kept. A test that needs just the new lines must note the count beforehand and compare.
int CountLines(rt::Runtime& rt, const std::string& text) {
    const auto& lines = rt.GetLog().Captured();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; }));
}

// ---- one copy, offline: the owner's copy; remote calls run at once ----

class OfflineBody : public ::testing::Test {
protected:
    // The frame after opening lets the scene's objects run once before a test clones a body among
    // them. A weapon code that must be there from the body's first frame has to be stored before
    // the body is spawned.
    void Open(const std::string& scene = "Multiplayer", const std::string& extra = "") {
        game.OpenScene(body_testing::MatchScene(scene, extra));
        game.h.Step();
    }
    // The step gives the clone its first frame, so callers get a body whose items and firing
    // interval are already set up. The default place is near the left end of the floor.
    rt::GameObject& Spawn(rt::Vec3 at = {-8, -4.5f, 0}) {
        rt::GameObject& body = game.h.Rt().Clone(kBody, at, 0);
        game.h.Step();
        return body;
    }
    PlayerMulti& Player(rt::GameObject& body) { return *body.GetComponent<PlayerMulti>(); }
    rt::Rigidbody2D& Rb(rt::GameObject& body) { return *body.GetComponent<rt::Rigidbody2D>(); }
    // Paths start below Canvas/Play. The name "Shoot Joystick " ends in a space that belongs to
    // it, and a lookup without that space would not match.
    rt::GameObject& Play(const std::string& path) { return game.h.At("Canvas/Play/" + path); }
    rt::Runtime& Rt() { return game.h.Rt(); }

    GamePeer game;
};

struct WeaponCase {
    int weapon;
    int shownItem;  // -1: none
    int shotsIn150Frames;
    friend void PrintTo(const WeaponCase& c, std::ostream* os) { *os << "weapon " << c.weapon; }
};

class WeaponTable : public OfflineBody, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponTable, WeaponCodeEquipsItsItemAndFiresAtItsRate) {
    const WeaponCase& c = GetParam();
    Rt().GetPrefs().SetInt("weapon", c.weapon);
    Open();
    rt::GameObject& body = Spawn();
    PlayerMulti& player = Player(body);
    // A shownItem of -1 equals no index, so for code 7 all three items must be hidden.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(player.items[static_cast<size_t>(i)]->itemGameObject->ActiveSelf(), i == c.shownItem) << i;
    EXPECT_FLOAT_EQ(player.startTimeBtwShots, 1.0f);  // the pistol holder is on
    Play("Shoot Joystick ").GetComponent<ShootButton>()->Pressed = true;
    game.h.Step(150);  // 2.5 s: the first shot once the 1 s interval has run down
    EXPECT_EQ(CountLines(Rt(), "Shoot"), c.shotsIn150Frames);
}

// The first shot comes after 60 of the 150 frames. With a 1 s interval the next comes at about 2 s
// and a third would need 3 s, which gives 2. Weapon 2 then fires in every frame left, 150 - 60 =
// 90. Code 4 shows item 0 but fires nothing, and code 7 shows and fires nothing.
INSTANTIATE_TEST_SUITE_P(Codes, WeaponTable,
                         ::testing::Values(WeaponCase{0, 0, 2}, WeaponCase{1, 0, 2}, WeaponCase{2, 1, 150 - 60},
                                           WeaponCase{3, 2, 2}, WeaponCase{4, 0, 0}, WeaponCase{7, -1, 0}),
                         [](const auto& info) { return "Weapon" + std::to_string(info.param.weapon); });

TEST_F(OfflineBody, JumpsOncePerPressOfTheJumpButton) {
    Open();
    rt::GameObject& body = Spawn();
    game.h.Step(30);  // settles on the floor
    auto& jumpButton = *Play("Jump Joystick").GetComponent<JoyButton>();
    int jumps = 0;
    auto countJumps = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            const float before = Rb(body).Velocity().y;
            game.h.Step();
            // Adds 1 only in the frame where the upward speed passes 3. In the following frames of
            // the same rise, the speed before the step is already above 3, so one jump is not
            // counted twice.
            jumps += before < 3.0f && Rb(body).Velocity().y > 3.0f;  // landing only stops the fall
        }
    };
    jumpButton.Pressed = true;
    countJumps(120);  // held through the flight and the landing
    EXPECT_EQ(jumps, 1);
    jumpButton.Pressed = false;
    // The release must last for at least one frame, or the body would see the two presses as one
    // and the count would stay at 1.
    countJumps(2);
    jumpButton.Pressed = true;
    countJumps(5);
    EXPECT_EQ(jumps, 2);
}

// axis and stick run from -1 to 1, and the expected speed is the deciding one of them times 5.
// When both controls are shown, the stick decides.
struct ControlCase {
    const char* name;
    bool arrowsShown;
    bool joystickShown;
    float axis;
    float stick;
    float expectedVx;
    friend void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }
};

class Controls : public OfflineBody, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Controls, OnlyShownControlsMoveTheBodyAndItFacesTheWayItMoves) {
    const ControlCase& c = GetParam();
    Open();
    rt::GameObject& body = Spawn();
    game.h.Step(30);
    // ArrowLeft alone stands for the arrows here: with it hidden, an axis of -1 must leave the
    // body at rest.
    Play("Arrows/ArrowLeft").SetActive(c.arrowsShown);
    Play("Fixed Joystick").SetActive(c.joystickShown);
    auto& input = *Rt().GetSystem<rt::Input>();
    input.Axes().Set("Horizontal", &input, c.axis);
    if (c.joystickShown) Play("Fixed Joystick").GetComponent<rt::Joystick>()->SetDirection({c.stick, 0});
    game.h.Step(1);
    EXPECT_FLOAT_EQ(Rb(body).Velocity().x, c.expectedVx);
    // A body at rest has no direction to face, so the facing is checked only when it moves. It is
    // read from the sign of the x scale: a speed of -5 needs a negative scale.
    if (c.expectedVx != 0.0f) {
        EXPECT_EQ(body.transform.localScale.x < 0.0f, c.expectedVx < 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(ArrowsAndJoystick, Controls,
                         ::testing::Values(ControlCase{"ArrowsLeft", true, false, -1.0f, 0.0f, -5.0f},
                                           ControlCase{"ArrowLeftHidden", false, false, -1.0f, 0.0f, 0.0f},
                                           ControlCase{"JoystickRight", false, true, 0.0f, 1.0f, 5.0f},
                                           ControlCase{"JoystickWinsOverArrows", true, true, -1.0f, 1.0f, 5.0f},
                                           ControlCase{"JoystickHidden", false, false, 0.0f, 1.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineBody, AShotFacingLeftLeavesFromTheLeftAndFliesLeft) {
    Rt().GetPrefs().SetInt("weapon", 2);
    Open();
    rt::GameObject& body = Spawn({0, -4.5f, 0});
    game.h.Step(30);
    // No control is pressed, so nothing turns the body during the test; the facing is set by hand
    // through the scale.
    body.transform.localScale.x = -1.0f;
    // Clears the wait before the first shot, which would otherwise keep the gun silent for the
    // single frame in which the button is down.
    Player(body).timeBtwShots = 0.0f;
    Play("Shoot Joystick ").GetComponent<ShootButton>()->Pressed = true;
    game.h.Step(1);
    // Weapon 2 fires in every frame while the button is held, so releasing it after one frame
    // leaves a single shot to find. The next step gives that shot the frame in which it gets its
    // speed.
    Play("Shoot Joystick ").GetComponent<ShootButton>()->Pressed = false;
    game.h.Step(1);
    rt::GameObject* shot = Rt().FindByName("Bullet2");
    ASSERT_NE(shot, nullptr);
    EXPECT_LT(shot->transform.Position().x, -0.5f);  // outside the body's collider
    EXPECT_FLOAT_EQ(shot->GetComponent<rt::Rigidbody2D>()->Velocity().x, -20.0f);
}

struct SceneCase {
    const char* scene;
    float rotation;
    float expectedVx;
    friend void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene << " at " << c.rotation; }
};

class ShotFlight : public OfflineBody, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(ShotFlight, FliesAlongItsRightAtTwentyInTheMatchOnly) {
    const SceneCase& c = GetParam();
    Open(c.scene);
    rt::GameObject& shot = Rt().Clone("Match/Bullet2", {0, 2, 0}, c.rotation);
    game.h.Step(1);
    // The speed is 20 along the shot's right direction, so a rotation of 180 gives -20. The
    // tolerance takes up the rounding of the turned direction. In MainGame the same template gets
    // no speed.
    EXPECT_NEAR(shot.GetComponent<rt::Rigidbody2D>()->Velocity().x, c.expectedVx, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShotFlight,
                         ::testing::Values(SceneCase{"Multiplayer", 0, 20.0f}, SceneCase{"Multiplayer", 180, -20.0f},
                                           SceneCase{"MainGame", 0, 0.0f}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + std::to_string(int(info.param.rotation));
                         });

TEST_F(OfflineBody, AShotStopsAtSceneryPassesOtherThingsAndDamagesABodyOnce) {
    // The extra text begins with a comma because it is appended to the scene's list of objects.
    // The post stands at the height of the first shot, right in its path.
    Open("Multiplayer", R"(, {"name": "Post", "position": [4, 2], "components": [{"type": "BoxCollider2D"}]})");
    rt::GameObject& body = Spawn({8, -4.5f, 0});
    game.h.Step(30);
    auto& health = *body.GetComponent<PlayerHealthMulti>();
    // Towards the body along the floor, through the unmarked post's height first.
    auto passing = Rt().Clone("Match/Bullet2", {0, 2, 0}, 0).shared_from_this();
    // The shared pointers keep the shots' memory alive after they leave the scene, so that
    // IsDestroyed can still be asked.
    auto hitting = Rt().Clone("Match/Bullet2", {4, -4.5f, 0}, 0).shared_from_this();
    auto walled = Rt().Clone("Match/Bullet2", {-12, 0, 0}, 180).shared_from_this();
    // Thirty frames are half a second, or 10 units of flight at speed 20. That takes the first
    // shot well past the post at x = 4 and is more than the second needs to reach the body at x =
    // 8.
    game.h.Step(30);
    EXPECT_FALSE(passing->IsDestroyed());  // passed the post, flies on
    EXPECT_GT(passing->transform.Position().x, 5.0f);
    EXPECT_TRUE(hitting->IsDestroyed());
    // One hit takes 25 from the starting 100. A shot that struck again in a later frame of contact
    // would leave 50 or less.
    EXPECT_FLOAT_EQ(health.currentHealth, 75.0f);
    EXPECT_TRUE(walled->IsDestroyed());
    EXPECT_EQ(CountLines(Rt(), "WallLeft"), 1);
}

TEST_F(OfflineBody, AShotThatHitsNothingEndsAfterThreeSeconds) {
    Open();
    auto shot = Rt().Clone("Match/Bullet2", {0, 8, 0}, 90).shared_from_this();  // upwards, out of the arena
    // The 3 s lifetime is 180 frames. The shot is checked at 175, about 2.9 s, and again at 185,
    // about 3.1 s, so a frame more or less at the start does not matter.
    game.h.Step(175);
    EXPECT_FALSE(shot->IsDestroyed());
    game.h.Step(10);
    EXPECT_TRUE(shot->IsDestroyed());
}

// ---- two members on a real server ----

class Duel : public ::testing::Test {
protected:
    // The order matters: a room needs two connected members, and the manager can only be
    // instantiated once the game is in the room and the match scene is open. The manager then
    // makes the body by itself, so SetUp waits for it to appear rather than spawning one.
    void SetUp() override {
        ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
        ASSERT_TRUE(MeetInRoom(game, remote));
        game.OpenScene(body_testing::MatchScene());
        game.h.Step();
        ownManager = game.client.Instantiate(kManager, {}, 0);
        ASSERT_TRUE(RunUntil(game, &remote, [&] { return OwnBody() != nullptr; }));
        game.h.Step();  // the body starts
    }
    // The remote member's manager and body, made through its own client as its RoomManager would.
    void RemoteBody() {
        // The manager comes first because its view id travels as the body's first datum, by which
        // the body finds its manager. The wait ends when the game has its own copy of the body,
        // and the two frames after it let that copy start.
        remoteManager = remote.client.Instantiate(kManager, {}, 0);
        remoteBody = remote.client.Instantiate(kBody, {8, -4.5f, 0}, 0, 0, {remoteManager});
        ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.LocalObject(remoteBody) != nullptr; }));
        game.h.Step(2);
    }
    // Finds the body by its component and by ownership, since both members' bodies share one name.
    // A dying body is skipped, so the result is null between a death and the respawn, and a test
    // must ask again afterwards instead of keeping the old pointer.
    rt::GameObject* OwnBody() {
        for (const auto& object : game.h.Rt().Scenes().Active().Objects()) {
            if (object->IsDestroying() || object->IsDestroyed() || !object->GetComponent<PlayerMulti>()) continue;
            if (object->GetComponent<rt::NetworkView>()->IsMine()) return object.get();
        }
        return nullptr;
    }
    rt::NetworkView& View(rt::GameObject& body) { return *body.GetComponent<rt::NetworkView>(); }
    // Counts the calls of this name that the remote member has received since the test began,
    // whichever object they were sent to.
    int RemoteRpcs(const std::string& name) {
        return static_cast<int>(
            std::count_if(remote.rpcs.begin(), remote.rpcs.end(), [&](const auto& c) { return c.name == name; }));
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives both clients
    // that are connected to it.
    rooms::launch::ServerProcess server;
    GamePeer game;
    RemotePeer remote{"Ben"};
    // These are network view ids, not pointers. LocalObject turns one into the game's own copy of
    // that object, and the remote ones stay 0 until RemoteBody has run.
    int ownManager = 0;
    int remoteManager = 0;
    int remoteBody = 0;
};

TEST_F(Duel, EachMemberOwnsTheBodyItsManagerMadeWithTheManagersViewAsFirstDatum) {
    RemoteBody();
    rt::GameObject& own = *OwnBody();
    EXPECT_EQ(View(own).Owner(), 1);
    ASSERT_EQ(View(own).InstantiationData().size(), 1u);
    EXPECT_EQ(rt::net::AsInt(View(own).InstantiationData()[0]), ownManager);
    // The id in the datum must lead to the manager object in this game, so the two component
    // pointers are compared, not just the numbers.
    EXPECT_EQ(own.GetComponent<PlayerHealthMulti>()->playerManager.Get(),
              game.client.LocalObject(ownManager)->GetComponent<PlayerManager>());
    rt::GameObject& other = *game.client.LocalObject(remoteBody);
    EXPECT_EQ(View(other).Owner(), 2);
    EXPECT_FALSE(View(other).IsMine());
    EXPECT_EQ(CountObjects(game.h.Rt(), "PlayerMultiplayer"), 2);
    EXPECT_EQ(CountObjects(game.h.Rt(), "PlayerManager"), 2);
    // The remote member hears of the game's body as one of two networked objects of actor 1.
    EXPECT_TRUE(RunUntil(game, &remote, [&] { return remote.client.Objects().size() == 4; }));
}

TEST_F(Duel, TheOtherMembersCopyLosesItsBodyAndOwnerPartsAndFollowsItsItem) {
    RemoteBody();
    rt::GameObject& other = *game.client.LocalObject(remoteBody);
    auto& player = *other.GetComponent<PlayerMulti>();
    EXPECT_FALSE(other.GetComponent<rt::Rigidbody2D>()->IsSimulated());
    // Both references must read as empty: the labels meant for the owner do not belong on the
    // other member's body.
    EXPECT_FALSE(player.ui);
    EXPECT_FALSE(player.playerStatsUi);
    // The scripted member has no game running, so it publishes the property itself, as a real
    // owner's copy would on changing its weapon.
    remote.client.SetPlayerProperties({{"itemIndex", 2}});
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return player.itemIndex == 2; }));
    EXPECT_TRUE(player.items[2]->itemGameObject->ActiveSelf());
    remote.client.SetScore(0);  // a change without "itemIndex" leaves the item
    remote.client.SetPlayerProperties({{"itemIndex", 1}});
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return player.itemIndex == 1; }));
    // A change has to switch the old item off as well as the new one on, or the copy would be seen
    // holding two weapons.
    EXPECT_FALSE(player.items[2]->itemGameObject->ActiveSelf());
    EXPECT_TRUE(player.items[1]->itemGameObject->ActiveSelf());
}

TEST_F(Duel, AShootScriptOnTheOtherMembersCopyTakesNoInputTheOwnOneDoes) {
    // A gun script on each body, put there as the copies are made.
    rt::RoomListener listener;
    listener.instantiated = [&](const rt::NetObjectInfo& info) {
        // The listener hears of every networked object, managers included, so the path picks out
        // the bodies. The null test covers an object without a local copy.
        if (rt::GameObject* copy = game.client.LocalObject(info.view); copy && info.path == kBody) {
            auto& gun = copy->AddComponent<ShootScript>();
            gun.magzineSize = 30;
            gun.shootingPoint = copy;
            gun.bulletTemplate = game.h.Rt().FindTemplate("Match/Bullet2");
        }
    };
    game.client.AddListener(listener);
    // The own body was made before the listener was added and so has no gun. 101 damage is more
    // than its full health of 100 and forces a new body, which the listener does see; 310 frames
    // outlast the 5 s (300 frames) until the respawn.
    OwnBody()->GetComponent<PlayerHealthMulti>()->TakeDamge(101);  // a new own body, 5 s later
    game.h.Step(310);
    RemoteBody();
    auto& own = *OwnBody()->GetComponent<ShootScript>();
    auto& copy = *game.client.LocalObject(remoteBody)->GetComponent<ShootScript>();
    auto& button = *game.h.At("Canvas/Play/Shoot Joystick ").GetComponent<ShootButton>();
    button.Pressed = true;
    // The own gun uses one round in each of the three frames, 30 - 3 = 27. The copy sees the same
    // button held down and must stay at 30.
    game.h.Step(3);
    button.Pressed = false;
    EXPECT_TRUE(own.takesInput);
    EXPECT_FALSE(copy.takesInput);
    EXPECT_EQ(own.magazine, 27);
    EXPECT_EQ(copy.magazine, 30);
    EXPECT_EQ(copy.shootButton.Get(), &button);  // the shared button stays where it was
}

TEST_F(Duel, TheOwnedCopyPublishesItsItem) {
    EXPECT_TRUE(RunUntil(game, &remote, [&] {
        // The property is missing until the game's message arrives, so the value is tested for
        // presence before it is read.
        const auto value = remote.client.PlayerProperty(1, "itemIndex");
        return value && rt::net::AsInt(*value) == 0;
    }));
}

struct DamageCase {
    const char* name;
    std::vector<int> hits;
    float healthLeft;  // only while alive
    bool dies;
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DuelDamage : public Duel, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DuelDamage, HitsCountOnTheOwnersCopyAndABodyDiesOnce) {
    const DamageCase& c = GetParam();
    // The shared pointer keeps the dead body in memory. Without it, the later hits in the list and
    // the check for IsDestroyed would touch a freed object.
    auto body = OwnBody()->shared_from_this();
    auto& health = *body->GetComponent<PlayerHealthMulti>();
    // The hits land without a frame between them, so those after the deadly one still reach the
    // dying body and must not start a second death.
    for (int hit : c.hits)
        health.TakeDamge(hit);
    game.h.Step();
    if (!c.dies) {
        EXPECT_FLOAT_EQ(health.currentHealth, c.healthLeft);
        return;
    }
    EXPECT_TRUE(body->IsDestroyed());
    EXPECT_EQ(CountLines(game.h.Rt(), "Died"), 1);
    EXPECT_EQ(CountObjects(game.h.Rt(), "PlayerMultiplayer"), 0);
    EXPECT_EQ(PlayerHealthMulti::scoreIntPlayer1, 0);  // the own death is nobody's kill here
    game.h.Step(297);                                  // 4.97 s of game time after the death
    EXPECT_EQ(CountObjects(game.h.Rt(), "PlayerMultiplayer"), 0);
    game.h.Step(3);
    ASSERT_EQ(CountObjects(game.h.Rt(), "PlayerMultiplayer"), 1);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.instantiated.size() >= 3; }));  // manager, both bodies
    // One death sends one message, even where further hits followed. A second one would give the
    // other member a kill too many.
    EXPECT_EQ(RemoteRpcs("RPC_PlayerKilled"), 1);
    rt::GameObject& again = *OwnBody();
    EXPECT_FLOAT_EQ(again.GetComponent<PlayerHealthMulti>()->currentHealth, 100.0f);
    // The spawn points lie at x = -8 and x = 8 and either may be picked, so only the distance from
    // the middle is checked.
    EXPECT_FLOAT_EQ(std::abs(again.transform.Position().x), 8.0f);  // on a spawn point
}

// Health starts at 100: three hits of 25 leave 25, and the fourth brings it to exactly 0, which
// already kills. 101 shows that a single hit beyond the full health works the same way.
INSTANTIATE_TEST_SUITE_P(Hits, DuelDamage,
                         ::testing::Values(DamageCase{"ThreeOf25Leave25", {25, 25, 25}, 25.0f, false},
                                           DamageCase{"FourOf25Kill", {25, 25, 25, 25}, 0.0f, true},
                                           DamageCase{"OneOf101Kills", {101}, 0.0f, true},
                                           DamageCase{"HitsAfterDeathChangeNothing", {101, 25, 101}, 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Duel, TheOtherMembersDeathCountsOneKillAndOneOnItsRoomScore) {
    RemoteBody();
    // The message is sent for the remote member's own body, so here it is the opponent who died,
    // and the game counts a kill.
    remote.client.Rpc(remoteBody, "RPC_PlayerKilled", {}, true);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return PlayerHealthMulti::scoreIntPlayer1 == 1; }));
    // The room score is kept under the member who died: actor 2 goes to 1 and actor 1 stays at 0.
    // It has its own wait because it travels through the server, while the kill count is local.
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.Score(2) == 1; }));
    EXPECT_EQ(game.client.Score(1), 0);
    game.h.Step();
    EXPECT_EQ(game.h.At("Canvas/Play/Kills").GetComponent<rt::Text>()->text, "1");
    // The label still showed the earlier count (0) when the kill came; the next kill finds 1 there.
    EXPECT_EQ(CountLines(game.h.Rt(), "works Text"), 0);
    remote.client.Rpc(remoteBody, "RPC_PlayerKilled", {}, true);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return PlayerHealthMulti::scoreIntPlayer1 == 2; }));
    EXPECT_EQ(CountLines(game.h.Rt(), "works Text"), 1);
}

TEST_F(Duel, TheRemoteMembersHitIsForwardedToTheOwner) {
    RemoteBody();
    remote.client.Rpc(remoteBody, "Instantiation", {}, true, false, 1);  // the shot (away to the right-hand wall)
    // The remote member reports its hit to the view of the game's body. The owner's copy applies
    // it: 100 - 25 = 75, which a float holds exactly, so the wait can compare with ==.
    remote.client.Rpc(View(*OwnBody()).ViewId(), "RPC_TakeDamge", {25}, false);
    auto& health = *OwnBody()->GetComponent<PlayerHealthMulti>();
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return health.currentHealth == 75.0f; }));
    // A hit on the other member's copy goes to its owner and changes nothing here.
    game.client.LocalObject(remoteBody)->GetComponent<PlayerHealthMulti>()->TakeDamge(25);
    // The call coming back to the remote member shows that the hit was passed on to the owner of
    // that body. The game's own health is still 75, so the hit was not applied to the wrong body.
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return RemoteRpcs("RPC_TakeDamge") >= 1; }));
    EXPECT_FLOAT_EQ(health.currentHealth, 75.0f);
}

TEST_F(Duel, OneShotMakesOneCopyOnEachMemberAndOnlyTheShooterHearsIt) {
    RemoteBody();
    game.h.Rt().GetPrefs().SetInt("weapon", 1);
    auto& own = *OwnBody()->GetComponent<PlayerMulti>();
    // Ends the wait for the first shot, so that the single frame with the button down is enough to
    // fire.
    own.timeBtwShots = 0.0f;
    auto& button = *game.h.At("Canvas/Play/Shoot Joystick ").GetComponent<ShootButton>();
    button.Pressed = true;
    game.h.Step();
    button.Pressed = false;
    EXPECT_EQ(CountObjects(game.h.Rt(), "Bullet2"), 1);
    // One message must reach the other member for one shot. If two arrived, it would see two
    // bullets.
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return RemoteRpcs("Instantiation") == 1; }));
    auto* audio = game.h.Rt().FindFirstActive<AudioMangerMulti>();
    const auto shotVoice =
        std::find_if(audio->sound.begin(), audio->sound.end(), [](const auto& s) { return s.name == "PistolShot"; });
    ASSERT_NE(shotVoice, audio->sound.end());
    EXPECT_TRUE(shotVoice->source->IsPlaying());
    game.h.Step(60);  // let the own shot end at the other body or the wall
    // Silences the voice by hand, so that if it is playing at the end, only the remote member's
    // shot can have started it.
    shotVoice->source->playing = false;
    // The remote member's shot through its pistol's view (the body's second view in build order): a copy here,
    // no sound here.
    remote.client.Rpc(remoteBody, "Instantiation", {}, true, false, 1);
    // The own shot has already logged this line, so the wait looks for a count above the present
    // one rather than for the line itself.
    const int before = CountLines(game.h.Rt(), "Match/Bullet2");
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return CountLines(game.h.Rt(), "Match/Bullet2") > before; }));
    // The own bullet has ended by now, so the one that is left is the copy of the remote member's
    // shot.
    EXPECT_EQ(CountObjects(game.h.Rt(), "Bullet2"), 1);
    EXPECT_FALSE(shotVoice->source->IsPlaying());
}

TEST_F(Duel, NameLabelsHideOverTheOwnBodyAndStatsShowTheOwnersRoomScore) {
    RemoteBody();
    rt::GameObject& own = *OwnBody();
    rt::GameObject& other = *game.client.LocalObject(remoteBody);
    EXPECT_FALSE(own.FindChild("Name")->FindChild("Text")->ActiveSelf());
    EXPECT_TRUE(other.FindChild("Name")->FindChild("Text")->ActiveSelf());
    EXPECT_EQ(other.FindChild("Name")->FindChild("Text")->GetComponent<rt::Text>()->text, "Ben");
    for (int death = 0; death < 3; ++death)
        remote.client.Rpc(remoteBody, "RPC_PlayerKilled", {}, true);  // this game scores each one
    // Three deaths of actor 2 make a room score of 3. The label is read one frame later, because
    // it takes the score over when it is next updated.
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.Score(2) == 3; }));
    game.h.Step();
    EXPECT_EQ(other.FindChild("Stats")->FindChild("Text")->GetComponent<rt::Text>()->text, "3");
    // The own label stays at 0 although this game scored the kills, since each body shows the
    // score of its owner.
    EXPECT_EQ(own.FindChild("Stats")->FindChild("Text")->GetComponent<rt::Text>()->text, "0");
}

// Each player's own body and the other's differ in colour, and the labels over either body stand clear of each other.
TEST_F(Duel, TheOwnBodyAndTheOthersHaveTheirOwnColoursAndTheirLabelsDoNotOverlap) {
    RemoteBody();
    rt::GameObject& own = *OwnBody();
    rt::GameObject& other = *game.client.LocalObject(remoteBody);
    const rt::Color ownColour = own.GetComponent<rt::SpriteRenderer>()->color;
    const rt::Color otherColour = other.GetComponent<rt::SpriteRenderer>()->color;
    EXPECT_EQ(ownColour, (rt::Color{0.22f, 0.45f, 0.85f, 1.0f}));
    EXPECT_NE(otherColour, ownColour);

    game.h.Step();  // the labels follow their bodies
    for (rt::GameObject* body : {&own, &other}) {
        std::vector<std::pair<std::string, rt::Rect>> shown;
        for (const char* name : {"StatsUI", "Stats", "Name"}) {
            const rt::GameObject* holder = body->FindChild(name);
            // The other member's copy has lost its StatsUI holder, so a missing or dying holder is
            // passed over and not counted as a failure.
            if (!holder || holder->IsDestroying() || holder->IsDestroyed()) continue;
            const rt::GameObject* text = holder->FindChild("Text");
            // A label can be hidden through a parent as well as by itself, so its state in the
            // whole hierarchy decides whether it takes up room on the screen.
            if (text->ActiveInHierarchy()) shown.emplace_back(name, text->GetComponent<rt::RectTransform>()->Rect());
        }
        EXPECT_EQ(shown.size(), 2u) << body->Path();  // own: caption and count; the other's: count and name
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const rt::Rect& a = shown[i].second;
                const rt::Rect& b = shown[j].second;
                // The labels over one body are stacked, so they must be apart in height; sharing
                // an edge is allowed. A label from y 0 with height 1 and one from y 1 are apart,
                // but one from y 0.9 overlaps.
                const bool apart = a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << body->Path() << ": " << shown[i].first << " at y " << a.y << " and "
                                   << shown[j].first << " at y " << b.y << " overlap";
            }
        }
    }
}

// Two bodies on one spot (a shared spawn point, or a fight at close quarters): the labels of one go up over the
// other's, and none of the four shown covers another.
TEST_F(Duel, TheLabelsOfTwoBodiesOnOneSpotDoNotOverlap) {
    RemoteBody();
    rt::GameObject& own = *OwnBody();
    rt::GameObject& other = *game.client.LocalObject(remoteBody);
    // Puts both bodies on exactly the same point, where each label would cover its counterpart if
    // nothing moved it. The frame that follows lets the labels find their new places.
    other.transform.SetPosition(own.transform.Position());
    game.h.Step();
    // Unlike in the test before, the list is shared by both bodies, so labels of different bodies
    // are compared too. The body's path goes into the name to tell them apart in a failure
    // message.
    std::vector<std::pair<std::string, rt::Rect>> shown;
    for (rt::GameObject* body : {&own, &other}) {
        for (const char* name : {"StatsUI", "Stats", "Name"}) {
            const rt::GameObject* holder = body->FindChild(name);
            if (!holder || holder->IsDestroying() || holder->IsDestroyed()) continue;
            const rt::GameObject* text = holder->FindChild("Text");
            if (text->ActiveInHierarchy())
                shown.emplace_back(body->Path() + "/" + name, text->GetComponent<rt::RectTransform>()->Rect());
        }
    }
    // Two labels for each body. With fewer, the loops below could pass without having compared
    // anything that matters; four give six pairs.
    ASSERT_EQ(shown.size(), 4u);
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const rt::Rect& a = shown[i].second;
            const rt::Rect& b = shown[j].second;
            // Here a gap in either direction will do, since the labels of two bodies may also
            // stand side by side.
            const bool apart = a.y + a.h <= b.y || b.y + b.h <= a.y || a.x + a.w <= b.x || b.x + b.w <= a.x;
            EXPECT_TRUE(apart) << shown[i].first << " at y " << a.y << " and " << shown[j].first << " at y " << b.y;
        }
    }
}

}  // namespace
}  // namespace duel::testing
